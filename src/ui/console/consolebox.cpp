#include "ui/console/consolebox.h"

#include "ui/windows/clicklabel.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <climits>

namespace {

// How often the display follows the text at most, and at least.
constexpr int SyncMs = 40;
constexpr int MaxSyncMs = 1000;
// An update of the display this large (characters to show anew) waits
// while text is still coming in, up to MaxSyncMs: only a long history
// under a flood has them, and its window could not be read meanwhile.
constexpr qsizetype LargeUpdate = 65536;

// The display shows CR LF (and a CR on its own) as a line break.
QString displayed(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

ConsoleBox::ConsoleBox(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_syncTimer(new QTimer(this))
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(SyncMs);
    connect(m_syncTimer, &QTimer::timeout, this, &ConsoleBox::syncWhenDue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ConsoleBox::scrolled);
    // A window that follows the end stays there when its lines grow or
    // wrap anew (a resize, a late layout).
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_following && !m_adjusting && !m_mouseHeld) {
            const QScopedValueRollback adjusting(m_adjusting, true);
            verticalScrollBar()->setValue(maximum);
        }
    });
    m_newTextMark = new ClickLabel(QStringLiteral(" New text below (End) "), viewport());
    m_newTextMark->setObjectName(QStringLiteral("newTextMark"));
    m_newTextMark->setAutoFillBackground(true);
    m_newTextMark->setBackgroundRole(QPalette::ToolTipBase);
    m_newTextMark->setForegroundRole(QPalette::ToolTipText);
    m_newTextMark->setFrameShape(QFrame::Box);
    m_newTextMark->setCursor(Qt::PointingHandCursor);
    m_newTextMark->hide();
    connect(m_newTextMark, &ClickLabel::clicked, this, &ConsoleBox::followEnd);
}

void ConsoleBox::setText(const QString &text)
{
    m_text = text;
    m_replaced = true;
    m_cutLinesKnown = false;
    scheduleSync();
}

void ConsoleBox::keepNewest(qsizetype count)
{
    static const QString Cut = QStringLiteral("... ");
    const qsizetype cut = m_text.size() - count;
    if (count < 0 || cut <= 0)
        return;
    // The display loses the same text from its start instead of being
    // built anew, which with a long history is most of the work; unless
    // more text waits to be shown than is cut (a flood), when the display
    // is built once, from what is left, at its next update; the lines it
    // loses at the top are counted, so that a reader keeps their place.
    if (!m_replaced && !m_render && cut <= m_shown && m_text.size() - m_shown <= cut) {
        cutDisplayedHead(cut, Cut);
    } else {
        if (!m_replaced) {
            m_cutLinesKnown = !m_render;
            m_cutLines = 0;
        }
        if (m_cutLinesKnown) {
            // The line breaks of the display: a CR LF pair is one, and a CR
            // whose LF stays keeps its break in the text that is left.
            for (qsizetype i = 0; i < cut; ++i) {
                const QChar c = m_text.at(i);
                if (c == QLatin1Char('\r'))
                    m_cutLines += i + 1 < cut || cut == m_text.size() || m_text.at(cut) != QLatin1Char('\n');
                else if (c == QLatin1Char('\n'))
                    m_cutLines += i == 0 || m_text.at(i - 1) != QLatin1Char('\r');
            }
        }
        m_replaced = true;
    }
    m_text.replace(0, cut, Cut); // in place: the text keeps its room
    scheduleSync();
}

void ConsoleBox::cutDisplayedHead(qsizetype count, const QString &marker)
{
    // The display shows a CR LF pair as one line break: the CR of a pair
    // (both shown) takes no place in it.
    qsizetype shownLength = count;
    for (qsizetype i = 0; i < count; ++i) {
        if (m_text.at(i) == QLatin1Char('\r') && i + 1 < m_shown && m_text.at(i + 1) == QLatin1Char('\n'))
            --shownLength;
    }
    const bool hold = holdsPlace();
    const QScopedValueRollback adjusting(m_adjusting, true);
    // The document moves the top line and the selection with the text
    // they are on; a line that is cut leaves the reader at the marker.
    const QTextCursor top = hold ? topCursor() : QTextCursor();
    QTextCursor cursor(document());
    cursor.setPosition(0);
    cursor.setPosition(int(qMin<qsizetype>(shownLength, document()->characterCount() - 1)), QTextCursor::KeepAnchor);
    cursor.insertText(marker);
    m_shown += marker.size() - count;
    if (hold)
        scrollToLineOf(top);
}

void ConsoleBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text += text;
    scheduleSync();
}

void ConsoleBox::clear()
{
    setText(QString());
    setFollowing(true);
    syncDisplay();
}

void ConsoleBox::syncWhenDue()
{
    const qsizetype work = m_render ? 0 : m_replaced ? m_text.size() : m_text.size() - m_shown;
    if (work > LargeUpdate && m_sinceChange.elapsed() < SyncMs && m_behindSince.elapsed() < MaxSyncMs) {
        m_syncTimer->start(SyncMs);
        return;
    }
    syncDisplay();
}

void ConsoleBox::scheduleSync()
{
    m_sinceChange.start();
    if (!m_syncTimer->isActive()) {
        m_behindSince.start();
        m_syncTimer->start();
    }
}

void ConsoleBox::setAlternateView(std::function<QString()> render)
{
    m_render = std::move(render);
    m_replaced = true;
    // Another view starts at its newest text.
    setFollowing(true);
    syncDisplay();
}

void ConsoleBox::syncDisplay()
{
    m_syncTimer->stop();
    // A view drawn anew would take the anchor from under a selection being
    // made: it waits for the button to come up.
    if (m_render && m_mouseHeld) {
        m_syncTimer->start();
        return;
    }
    QElapsedTimer took;
    took.start();
    const bool hold = holdsPlace();
    const int lengthBefore = document()->characterCount();
    bool rebuilt = false;
    {
        const QScopedValueRollback adjusting(m_adjusting, true);
        if (m_render || m_replaced || m_shown > m_text.size()) {
            // A follower without a selection has no place to keep: the
            // display goes to the end below.
            const bool keep = hold || textCursor().hasSelection();
            const Place before = keep ? place() : Place();
            setPlainText(displayed(m_render ? m_render() : m_text));
            if (keep)
                restorePlace(before, hold,
                             m_replaced && m_cutLinesKnown ? std::optional<int>(int(-qMin<qsizetype>(m_cutLines, INT_MAX)))
                                                           : std::nullopt);
            m_cutLinesKnown = false;
            rebuilt = true;
        } else if (m_shown < m_text.size()) {
            // Text goes in after everything the reader sees; only a cursor
            // at the very end would be carried along with it.
            const int anchor = textCursor().anchor();
            const int position = textCursor().position();
            const QTextCursor top = hold ? topCursor() : QTextCursor();
            QTextCursor cursor(document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(displayed(m_text.mid(m_shown)));
            const bool moved = textCursor().anchor() != anchor || textCursor().position() != position;
            if (moved && (hold || anchor != position)) {
                QTextCursor kept(document());
                kept.setPosition(anchor);
                kept.setPosition(position, QTextCursor::KeepAnchor);
                setTextCursor(kept);
            }
            if (hold)
                scrollToLineOf(top);
        }
        if (!m_render) {
            m_shown = m_text.size();
            m_replaced = false;
        }
        if (!hold) {
            if (!textCursor().hasSelection())
                moveCursor(QTextCursor::End);
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        }
    }
    if (!m_following && (rebuilt || document()->characterCount() != lengthBefore)) {
        placeMark();
        m_newTextMark->show();
    }
    // A display that is slow to bring up to date (a long history under a
    // flood) is brought up to date less often, so that it never takes more
    // than about a quarter of the time from reading the port.
    m_syncTimer->setInterval(int(qBound(qint64(SyncMs), 3 * took.elapsed(), qint64(MaxSyncMs))));
    emit displayUpdated();
}

bool ConsoleBox::holdsPlace() const
{
    return !m_following || m_mouseHeld;
}

void ConsoleBox::followEnd()
{
    setFollowing(true);
    const QScopedValueRollback adjusting(m_adjusting, true);
    if (!textCursor().hasSelection())
        moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ConsoleBox::setFollowing(bool following)
{
    m_following = following;
    if (following)
        m_newTextMark->hide();
}

// The reader moved the view (wheel, scroll bar, keys, a selection dragged
// past the edge): it follows the end exactly when it is at the end.
void ConsoleBox::scrolled(int value)
{
    if (!m_adjusting)
        setFollowing(value >= verticalScrollBar()->maximum());
}

QTextCursor ConsoleBox::topCursor() const
{
    const QTextBlock block = firstVisibleBlock();
    QTextCursor cursor(document());
    if (!block.isValid())
        return cursor;
    int start = 0;
    const QTextLayout *layout = block.layout();
    const int line = verticalScrollBar()->value() - block.firstLineNumber();
    if (layout && line > 0 && line < layout->lineCount())
        start = layout->lineAt(line).textStart();
    cursor.setPosition(block.position() + start);
    return cursor;
}

void ConsoleBox::scrollToLineOf(const QTextCursor &at)
{
    const QTextBlock block = at.block();
    if (!block.isValid())
        return;
    int line = 0;
    const QTextLayout *layout = block.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine l = layout->lineForTextPosition(at.positionInBlock());
        if (l.isValid())
            line = l.lineNumber();
    }
    verticalScrollBar()->setValue(block.firstLineNumber() + line);
}

ConsoleBox::Place ConsoleBox::place() const
{
    Place p;
    const QTextBlock top = firstVisibleBlock();
    if (top.isValid()) {
        p.topBlock = top.blockNumber();
        p.topLine = qMax(0, verticalScrollBar()->value() - top.firstLineNumber());
        const int height = viewport()->height();
        for (QTextBlock b = top; b.isValid(); b = b.next()) {
            p.shown.append(b.text());
            if (blockBoundingGeometry(b).translated(contentOffset()).bottom() >= height)
                break;
        }
    }
    const QTextCursor c = textCursor();
    if (c.hasSelection()) {
        const QTextBlock anchor = document()->findBlock(c.anchor());
        const QTextBlock position = document()->findBlock(c.position());
        p.anchorBlock = anchor.blockNumber();
        p.anchorColumn = c.anchor() - anchor.position();
        p.positionBlock = position.blockNumber();
        p.positionColumn = c.position() - position.position();
    }
    return p;
}

void ConsoleBox::restorePlace(const Place &p, bool keepTop, std::optional<int> knownShift)
{
    // Text is only ever cut at the top: the lines shown are found at their
    // old block number or above it. Lines that are gone (or a view whose
    // lines were drawn anew) keep the old block number.
    int shift = knownShift.value_or(0);
    const int last = document()->blockCount() - 1;
    if (!knownShift && !p.shown.isEmpty()) {
        for (QTextBlock b = document()->findBlockByNumber(qMin(p.topBlock, last)); b.isValid(); b = b.previous()) {
            if (b.text() != p.shown.first())
                continue;
            QTextBlock next = b.next();
            bool same = true;
            for (qsizetype i = 1; i < p.shown.size() && next.isValid() && same; ++i, next = next.next())
                same = next.text() == p.shown.at(i);
            if (same) {
                shift = b.blockNumber() - p.topBlock;
                break;
            }
        }
    }
    auto positionOf = [this, shift, last](int block, int column) {
        const QTextBlock b = document()->findBlockByNumber(qBound(0, block + shift, last));
        return b.position() + qBound(0, column, b.length() - 1);
    };
    if (p.anchorBlock >= 0 && p.anchorBlock + shift >= 0 && p.positionBlock + shift >= 0) {
        QTextCursor kept(document());
        kept.setPosition(positionOf(p.anchorBlock, p.anchorColumn));
        kept.setPosition(positionOf(p.positionBlock, p.positionColumn), QTextCursor::KeepAnchor);
        setTextCursor(kept);
    }
    if (!keepTop)
        return;
    QTextCursor top(document());
    top.setPosition(positionOf(p.topBlock, 0));
    const QTextBlock block = top.block();
    const QTextLayout *layout = block.layout();
    int line = p.topLine;
    if (!layout || line >= qMax(1, layout->lineCount()))
        line = 0;
    verticalScrollBar()->setValue(block.firstLineNumber() + line);
}

void ConsoleBox::placeMark()
{
    const QSize size = m_newTextMark->sizeHint();
    const QRect area = viewport()->rect();
    m_newTextMark->setGeometry(area.right() - size.width() - 4, area.bottom() - size.height() - 4, size.width(),
                               size.height());
}

void ConsoleBox::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_End && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        followEnd();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ConsoleBox::mousePressEvent(QMouseEvent *event)
{
    m_mouseHeld = true;
    QPlainTextEdit::mousePressEvent(event);
}

void ConsoleBox::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    m_mouseHeld = false;
}

void ConsoleBox::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeMark();
}
