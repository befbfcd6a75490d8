#include "ui/console/consolebox.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace {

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
    m_syncTimer->setInterval(40);
    connect(m_syncTimer, &QTimer::timeout, this, &ConsoleBox::syncDisplay);
}

void ConsoleBox::setText(const QString &text)
{
    m_text = text;
    m_replaced = true;
    scheduleSync();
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

void ConsoleBox::scheduleSync()
{
    if (!m_syncTimer->isActive())
        m_syncTimer->start();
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
    emit displayUpdated();
}
