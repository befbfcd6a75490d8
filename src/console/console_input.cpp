// The console's input line: typed lines, control keys and the network
// address prefix.

#include "console/console.h"

#include "app/commain.h"
#include "app/doevents.h"
#include "settings/comsettings.h"

#include <QKeyEvent>
#include <QLineEdit>

// "W" and the selected address while a new line begins and an address is
// selected; empty otherwise.
QString Console::addressPrefix() const
{
    const QString address = m_main->comSettings().addrText();
    if (address == QLatin1String("None") || !m_globals.AtLineStart)
        return QString();
    return QLatin1Char('W') + address;
}

// A key that produces a character. Returns true when the key is swallowed.
bool Console::InputBox_KeyPress(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool controlKey = ctrl && (enter || (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z));
    if (typed.isEmpty() && !controlKey && !enter)
        return false; // no character: arrows, shift and the like
    const ushort code = typed.isEmpty() ? 0 : typed.at(0).unicode();
    if (code == 27)
        return false; // Esc: the key preview has set AbortFlag
    if (enter && !ctrl) {
        const QString line = InputBox->text();
        InputBox->clear();
        SendInputString(line);
        LineStarted = false;
        m_globals.AbortFlag = false;
        return true;
    }

    if (InputBox->text().isEmpty() || !LineStarted) {
        const QString prefix = addressPrefix();
        if (!prefix.isEmpty()) {
            InputBox->setText(prefix);
            InputBox->setCursorPosition(int(prefix.size()));
        }
    }
    LineStarted = true;
    m_globals.AbortFlag = false;
    // Control characters (Ctrl with a letter, Ctrl+Enter) are sent when the
    // key is released; they never edit the line.
    return ctrl || code < 32;
}

bool Console::InputBox_KeyUp(QKeyEvent *event)
{
    if (event->isAutoRepeat() || event->modifiers() != Qt::ControlModifier)
        return false;
    const int key = event->key();
    const QString prefix = addressPrefix();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar letter(ushort('A' + (key - Qt::Key_A)));
        WriteComPort(prefix + QChar(ushort(letter.unicode() - 64)));
        UpdateSendBox(prefix + QStringLiteral("<ctrl-") + letter + QLatin1Char('>'));
        UpdateSendBox(m_globals.LineEnd);
        InputBox->clear();
        m_globals.AtLineStart = false;
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        WriteComPort(prefix + QLatin1Char('\r'));
        UpdateSendBox(prefix + QStringLiteral("<cr>"));
        UpdateSendBox(m_globals.LineEnd);
        InputBox->clear();
        m_globals.AtLineStart = true;
        return true;
    }
    return false;
}

void Console::SendInputString(const QString &line)
{
    const ComSettings &cs = m_main->comSettings();
    if (!line.isEmpty()) {
        if (cs.xmtDelay() != QLatin1String("OFF")) {
            for (const QChar ch : line) {
                WriteComPort(QString(ch));
                DoEvents();
                if (m_globals.AbortFlag)
                    return;
                UpdateSendBox(QString(ch));
            }
        } else {
            WriteComPort(line);
            if (m_globals.AbortFlag)
                return;
            UpdateSendBox(line);
        }
    }
    if (m_globals.AbortFlag)
        return;
    if (cs.autoCR()) {
        WriteComPort(QStringLiteral("\r"));
        UpdateSendBox(QStringLiteral("<cr>"));
        m_globals.AtLineStart = true;
    } else {
        m_globals.AtLineStart = false;
    }
    UpdateSendBox(m_globals.LineEnd);
    InputBox->clear();
}
