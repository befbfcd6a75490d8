// SPDX-License-Identifier: GPL-3.0-or-later
#include "manualdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace {

// Lengths in text formats are in these 96-dpi pixels; pt, toFormat and the width check in
// insertExample all convert through this value.
constexpr qreal FormatDpi = 96;

const QColor HeadingColour(0x1f, 0x3a, 0x5f);
const QColor ExampleBackground(0xf3, 0xf4, 0xf6);
const QColor ExampleBorder(0xc4, 0xc8, 0xce);

// The fonts of Debian's fonts-liberation2 and fonts-dejavu-core, then
// whatever the system offers for the style.
QFont makeFont(QFont::StyleHint hint, qreal points, bool bold = false)
{
    // The families are tried in the order listed; the style hint chooses a fallback when none of
    // them is installed.
    QFont font;
    switch (hint) {
    case QFont::Monospace:
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
        break;
    case QFont::Serif:
        font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
        break;
    default:
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        break;
    }
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QTextCharFormat charFormat(const QFont &font, const QColor &colour = Qt::black)
{
    // The foreground is always set explicitly; headings pass HeadingColour and all other text uses
    // the black default.
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

// "3. Contents", "Contents": the chapter that lists the chapters. Its body in
// the text is replaced by the generated table of contents.
bool isContentsChapter(const QString &heading)
{
    // Matches "Contents", "3. Contents" and "3 contents" in any case, once trimmed; "Table of
    // contents" does not match.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+\\.?\\s+)?contents$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(heading.trimmed()).hasMatch();
}

} // namespace

ManualDocument::ManualDocument(const QList<ManualBlock> &blocks, QPaintDevice *device, const QSizeF &pageSize,
                               const QMarginsF &margins)
    : m_device(device)
    , m_pageSize(pageSize)
    , m_margins(margins)
{
    // Order matters: build needs the paint device, page size and margins to be set first, and
    // paginate then reads the layout that build produced.
    m_doc = std::make_unique<QTextDocument>();
    // With the paint device set, the layout measures at the device's resolution, which devicePt
    // and toFormat assume.
    m_doc->documentLayout()->setPaintDevice(device);
    m_doc->setUseDesignMetrics(true);
    m_doc->setDefaultFont(makeFont(QFont::Serif, 11));
    // Lists are created with indent 1, so each level of list indentation is 16 points.
    m_doc->setIndentWidth(pt(16));
    m_doc->setPageSize(pageSize);
    // The root frame's margins are applied on every page by the paginated
    // layout: they are the page margins.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    // The margins come in device pixels, the same units as the page size. At 1200 dpi, a margin of
    // 1200 device pixels (one inch) becomes 1200 * 96 / 1200 = 96 format pixels.
    root.setTopMargin(toFormat(margins.top()));
    root.setBottomMargin(toFormat(margins.bottom()));
    root.setLeftMargin(toFormat(margins.left()));
    root.setRightMargin(toFormat(margins.right()));
    root.setPadding(0);
    root.setBorder(0);
    m_doc->rootFrame()->setFrameFormat(root);
    m_cursor = std::make_unique<QTextCursor>(m_doc.get());

    build(blocks);
    paginate();
}

ManualDocument::~ManualDocument() = default;

// The lengths of text formats (margins, padding, indents, borders) are
// pixels at 96 dots per inch, which the layout scales to the device; the
// layout's own coordinates (pages, bounding rectangles) are device pixels.
qreal ManualDocument::pt(qreal points) const
{
    // 12 points give 12 * 96 / 72 = 16 format pixels.
    return points * FormatDpi / 72.0;
}

qreal ManualDocument::devicePt(qreal points) const
{
    // 30 points on a 1200-dpi device give 500 device pixels.
    return points * m_device->logicalDpiY() / 72.0;
}

qreal ManualDocument::toFormat(qreal devicePixels) const
{
    return devicePixels * FormatDpi / m_device->logicalDpiY();
}

int ManualDocument::pageCount() const
{
    return m_doc->pageCount();
}

QString ManualDocument::chapterOnPage(int page) const
{
    // The chapter that the page's first lines belong to: a chapter that
    // starts further down the page begins on the next header.
    const qreal firstLines = page * m_pageSize.height() + m_margins.top() + devicePt(30);
    QString current;
    // m_chapters is in document order. Each chapter's top is set by fillContents, which paginate
    // has run by the time the constructor returns.
    for (const Chapter &chapter : m_chapters) {
        if (chapter.top > firstLines)
            break;
        current = chapter.text;
    }
    return current;
}

void ManualDocument::build(const QList<ManualBlock> &blocks)
{
    // The first pass only collects, so the contents list can be compared with the chapter headings
    // before anything is inserted.
    QStringList chapterTexts;
    QStringList listed;
    int contentsLine = 0;
    bool inContents = false;
    for (const ManualBlock &block : blocks) {
        if (block.kind == ManualBlock::Kind::Chapter) {
            inContents = isContentsChapter(block.text);
            if (inContents)
                contentsLine = block.line;
            else
                chapterTexts << block.text;
        } else if (inContents) {
            // Inside the contents chapter, each nonblank line of an example block lists one
            // chapter. A paragraph or item lists one chapter through its text, and sections are
            // ignored.
            if (block.kind == ManualBlock::Kind::Example) {
                for (const QString &line : block.lines)
                    if (!line.trimmed().isEmpty())
                        listed << line;
            } else if (block.kind != ManualBlock::Kind::Section) {
                listed << block.text;
            }
        }
    }
    // Block lines count from 1, so 0 means there is no contents chapter. With two contents
    // chapters, both lists are joined and the later heading's line is reported.
    if (contentsLine > 0)
        checkContentsList(listed, chapterTexts, contentsLine);

    qsizetype next = 0;
    // A title block is recognised only as the very first block.
    if (!blocks.isEmpty() && blocks.constFirst().kind == ManualBlock::Kind::Title) {
        insertTitle(blocks.constFirst());
        m_hasTitlePage = true;
        next = 1;
    }
    // The table is generated whenever there is at least one chapter, whether or not the text has a
    // contents chapter.
    if (!chapterTexts.isEmpty())
        insertContents(blocks);

    inContents = false;
    for (qsizetype i = next; i < blocks.size(); ++i) {
        const ManualBlock &block = blocks.at(i);
        // inContents is updated before it is tested, so the contents chapter's own heading is
        // skipped along with its body.
        if (block.kind == ManualBlock::Kind::Chapter)
            inContents = isContentsChapter(block.text);
        if (inContents)
            continue;
        switch (block.kind) {
        case ManualBlock::Kind::Title: // only first; the parser makes no other
        case ManualBlock::Kind::Paragraph:
            insertParagraph(block);
            break;
        case ManualBlock::Kind::Chapter:
        case ManualBlock::Kind::Section:
            insertHeading(block);
            break;
        case ManualBlock::Kind::Bullet:
        case ManualBlock::Kind::Numbered:
            insertItem(block);
            break;
        case ManualBlock::Kind::Example:
            insertExample(block);
            break;
        }
    }

    // The body begins on a page of its own after the title page.
    if ((m_hasTitlePage || m_contents) && m_firstBodyBlock.isValid()) {
        QTextCursor c(m_firstBodyBlock);
        QTextBlockFormat format = m_firstBodyBlock.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.setBlockFormat(format);
    }
}

void ManualDocument::checkContentsList(const QStringList &listed, const QStringList &chapters, int line)
{
    // Entries are compared position by position and only the first mismatch is reported. Listed
    // "Intro", "Usage" against chapters "Intro", "Setup", "Usage" reports "Usage" standing where
    // "Setup" is. A missing entry compares as an empty string, and simplified() lets differences
    // in spacing pass.
    for (qsizetype i = 0; i < qMax(listed.size(), chapters.size()); ++i) {
        const QString a = i < listed.size() ? listed.at(i).simplified() : QString();
        const QString b = i < chapters.size() ? chapters.at(i).simplified() : QString();
        if (a != b) {
            m_warnings << QStringLiteral("line %1: the contents list does not match the chapter headings: "
                                         "\"%2\" listed where the chapter \"%3\" stands")
                              .arg(line)
                              .arg(a, b);
            return;
        }
    }
}

void ManualDocument::startBlock(const QTextBlockFormat &format, const QTextCharFormat &charFormat)
{
    // The empty block at the start of the document, after the table or inside a new frame is
    // reused, so no empty paragraph is left behind.
    if (m_atEmptyBlock)
        m_cursor->setBlockFormat(format);
    else
        m_cursor->insertBlock(format, charFormat);
    // Setting a block format keeps list membership; a new block may inherit it.
    if (QTextList *list = m_cursor->currentList())
        list->remove(m_cursor->block());
    // Both formats are set so the block's empty-line height and the inserted text use the same
    // font.
    m_cursor->setBlockCharFormat(charFormat);
    m_cursor->setCharFormat(charFormat);
    m_atEmptyBlock = false;
}

void ManualDocument::insertTitle(const ManualBlock &block)
{
    // value(0) gives an empty title when the block has no lines.
    m_title = block.lines.value(0);
    for (qsizetype i = 0; i < block.lines.size(); ++i) {
        const QString &line = block.lines.at(i);
        QTextBlockFormat format;
        format.setAlignment(Qt::AlignHCenter);
        if (i == 0) {
            // A 150-point top margin moves the first title line down the title page.
            format.setTopMargin(pt(150));
            format.setBottomMargin(pt(10));
            startBlock(format, charFormat(makeFont(QFont::SansSerif, 28, true), HeadingColour));
        } else if (line.isEmpty()) {
            // Each blank title line becomes an empty 8-point block, which leaves a small gap.
            startBlock(format, charFormat(makeFont(QFont::SansSerif, 8)));
        } else {
            format.setTopMargin(pt(3));
            startBlock(format, charFormat(makeFont(QFont::SansSerif, 14)));
        }
        m_cursor->insertText(line);
    }
}

void ManualDocument::insertContents(const QList<ManualBlock> &blocks)
{
    QTextBlockFormat format;
    // Without a title page, the Contents heading starts at the top of the first page.
    format.setTopMargin(pt(m_hasTitlePage ? 90 : 0));
    format.setBottomMargin(pt(8));
    startBlock(format, charFormat(makeFont(QFont::SansSerif, 14, true), HeadingColour));
    m_cursor->insertText(QStringLiteral("Contents"));

    // The row count must equal the number of chapters filled in below, in the same order as
    // m_chapters, because fillContents writes the page number for chapter i into row i.
    int rows = 0;
    for (const ManualBlock &block : blocks)
        if (block.kind == ManualBlock::Kind::Chapter && !isContentsChapter(block.text))
            ++rows;

    QTextTableFormat table;
    table.setBorder(0);
    table.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table.setCellPadding(pt(2));
    table.setCellSpacing(0);
    // The table takes 75% of the text width, split 88% for titles and 12% for page numbers.
    table.setWidth(QTextLength(QTextLength::PercentageLength, 75));
    table.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 88),
                                     QTextLength(QTextLength::PercentageLength, 12)});
    m_contents = m_cursor->insertTable(rows, 2, table);

    const QTextCharFormat entry = charFormat(makeFont(QFont::SansSerif, 11));
    int row = 0;
    for (const ManualBlock &block : blocks) {
        if (block.kind != ManualBlock::Kind::Chapter || isContentsChapter(block.text))
            continue;
        QTextCursor title = m_contents->cellAt(row, 0).firstCursorPosition();
        title.insertText(block.text, entry);
        QTextCursor page = m_contents->cellAt(row, 1).firstCursorPosition();
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        page.setBlockFormat(right);
        // "0" holds the place until fillContents writes the real page numbers.
        page.insertText(QStringLiteral("0"), entry);
        ++row;
    }
    *m_cursor = m_doc->rootFrame()->lastCursorPosition();
    m_atEmptyBlock = true;
}

void ManualDocument::insertHeading(const ManualBlock &block)
{
    // A heading ends any list and any numbering, so numbered items never continue across a
    // heading.
    m_list = nullptr;
    m_lastNumbered = nullptr;
    const bool chapter = block.kind == ManualBlock::Kind::Chapter;
    QTextBlockFormat format;
    format.setHeadingLevel(chapter ? 1 : 2);
    format.setTopMargin(pt(chapter ? 22 : 13));
    format.setBottomMargin(pt(chapter ? 9 : 5));
    startBlock(format, charFormat(makeFont(QFont::SansSerif, chapter ? 17 : 12.5, true), HeadingColour));
    m_cursor->insertText(block.text);

    const QTextBlock inserted = m_cursor->block();
    if (!m_firstBodyBlock.isValid())
        m_firstBodyBlock = inserted;
    // Block numbers are recorded so keepHeading can skip runs of headings and insertExample can
    // refuse a heading as a lead-in.
    m_headings.insert(inserted.blockNumber());
    // A Keep with only its heading set is handled by keepHeading in paginate.
    Keep keep;
    keep.heading = inserted;
    m_keeps << keep;
    if (chapter)
        m_chapters << Chapter{block.text, inserted, -1};
}

void ManualDocument::insertParagraph(const ManualBlock &block)
{
    QTextBlockFormat format;
    // A paragraph that follows a list gets 4 points of extra space above it.
    if (m_list)
        format.setTopMargin(pt(4)); // items have less space below them
    m_list = nullptr;
    format.setBottomMargin(pt(6));
    format.setLineHeight(112, QTextBlockFormat::ProportionalHeight);
    startBlock(format, charFormat(m_doc->defaultFont()));
    m_cursor->insertText(block.text);
    if (!m_firstBodyBlock.isValid())
        m_firstBodyBlock = m_cursor->block();
}

void ManualDocument::insertItem(const ManualBlock &block)
{
    const bool numbered = block.kind == ManualBlock::Kind::Numbered;
    QTextBlockFormat format;
    format.setBottomMargin(pt(3));
    format.setLineHeight(112, QTextBlockFormat::ProportionalHeight);
    startBlock(format, charFormat(m_doc->defaultFont()));
    if (!m_firstBodyBlock.isValid())
        m_firstBodyBlock = m_cursor->block();

    // The marker "3." becomes 3; a marker whose digits do not parse gives 0.
    const int number = numbered ? block.marker.chopped(1).toInt() : 0;
    // A list of two items takes "3." directly. An example block or a paragraph clears m_list but
    // not m_lastNumbered, so the second branch lets "3." continue a list they interrupted.
    // Otherwise createList starts a new list holding only this block.
    if (m_list && m_listKind == block.kind && (!numbered || m_list->count() + 1 == number)) {
        m_list->add(m_cursor->block());
    } else if (numbered && number > 1 && m_lastNumbered && m_lastNumbered->count() + 1 == number) {
        // A numbered list interrupted by an example block goes on counting.
        m_list = m_lastNumbered;
        m_list->add(m_cursor->block());
    } else {
        QTextListFormat list;
        list.setStyle(numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        list.setIndent(1);
        if (numbered)
            list.setNumberSuffix(QStringLiteral("."));
        m_list = m_cursor->createList(list);
    }
    m_listKind = block.kind;
    if (numbered) {
        m_lastNumbered = m_list;
        // After "1.", a "3." starts a new list that shows 1, so the warning reads "item numbered 3
        // is shown as 1".
        if (m_list->count() != number)
            m_warnings << QStringLiteral("line %1: item numbered %2 is shown as %3.")
                              .arg(block.line)
                              .arg(number)
                              .arg(m_list->count());
    }
    m_cursor->insertText(block.text);
}

void ManualDocument::insertExample(const ManualBlock &block)
{
    m_list = nullptr;
    const QTextBlock before = m_cursor->block();
    // A lead-in is a paragraph or item ending with ":" that directly precedes the example. A
    // reused empty block or a heading does not count.
    const bool leadIn = !m_atEmptyBlock && !m_headings.contains(before.blockNumber())
        && before.text().trimmed().endsWith(QLatin1Char(':'));

    QTextFrameFormat frame;
    frame.setBackground(ExampleBackground);
    frame.setBorder(pt(0.6));
    frame.setBorderBrush(ExampleBorder);
    frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    frame.setPadding(pt(5));
    frame.setLeftMargin(pt(10));
    frame.setRightMargin(0);
    frame.setTopMargin(pt(2));
    frame.setBottomMargin(pt(8));
    // insertFrame leaves the cursor in the frame's empty first block, which the first startBlock
    // reuses.
    QTextFrame *inserted = m_cursor->insertFrame(frame);

    const QFont mono = makeFont(QFont::Monospace, 8.8);
    const QTextCharFormat monoFormat = charFormat(mono);
    QTextBlockFormat line;
    line.setLineHeight(104, QTextBlockFormat::ProportionalHeight);
    line.setNonBreakableLines(false);
    m_atEmptyBlock = true; // the frame's first block is empty
    for (const QString &text : block.lines) {
        startBlock(line, monoFormat);
        m_cursor->insertText(text);
    }

    // With pt(10) + 2 * (pt(5) + pt(0.6)) = 13.33 + 2 * 7.47 = 28.27 format pixels, a 1200-dpi
    // device loses 353 device pixels of the text width.
    const qreal frameExtent = frame.leftMargin() + 2 * (frame.padding() + frame.border());
    const qreal room = m_pageSize.width() - m_margins.left() - m_margins.right()
        - frameExtent * m_device->logicalDpiY() / FormatDpi;
    // The metrics are taken on the device, so widths are in the same device pixels as room.
    const QFontMetricsF metrics(mono, m_device);
    for (qsizetype i = 0; i < block.lines.size(); ++i) {
        if (metrics.horizontalAdvance(block.lines.at(i)) > room)
            m_warnings << QStringLiteral("line %1: example line too wide for the page; it is wrapped")
                              .arg(block.line + i);
    }

    *m_cursor = m_doc->rootFrame()->lastCursorPosition();
    m_atEmptyBlock = true;
    Keep keep;
    keep.example = inserted;
    if (leadIn)
        keep.leadIn = before;
    m_keeps << keep;
}

int ManualDocument::pageOf(qreal y) const
{
    // With a page height of 1000, y = 2500 is on page 2, counted from 0.
    return int(std::floor(y / m_pageSize.height()));
}

bool ManualDocument::atPageTop(qreal y) const
{
    const qreal bodyTop = pageOf(y) * m_pageSize.height() + m_margins.top();
    // A top within 30 points of the body's top counts as already at the top, where a break would
    // gain nothing.
    return y - bodyTop < devicePt(30);
}

void ManualDocument::paginate()
{
    // Every break moves what follows it; the scan starts again until no rule
    // asks for a break. Each break is set once, so this ends.
    for (int round = 0; round < 8; ++round) {
        bool changed = true;
        while (changed) {
            changed = false;
            for (const Keep &keep : std::as_const(m_keeps)) {
                changed = keep.example ? keepExample(keep) : keepHeading(keep.heading);
                if (changed)
                    break;
            }
        }
        // The contents stand before the forced break of the first chapter,
        // so their page numbers rarely move anything; when a wider number
        // does, the rules run again.
        if (!fillContents())
            return;
    }
}

bool ManualDocument::keepHeading(const QTextBlock &heading)
{
    // A heading that already has a forced break is left as it is.
    if (heading.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        return false;
    const qreal top = lineTop(heading);
    if (atPageTop(top))
        return false;

    // For a chapter heading followed directly by a section heading, what follows is measured from
    // the first block that is not a heading.
    QTextBlock next = heading.next();
    while (next.isValid() && m_headings.contains(next.blockNumber()))
        next = next.next();
    if (!next.isValid())
        return false;
    // What must share the heading's page: the first two lines of a
    // paragraph or item, or the top of an example block.
    qreal needed = 0;
    // frameAt finds the frame holding next, which is an example frame when the heading is followed
    // by an example.
    QTextFrame *frame = m_doc->frameAt(next.position());
    if (frame && frame != m_doc->rootFrame()) {
        const QRectF rect = m_doc->documentLayout()->frameBoundingRect(frame);
        needed = rect.top() + qMin(rect.height(), devicePt(30));
    } else {
        // A block of a single line needs only that line, because lineBottom limits the count to
        // the lines the block has.
        needed = lineBottom(next, 2);
    }
    // If the heading's top and the end of what must follow are on the same page, nothing needs to
    // move.
    if (pageOf(top) == pageOf(needed))
        return false;

    QTextCursor cursor(heading);
    QTextBlockFormat format = heading.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
    return true;
}

// Lines are placed on pages one by one, so a block's first line may stand
// on a later page than the block's own position: the lines tell the truth.
// Both are for blocks of the root frame, whose layout positions are
// document coordinates.
qreal ManualDocument::lineTop(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    // With no laid-out lines, the block's bounding rectangle stands in.
    if (!layout || layout->lineCount() == 0)
        return m_doc->documentLayout()->blockBoundingRect(block).top();
    return layout->position().y() + layout->lineAt(0).y();
}

qreal ManualDocument::lineBottom(const QTextBlock &block, int lines) const
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return m_doc->documentLayout()->blockBoundingRect(block).bottom();
    // lines counts from 1: lines = 2 selects line index 1, or index 0 for a block of one line.
    const QTextLine line = layout->lineAt(qMin(lines, layout->lineCount()) - 1);
    return layout->position().y() + line.y() + line.height();
}

bool ManualDocument::keepExample(const Keep &keep)
{
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    const QRectF rect = layout->frameBoundingRect(keep.example);
    const qreal bodyHeight = m_pageSize.height() - m_margins.top() - m_margins.bottom();
    // The example is left where it is when it fits on one page or is taller than a page body,
    // where moving it could not help. The 1 taken off the bottom keeps a frame that ends exactly
    // on a page boundary from counting as reaching the next page.
    if (pageOf(rect.top()) == pageOf(rect.bottom() - 1) || rect.height() > bodyHeight)
        return false;
    if (atPageTop(rect.top()))
        return false;

    if (keep.leadIn.isValid()) {
        const QTextBlock leadIn = keep.leadIn;
        const qreal leadTop = lineTop(leadIn);
        const bool shortLead = leadIn.layout() && leadIn.layout()->lineCount() <= 3;
        // The lead-in moves with the example only when it has at most three lines, is not at the
        // top of its page, shares the example's first page, has no break yet, and fits on one page
        // together with the example.
        if (shortLead && !atPageTop(leadTop) && pageOf(leadTop) == pageOf(rect.top())
            && !(leadIn.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            && rect.bottom() - leadTop <= bodyHeight) {
            QTextCursor cursor(leadIn);
            QTextBlockFormat format = leadIn.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
            return true;
        }
    }
    // Otherwise the break goes before the frame itself, and only once.
    QTextFrameFormat format = keep.example->frameFormat();
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        return false;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    keep.example->setFrameFormat(format);
    return true;
}

bool ManualDocument::fillContents()
{
    bool changed = false;
    for (qsizetype i = 0; i < m_chapters.size(); ++i) {
        Chapter &chapter = m_chapters[i];
        // The top is measured again on every call, since breaks shift chapters, and chapterOnPage
        // reads it later.
        chapter.top = lineTop(chapter.block);
        const int page = pageOf(chapter.top);
        // Pages start at -1, so the first call writes every row and reports a change whenever a
        // table exists.
        if (page == chapter.page)
            continue;
        chapter.page = page;
        if (!m_contents)
            continue;
        const QTextTableCell cell = m_contents->cellAt(int(i), 1);
        QTextCursor cursor = cell.firstCursorPosition();
        // The whole cell content is selected and replaced, so a shorter or longer number leaves
        // nothing from the old one. Pages are shown counted from 1.
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        cursor.insertText(QString::number(page + 1));
        changed = true;
    }
    return changed;
}
