// The console's input line: typed lines, control keys and the network
// address prefix.

#include "ui/console/console.h"

#include "ui/main/commain.h"
#include "ui/main/doevents.h"
#include "ui/settings/comsettings.h"

#include "ui/windows/folder.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QToolTip>
#include <QValidator>

// "W" and the selected address while a new line begins and an address is
// selected; empty otherwise.
QString Console::addressPrefix() const
{
    const QString address = m_main->comSettings().addrText();
    if (address == QLatin1String("None") || !m_globals.AtLineStart)
        return QString();
    return QLatin1Char('W') + address;
}

namespace {

bool isLetterKey(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The first character that does not fit one byte; a null QChar when all do.
QChar firstBeyondLatin1(QStringView text)
{
    for (const QChar ch : text)
        if (ch.unicode() > 0xff)
            return ch;
    return QChar();
}

} // namespace

// The input line sends one byte a character (Latin-1): a character beyond
// it would go out as "?" while the echo showed the original, so it is
// refused however it comes (typed, pasted, dropped, from an input method).
class Latin1Validator : public QValidator
{
public:
    Latin1Validator(Console *console, QObject *parent)
        : QValidator(parent), m_console(console)
    {
    }

    State validate(QString &input, int &) const override
    {
        const QChar bad = firstBeyondLatin1(input);
        if (bad.isNull())
            return Acceptable;
        m_console->refuseCharacter(bad);
        return Invalid;
    }

private:
    Console *m_console;
};

void Console::installInputValidator()
{
    InputBox->setValidator(new Latin1Validator(this, InputBox));
}

void Console::refuseCharacter(QChar ch)
{
    QToolTip::showText(InputBox->mapToGlobal(QPoint(0, InputBox->height())),
                       QStringLiteral("\u201C%1\u201D can not be sent: one byte a character (Latin-1) only.").arg(ch),
                       InputBox);
}

// A key going down in the input line. Returns true when the key is
// swallowed; every other key edits the line as a line edit does.
bool Console::InputBox_KeyPress(QKeyEvent *event)
{
    const int key = event->key();
    // Keypad Enter counts as Enter, with or without Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const QString typed = event->text();

    // The terminal convention for the clipboard; nothing is sent.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && (key == Qt::Key_C || key == Qt::Key_V)) {
        if (key == Qt::Key_C)
            InputBox->copy();
        else
            pasteIntoInputBox();
        return true;
    }
    if (mods == Qt::ShiftModifier && key == Qt::Key_Insert) {
        pasteIntoInputBox();
        return true;
    }

    if (isEnterKey(key) && !(mods & Qt::ControlModifier)) {
        const QString line = InputBox->text();
        InputBox->clear();
        // Keys typed while the line goes out start the next line.
        LineStarted = false;
        SendInputString(line);
        m_globals.AbortFlag = false;
        return true;
    }

    // A control chord (exactly Ctrl with a letter or Enter) is decided now,
    // from the modifiers held as the key goes down, and sent when that key
    // comes up, whichever key is released first.
    const bool chord = mods == Qt::ControlModifier && (isLetterKey(key) || isEnterKey(key));
    if (chord && !event->isAutoRepeat())
        m_pendingChord = key;

    if (key == Qt::Key_Escape)
        return false; // the key preview has set AbortFlag
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return true; // stays out of the line, as it always has
    const ushort code = typed.isEmpty() ? 0 : typed.at(0).unicode();
    if (!chord && (typed.isEmpty() || code < 32 || code == 127)) {
        // Editing and moving keys (Backspace, Delete, arrows, Home/End,
        // with Shift to select): the line edit does them; a new line does
        // not start with them.
        if (!typed.isEmpty())
            m_globals.AbortFlag = false;
        return false;
    }
    if (const QChar bad = firstBeyondLatin1(typed); !chord && !bad.isNull()) {
        refuseCharacter(bad);
        return true;
    }

    startLine();
    m_globals.AbortFlag = false;
    // Chords never edit the line; nor do other Ctrl combinations that
    // produce a character.
    return chord || (mods & Qt::ControlModifier);
}

// The first character of a line brings the address prefix, when one is due.
void Console::startLine()
{
    if (InputBox->text().isEmpty() || !LineStarted) {
        const QString prefix = addressPrefix();
        if (!prefix.isEmpty()) {
            InputBox->setText(prefix);
            InputBox->setCursorPosition(int(prefix.size()));
        }
    }
    LineStarted = true;
}

// Pasting starts a line as typing does. Text beyond Latin-1 is refused
// whole, before the prefix would be put in for nothing.
void Console::pasteIntoInputBox()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const QChar bad = firstBeyondLatin1(text);
    if (!bad.isNull()) {
        refuseCharacter(bad);
        return;
    }
    startLine();
    m_globals.AbortFlag = false;
    InputBox->paste();
}

bool Console::InputBox_KeyUp(QKeyEvent *event)
{
    const int key = event->key();
    if (event->isAutoRepeat() || key != m_pendingChord)
        return false;
    m_pendingChord = 0;
    const QString prefix = addressPrefix();
    if (isLetterKey(key)) {
        const QChar letter(ushort('A' + (key - Qt::Key_A)));
        if (WriteComPort(prefix + QChar(ushort(letter.unicode() - 64)))) {
            UpdateSendBox(prefix + QStringLiteral("<ctrl-") + letter + QLatin1Char('>'));
            UpdateSendBox(m_globals.LineEnd);
        }
        InputBox->clear();
        m_globals.AtLineStart = false;
        return true;
    }
    if (WriteComPort(prefix + QLatin1Char('\r'))) {
        UpdateSendBox(prefix + QStringLiteral("<cr>"));
        UpdateSendBox(m_globals.LineEnd);
    }
    InputBox->clear();
    m_globals.AtLineStart = true;
    return true;
}

bool Console::SendInputString(const QString &line)
{
    const ComSettings &cs = m_main->comSettings();
    // A script line is shown in the input line while it goes out; a typed
    // line was taken out of it when Enter went down. Either way, what the
    // user types while the line goes out (events run meanwhile) is the start
    // of the next line and must survive the end of this one.
    const bool shown = !line.isEmpty() && InputBox->text() == line;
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
    const QString now = InputBox->text();
    if (shown) // the script line goes; anything typed after it stays
        InputBox->setText(now.startsWith(line) ? now.mid(line.size()) : QString());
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
                    m_main->folder()->DragDropFile(copy, run, Folder::DropSource::Run);
                    delete copy;
                },
                Qt::QueuedConnection);
            return true;
        }
        m_main->folder()->DragDropFile(data, effect, Folder::DropSource::Over);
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
