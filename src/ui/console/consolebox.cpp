// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/console/consolebox.h"

#include "ui/windows/clicklabel.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// How often the display follows the text at most, and at least. Text that
// keeps coming is shown at the steadier pace of StreamSyncMs: a stream read
// as it scrolls by gains nothing from more frames, and each one costs.
constexpr int SyncMs = 40;
constexpr int StreamSyncMs = 66;
constexpr int MaxSyncMs = 1000;
// An update of the display this large (characters to show anew) waits
// while text is still coming in, up to MaxSyncMs: only a long history
// under a flood has them, and its window could not be read meanwhile.
constexpr qsizetype LargeUpdate = 65536;

// What stands in the text for the oldest part that was cut.
const QString &cutMarker()
{
    static const QString Marker = QStringLiteral("... ");
    return Marker;
}

// The display shows CR LF (and a CR on its own) as a line break.
QString displayed(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The line breaks of the display among the characters from..cut of text,
// which are cut with the text before cut, as a display built from what is
// left shows them: a CR LF pair is one, and a CR whose LF stays keeps its
// break in the text that is left. A cut under a flood of a long history
// is hundreds of kilobytes: the loop looks twice only at CR and LF.
qsizetype cutLineBreaks(const QString &text, qsizetype from, qsizetype cut)
{
    const QChar *d = text.constData();
    const bool lfStays = cut < text.size() && d[cut] == QLatin1Char('\n');
    qsizetype breaks = 0;
    for (qsizetype i = from; i < cut; ++i) {
        const char16_t c = d[i].unicode();
        if (c > u'\r')
            continue;
        if (c == u'\r')
            breaks += i + 1 < cut || !lfStays;
        else if (c == u'\n')
            breaks += i == from || d[i - 1] != QLatin1Char('\r');
    }
    return breaks;
}

// Where each line of a text starts: after a CR LF, a lone CR or a LF, as the
// display breaks it.
qsizetype nextLineStart(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            return i + 1;
        if (c == QLatin1Char('\r'))
            return i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? i + 2 : i + 1;
    }
    return text.size();
}

bool isLineStart(const QString &text, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = text.at(at - 1);
    if (before == QLatin1Char('\n'))
        return true;
    return before == QLatin1Char('\r') && (at == text.size() || text.at(at) != QLatin1Char('\n'));
}

// Where the last line that holds anything starts.
qsizetype lastLineStart(const QString &text)
{
    qsizetype at = text.size();
    while (at > 0 && isLineStart(text, at))
        --at; // the line breaks at the end
    while (at > 0 && !isLineStart(text, at))
        --at;
    return at;
}

// The CR LF pairs whose CR is among the characters from..end of text and
// whose LF comes before within: the display shows each as one character.
qsizetype crLfPairs(const QString &text, qsizetype from, qsizetype end, qsizetype within)
{
    const QChar *d = text.constData();
    qsizetype pairs = 0;
    for (qsizetype i = from; i < end; ++i)
        pairs += d[i] == QLatin1Char('\r') && i + 1 < within && d[i + 1] == QLatin1Char('\n');
    return pairs;
}

// How long the characters from..end of text are on the display.
qsizetype displayedLength(const QString &text, qsizetype from, qsizetype end)
{
    return end - from - crLfPairs(text, from, end, end);
}

// A view drawn anew from what the window holds mostly keeps its lines: the
// oldest go from the start, the newest come at the end, and the first and
// last line may be drawn otherwise (the last with more bytes in it).
// Found: the lines of before from line start `from` up to its last line,
// which stand in after from its line start `at` on.
struct KeptLines
{
    qsizetype from = 0, end = 0, at = 0;
};

std::optional<KeptLines> keptLines(const QString &before, const QString &after)
{
    // The search is short: the kept lines start among the first few of the
    // view, and the characters compared are bounded (repeated lines make
    // many candidates); a view drawn otherwise is built anew.
    constexpr int MostLines = 8;
    constexpr qsizetype ProbeLength = 256;
    qsizetype budget = 4 * (before.size() + after.size());
    const qsizetype end = lastLineStart(before);
    const QStringView lines = QStringView(before).left(end);
    int tried = 0;
    for (qsizetype at = 0; at < after.size() && tried < MostLines; at = nextLineStart(after, at), ++tried) {
        const QStringView probe = QStringView(after).sliced(at, qMin(ProbeLength, after.size() - at));
        for (qsizetype from = lines.indexOf(probe); from >= 0; from = lines.indexOf(probe, from + 1)) {
            const qsizetype length = end - from;
            // Lines, not parts of them: a CR LF pair split at their edge
            // would show as two line breaks.
            if (!isLineStart(before, from) || at + length > after.size() || !isLineStart(after, at + length))
                continue;
            const QChar *kept = before.constData() + from;
            const QChar *now = after.constData() + at;
            const qsizetype same = std::mismatch(kept, kept + length, now).first - kept;
            budget -= same;
            if (same == length)
                return KeptLines{from, end, at};
            if (budget < 0)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

// A scroll bar that repaints only when what it shows changes: a window that
// follows the end of a steady stream changes its range and value with every
// update of the display, and its slider moves between them (a longer range
// before the value follows it), but it ends where it was.
class SteadyScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    // While held, changes of the range and value are only noted; on release
    // the bar repaints if they changed what it shows.
    void hold() { ++m_held; }
    void release()
    {
        if (--m_held > 0 || !m_changed)
            return;
        m_changed = false;
        if (!m_painted || *m_painted != shown())
            update();
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (change != SliderOrientationChange && m_held > 0) {
            m_changed = true;
            return;
        }
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent *event) override
    {
        m_painted = shown();
        QScrollBar::paintEvent(event);
    }

private:
    // What a paint depends on besides the style, the size and the mouse:
    // the slider's place and whether either end is reached (its arrow
    // greys).
    struct Shown
    {
        QRect slider;
        bool atMinimum = false, atMaximum = false;
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    int m_held = 0;
    bool m_changed = false;
    std::optional<Shown> m_painted;
};

ConsoleBox::ConsoleBox(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_syncTimer(new QTimer(this))
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    useUnshapedFont();
    m_scrollBar = new SteadyScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(m_scrollBar);
    // The edit's own handling of the scroll bar's page steps.
    connect(verticalScrollBar(), SIGNAL(actionTriggered(int)), this, SLOT(_q_verticalScrollbarActionTriggered(int)));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_syncTimer->setSingleShot(true);
    m_syncInterval = SyncMs;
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
    const qsizetype cut = m_text.size() - count;
    if (count < 0 || cut <= 0)
        return;
    // The text now is the marker of a cut made since the last update (if
    // any), the part of the displayed text left, then the text not yet
    // shown. While cuts take only displayed text, the display loses the same
    // text from its start at its next update, in one edit with the text
    // that came in meanwhile: a window that is cut for every arrival is not
    // edited, let alone built anew, for each of them. A cut that takes text
    // not yet shown (a flood) has the display built once, from what is
    // left, at its next update.
    const qsizetype marker = m_headMarked ? cutMarker().size() : 0;
    const qsizetype displayedLeft = m_shown - m_headCut;
    if (m_render) {
        // Another view shows the text: it is built anew when it comes back.
    } else if (!m_replaced && cut >= marker && cut - marker <= displayedLeft) {
        // As the display shows it: a CR LF pair that was shown whole is one
        // character there.
        m_headCutShown += cut - marker - crLfPairs(m_text, marker, cut, marker + displayedLeft);
        m_headCut += cut - marker;
        m_headMarked = true;
    } else if (!m_replaced) {
        // The lines the display loses at the top, so that a reader keeps
        // their place in the display built anew: those of the cuts made
        // since the last update, as the display shows them, then those of
        // this one.
        m_cutLines = m_headMarked
            ? document()->findBlock(int(qMin<qsizetype>(m_headCutShown, document()->characterCount() - 1))).blockNumber()
            : 0;
        m_cutLines += cutLineBreaks(m_text, marker, cut);
        m_cutLinesKnown = true;
        m_replaced = true;
    } else if (m_cutLinesKnown) {
        m_cutLines += cutLineBreaks(m_text, 0, cut);
    }
    m_text.replace(0, cut, cutMarker()); // in place: the text keeps its room
    scheduleSync();
}

bool ConsoleBox::editDisplay(int headLength, const QString &head, int tailFrom, const QString &tail, bool hold)
{
    const int end = document()->characterCount() - 1;
    tailFrom = qBound(0, tailFrom, end);
    headLength = qBound(0, headLength, tailFrom);
    if (tailFrom == end && tail.isEmpty() && headLength == 0 && head.isEmpty())
        return false;
    // The document carries the reader's top line and selection along with
    // the text they are on; only a cursor at the very end would be carried
    // along with the new text.
    const QTextCursor top = hold ? topCursor() : QTextCursor();
    if (tailFrom < end || !tail.isEmpty()) {
        const int anchor = textCursor().anchor();
        const int position = textCursor().position();
        // In an edit block, so that the cursor does not lay out the line it
        // moves to (the view lays out what it shows).
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(end);
        cursor.setPosition(tailFrom, QTextCursor::KeepAnchor);
        cursor.insertText(tail);
        cursor.endEditBlock();
        const bool moved = textCursor().anchor() != anchor || textCursor().position() != position;
        if (moved && (hold || anchor != position)) {
            const int last = document()->characterCount() - 1;
            QTextCursor kept(document());
            kept.setPosition(qMin(anchor, last));
            kept.setPosition(qMin(position, last), QTextCursor::KeepAnchor);
            setTextCursor(kept);
        }
    }
    if (headLength > 0 || !head.isEmpty()) {
        // A line that goes leaves the reader at what stands in its place.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(headLength, QTextCursor::KeepAnchor);
        cursor.insertText(head);
        cursor.endEditBlock();
    }
    if (hold)
        scrollToLineOf(top);
    return true;
}

qsizetype ConsoleBox::unshownLength() const
{
    return m_text.size() - (m_headMarked ? cutMarker().size() : 0) - (m_shown - m_headCut);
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
    const qsizetype work = m_render ? 0 : m_replaced ? m_text.size() : unshownLength();
    if (work > LargeUpdate && m_sinceChange.elapsed() < SyncMs && m_behindSince.elapsed() < MaxSyncMs) {
        m_waitingForPause = true;
        m_syncTimer->start(SyncMs);
        return;
    }
    syncDisplay();
}

void ConsoleBox::scheduleSync()
{
    m_sinceChange.start();
    // Text that comes while the last update is recent is part of a stream:
    // its update is timed from that one. The first text after a pause is
    // shown soon.
    const qint64 sinceSync = m_sinceSync.isValid() ? m_sinceSync.elapsed() : qint64(MaxSyncMs);
    const bool streaming = sinceSync < StreamSyncMs;
    const int interval = streaming ? qMax(m_syncInterval, StreamSyncMs) : m_syncInterval;
    if (!m_syncTimer->isActive()) {
        m_behindSince.start();
        m_syncTimer->start(streaming ? int(qMax<qint64>(0, interval - sinceSync)) : interval);
    } else if (!m_waitingForPause && m_sinceSync.isValid() && sinceSync >= interval
               && m_syncTimer->remainingTime() > 0) {
        // Text that comes when an update is due has it done as soon as the
        // events in hand are, rather than on a wake of its own.
        m_syncTimer->start(0);
    }
}

void ConsoleBox::setAlternateView(std::function<QString()> render)
{
    m_render = std::move(render);
    m_replaced = true;
    m_rendered.clear();
    // Another view starts at its newest text.
    setFollowing(true);
    syncDisplay();
}

void ConsoleBox::syncDisplay()
{
    m_syncTimer->stop();
    m_waitingForPause = false;
    // A view drawn anew would take the anchor from under a selection being
    // made: it waits for the button to come up.
    if (m_render && m_mouseHeld) {
        m_syncTimer->start(m_syncInterval);
        return;
    }
    QElapsedTimer took;
    took.start();
    m_scrollBar->hold();
    const auto release = qScopeGuard([this] { m_scrollBar->release(); });
    const bool hold = holdsPlace();
    bool changed = false;
    {
        const QScopedValueRollback adjusting(m_adjusting, true);
        const QString rendered = m_render ? m_render() : QString();
        const bool sameView = m_render && !m_replaced && rendered == m_rendered;
        const std::optional<KeptLines> kept
            = m_render && !m_replaced && !sameView ? keptLines(m_rendered, rendered) : std::nullopt;
        if (sameView) {
            // The view draws what it shows.
        } else if (kept) {
            // Only the lines that changed are drawn anew.
            const qsizetype headLength = displayedLength(m_rendered, 0, kept->from);
            const qsizetype keptLength = displayedLength(m_rendered, kept->from, kept->end);
            changed = editDisplay(int(headLength), displayed(rendered.left(kept->at)), int(headLength + keptLength),
                                  displayed(rendered.mid(kept->at + kept->end - kept->from)), hold);
        } else if (m_render || m_replaced) {
            // A follower without a selection has no place to keep: the
            // display goes to the end below.
            const bool keep = hold || textCursor().hasSelection();
            const Place before = keep ? place() : Place();
            setPlainText(displayed(m_render ? rendered : m_text));
            if (keep)
                restorePlace(before, hold,
                             !m_render && m_cutLinesKnown ? std::optional<int>(int(-qMin<qsizetype>(m_cutLines, INT_MAX)))
                                                          : std::nullopt);
            changed = true;
        } else if (m_headMarked || m_shown < m_text.size()) {
            // The text cut goes from the start of the display and the new
            // text goes in after everything the reader sees.
            const qsizetype unshown = unshownLength();
            // A CR shown last and the LF that follows it now are one line
            // break, as in a display built from the whole text.
            const qsizetype from = m_text.size() - unshown;
            const bool pairEnds = unshown > 0 && from > 0 && m_text.at(from - 1) == QLatin1Char('\r')
                && m_text.at(from) == QLatin1Char('\n');
            changed = editDisplay(m_headMarked ? int(m_headCutShown) : 0, m_headMarked ? cutMarker() : QString(),
                                  document()->characterCount() - 1,
                                  displayed(m_text.right(unshown - (pairEnds ? 1 : 0))), hold);
        }
        m_rendered = rendered;
        m_headCut = 0;
        m_headCutShown = 0;
        m_headMarked = false;
        m_cutLines = 0;
        m_cutLinesKnown = false;
        if (!m_render)
            m_shown = m_text.size();
        m_replaced = false;
        if (!hold) {
            // The cursor at the end went along with the new text already.
            const QTextCursor cursor = textCursor();
            if (!cursor.hasSelection() && cursor.position() != document()->characterCount() - 1)
                moveCursor(QTextCursor::End);
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        }
    }
    if (!m_following && changed) {
        placeMark();
        m_newTextMark->show();
    }
    // A display that is slow to bring up to date (a long history under a
    // flood) is brought up to date less often, so that it never takes more
    // than about a quarter of the time from reading the port.
    m_syncInterval = int(qBound(qint64(SyncMs), 3 * took.elapsed(), qint64(MaxSyncMs)));
    m_sinceSync.start();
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

void ConsoleBox::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        useUnshapedFont();
}

// Text that needs no shaping (Latin letters, digits, the board's replies)
// is laid out without it, as a terminal sets its lines: no kerning, no
// ligatures, and less work for each line. Scripts that need shaping still
// get it.
void ConsoleBox::useUnshapedFont()
{
    QFont unshaped = font();
    if (unshaped.styleStrategy() & QFont::PreferNoShaping)
        return;
    unshaped.setStyleStrategy(QFont::StyleStrategy(unshaped.styleStrategy() | QFont::PreferNoShaping));
    setFont(unshaped);
}
