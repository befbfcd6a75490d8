#include "ui/console/consolebox.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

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
}

void ConsoleBox::setText(const QString &text)
{
    m_text = text;
    m_replaced = true;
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
    // is built once, from what is left, at its next update.
    if (!m_replaced && !m_render && cut <= m_shown && m_text.size() - m_shown <= cut)
        cutDisplayedHead(cut, Cut);
    else
        m_replaced = true;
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
    QTextCursor cursor(document());
    cursor.setPosition(0);
    cursor.setPosition(int(qMin<qsizetype>(shownLength, document()->characterCount() - 1)), QTextCursor::KeepAnchor);
    cursor.insertText(marker);
    m_shown += marker.size() - count;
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
    syncDisplay();
}

void ConsoleBox::syncDisplay()
{
    m_syncTimer->stop();
    QElapsedTimer took;
    took.start();
    if (m_render) {
        setPlainText(displayed(m_render()));
        // Back to the text: the display is rebuilt from it.
        m_shown = 0;
        m_replaced = true;
    } else if (m_replaced || m_shown > m_text.size()) {
        setPlainText(displayed(m_text));
    } else if (m_shown < m_text.size()) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(displayed(m_text.mid(m_shown)));
    }
    if (!m_render) {
        m_shown = m_text.size();
        m_replaced = false;
    }
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // A display that is slow to bring up to date (a long history under a
    // flood) is brought up to date less often, so that it never takes more
    // than about a quarter of the time from reading the port.
    m_syncTimer->setInterval(int(qBound(qint64(SyncMs), 3 * took.elapsed(), qint64(MaxSyncMs))));
    emit displayUpdated();
}
