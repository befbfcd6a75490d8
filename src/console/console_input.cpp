// The console's input line: typed lines, control keys and the network
// address prefix.

#include "console/console.h"

#include "app/commain.h"
#include "app/doevents.h"
#include "settings/comsettings.h"

#include "windows/folder.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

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
        if (WriteComPort(prefix + QChar(ushort(letter.unicode() - 64)))) {
            UpdateSendBox(prefix + QStringLiteral("<ctrl-") + letter + QLatin1Char('>'));
            UpdateSendBox(m_globals.LineEnd);
        }
        InputBox->clear();
        m_globals.AtLineStart = false;
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (WriteComPort(prefix + QLatin1Char('\r'))) {
            UpdateSendBox(prefix + QStringLiteral("<cr>"));
            UpdateSendBox(m_globals.LineEnd);
        }
        InputBox->clear();
        m_globals.AtLineStart = true;
        return true;
    }
    return false;
}

bool Console::SendInputString(const QString &line)
{
    const ComSettings &cs = m_main->comSettings();
    // After a failed write the note ends the echo line; nothing more goes
    // out, not even the carriage return that would complete a cut command.
    auto writeFailed = [this] {
        UpdateSendBox(m_globals.LineEnd);
        return false;
    };
    if (!line.isEmpty()) {
        if (cs.xmtDelay() != QLatin1String("OFF")) {
            for (const QChar ch : line) {
                if (!WriteComPort(QString(ch)))
                    return writeFailed();
                DoEvents();
                if (m_globals.AbortFlag)
                    return false;
                UpdateSendBox(QString(ch));
            }
        } else {
            if (!WriteComPort(line))
                return writeFailed();
            if (m_globals.AbortFlag)
                return false;
            UpdateSendBox(line);
        }
    }
    if (m_globals.AbortFlag)
        return false;
    if (cs.autoCR()) {
        if (!WriteComPort(QStringLiteral("\r")))
            return writeFailed();
        UpdateSendBox(QStringLiteral("<cr>"));
        m_globals.AtLineStart = true;
    } else {
        m_globals.AtLineStart = false;
    }
    UpdateSendBox(m_globals.LineEnd);
    InputBox->clear();
    return true;
}

void Console::InputBox_DragDrop(const QString &tag)
{
    if (m_main->downloadBusy())
        return;
    if (tag == QLatin1String("AllText"))
        m_main->MenuFileSend_Click(0);
    else if (tag == QLatin1String("SelText"))
        m_main->MenuFileSend_Click(1);
}

// What may be dropped on the input line: the folder's script (refused while
// a download runs, which shows the no-drop pointer) and script files from
// other programs, which are opened and run. Other text is refused.
bool Console::inputBoxDragEvent(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *data = drop->mimeData();
    const bool dropping = event->type() == QEvent::Drop;
    if (data->hasFormat(Folder::ScriptDragType)) {
        if (m_main->downloadBusy()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The download runs after the drop has finished, not inside it.
        if (dropping) {
            const QString tag = QString::fromLatin1(data->data(Folder::ScriptDragType));
            QMetaObject::invokeMethod(this, [this, tag] { InputBox_DragDrop(tag); }, Qt::QueuedConnection);
        }
        return true;
    }
    if (data->hasUrls()) {
        Qt::DropAction effect = drop->proposedAction();
        if (dropping) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drag's data lives only as long as the drop: keep a copy.
            auto *copy = new QMimeData;
            copy->setUrls(data->urls());
            QMetaObject::invokeMethod(
                this,
                [this, copy] {
                    Qt::DropAction run = Qt::CopyAction;
                    m_main->folder()->DragDropFile(copy, run, QStringLiteral("RUN"));
                    delete copy;
                },
                Qt::QueuedConnection);
            return true;
        }
        m_main->folder()->DragDropFile(data, effect, QStringLiteral("OVER"));
        if (effect == Qt::IgnoreAction) {
            drop->ignore();
        } else {
            drop->setDropAction(effect);
            drop->accept();
        }
        return true;
    }
    drop->ignore();
    return true;
}
