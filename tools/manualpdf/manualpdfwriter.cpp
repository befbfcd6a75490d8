// SPDX-License-Identifier: GPL-3.0-or-later
#include "manualpdfwriter.h"

#include "manualdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

// Device resolution of the PDF; high enough that layout rounding is invisible.
constexpr int Resolution = 600;

// Page geometry in millimetres (A4 is 210 x 297).
constexpr qreal LeftMargin = 22;
constexpr qreal RightMargin = 20;
constexpr qreal TopMargin = 22;
constexpr qreal BottomMargin = 22;
constexpr qreal HeaderBaseline = 14; // from the top edge
constexpr qreal FooterBaseline = 13; // from the bottom edge
constexpr qreal RuleGap = 2.2;       // between a running line and its rule

// Grey used for both the running text and its rules.
const QColor RunningColour(0x55, 0x5b, 0x66);

qreal mm(qreal millimetres)
{
    // Device pixels at Resolution dots per inch, with 25.4 mm to the inch: 22 mm gives 22 * 600 /
    // 25.4, about 519.7 pixels.
    return millimetres * Resolution / 25.4;
}

QFont runningFont(const QPaintDevice *device)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    // Binding the font to the device measures it at the PDF's resolution, so QFontMetricsF below
    // matches what is drawn.
    return QFont(font, device);
}

} // namespace

bool ManualPdfWriter::write(const QList<ManualBlock> &blocks, const QString &path)
{
    // Clears what a previous call left behind, so a reused writer reports only this run.
    m_error.clear();
    m_warnings.clear();

    // QSaveFile writes to a temporary file and replaces path only at commit(); any early return
    // below drops the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }

    QPdfWriter writer(&file);
    writer.setResolution(Resolution);
    // The layout has no margins, so the whole sheet is paintable. ManualDocument applies the text
    // margins itself, and the header and footer are drawn inside those margins.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setCreator(QStringLiteral("vantor-manualpdf"));

    const QSizeF page(writer.width(), writer.height());
    const QMarginsF margins(mm(LeftMargin), mm(TopMargin), mm(RightMargin), mm(BottomMargin));
    // Layout happens entirely before painting; the title and the warnings come from it.
    const ManualDocument manual(blocks, &writer, page, margins);
    m_warnings = manual.warnings();
    writer.setTitle(manual.title());

    QPainter painter;
    if (!painter.begin(&writer)) {
        m_error = QStringLiteral("cannot write %1: the PDF could not be started").arg(path);
        return false;
    }
    const QFont running = runningFont(&writer);
    const qreal left = margins.left();
    const qreal right = page.width() - margins.right();
    const int pages = manual.pageCount();
    for (int i = 0; i < pages; ++i) {
        // No newPage is needed for the first page, which begins with painter.begin().
        if (i > 0 && !writer.newPage()) {
            m_error = QStringLiteral("cannot write %1: page %2 could not be started").arg(path).arg(i + 1);
            return false;
        }

        painter.save();
        painter.setClipRect(QRectF(QPointF(0, 0), page));
        // The document is laid out as one tall strip of stacked pages. Translating by -i page
        // heights brings page i to the top of the sheet. context.clip asks the layout to draw only
        // that band: for i = 1, document y from one to two page heights.
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        // Text is drawn black whatever the default palette says.
        context.palette.setColor(QPalette::Text, Qt::black);
        manual.document()->documentLayout()->draw(&painter, context);
        painter.restore();

        // The title page gets no header or footer.
        if (i == 0 && manual.hasTitlePage())
            continue;
        painter.save();
        painter.setFont(running);
        painter.setPen(QPen(RunningColour, mm(0.15)));
        const qreal header = mm(HeaderBaseline);
        // The chapter name is right-aligned, with its bottom on the header baseline, in a box
        // running from the top edge.
        painter.drawText(QRectF(left, 0, right - left, header), Qt::AlignRight | Qt::AlignBottom,
                         manual.chapterOnPage(i));
        painter.drawLine(QPointF(left, header + mm(RuleGap)), QPointF(right, header + mm(RuleGap)));
        const qreal footer = page.height() - mm(FooterBaseline);
        // The footer text box is one font height tall and ends at the footer baseline; the rule
        // sits RuleGap above that box.
        const qreal textHeight = QFontMetricsF(running, &writer).height();
        painter.drawLine(QPointF(left, footer - textHeight - mm(RuleGap)),
                         QPointF(right, footer - textHeight - mm(RuleGap)));
        const QRectF line(left, footer - textHeight, right - left, textHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, manual.title());
        // The count includes the title page, so the first body page can be page 2.
        painter.drawText(line, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
        painter.restore();
    }
    // end() finishes the PDF. Committing only after it succeeds means a broken PDF never replaces
    // the target.
    if (!painter.end()) {
        m_error = QStringLiteral("cannot write %1: the PDF could not be finished").arg(path);
        return false;
    }
    if (!file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
