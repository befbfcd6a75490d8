// SPDX-License-Identifier: GPL-3.0-or-later
// The console's input line: typed lines, control keys and the network
// address prefix.

#include "ui/console/console.h"

#include "core/program/globals.h"
#include "session/doevents.h"
#include "core/console/inputline.h"

#include "ui/windows/folder.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>
#include <QToolTip>
#include <QValidator>

namespace {

// Where the lines sent from the input line are remembered between runs;
// empty when the system names no data folder.
QString inputHistoryPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/input-history.txt");
}

} // namespace

QString Console::addressPrefix() const
{
    return ::addressPrefix(m_session.settings().addrText(), m_globals.AtLineStart);
}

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

void Console::setUpInputBox()
{
    InputBox->setValidator(new Latin1Validator(this, InputBox));
    InputBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(InputBox, &QWidget::customContextMenuRequested, this, &Console::showInputMenu);
    connect(&m_session, &PortSession::openFailed, this, [this] { ++m_openFailures; });
    loadInputHistory();
}

// The line edit's own menu, and the command that forgets the sent lines.
void Console::showInputMenu(const QPoint &position)
{
    QMenu *menu = InputBox->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("inputMenu"));
    menu->addSeparator();
    QAction *clear = menu->addAction(QStringLiteral("Clear &History"));
    clear->setObjectName(QStringLiteral("clearHistory"));
    clear->setEnabled(!m_inputHistory.entries().isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        m_inputHistory.clear();
        saveInputHistory();
    });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(InputBox->mapToGlobal(position));
}

// Only the end of the file is read, and only a plain file: a huge one, a
// device or a pipe in its place neither hangs nor floods the program.
void Console::loadInputHistory()
{
    const QString path = inputHistoryPath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One byte more than the end worth reading: when it ends a line, the
    // first line of that end is whole and is kept.
    const qint64 from = qMax<qint64>(0, file.size() - InputHistory::MaxFileBytes - 1);
    if (!file.seek(from))
        return;
    m_inputHistory.setFileText(file.read(InputHistory::MaxFileBytes + 1), from > 0);
}

// Written whole to a new file that then takes the old one's place: a save
// that fails leaves the old file as it was.
void Console::saveInputHistory()
{
    const QString path = inputHistoryPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(m_inputHistory.fileText());
    file.commit();
}

void Console::recallLine(bool older)
{
    const QString shown = InputBox->text();
    const bool startsWalk = !m_inputHistory.walking();
    const std::optional<QString> line = older ? m_inputHistory.older(shown) : m_inputHistory.newer(shown);
    if (!line)
        return;
    if (startsWalk)
        m_draftLineStarted = m_lineStarted;
    // A sent line holds its address prefix already; the line being typed
    // comes back as it was.
    m_lineStarted = m_inputHistory.walking() ? true : m_draftLineStarted;
    InputBox->setText(*line);
}

void Console::afterTypedLine(const QString &line, bool sent)
{
    if (sent) {
        if (m_inputHistory.add(line))
            saveInputHistory();
        return;
    }
    m_inputHistory.endWalk();
    if (!m_lineUnsent || line.isEmpty() || !InputBox->text().isEmpty())
        return;
    // As it was shown, prefix and all: Enter sends it as it is.
    InputBox->setText(line);
    m_lineStarted = true;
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
    const QString typed = event->text();
    switch (classifyInputKey(key, event->modifiers(), typed)) {
    case InputKey::CopySelection:
        InputBox->copy();
        return true;
    case InputKey::Paste:
        pasteIntoInputBox();
        return true;
    case InputKey::SendLine: {
        const QString line = InputBox->text();
        InputBox->clear();
        // Keys typed while the line goes out start the next line.
        m_lineStarted = false;
        // A line the user types brings both windows back to their newest
        // text; a script's lines leave a reader where they are.
        followNewest();
        afterTypedLine(line, SendInputString(line));
        m_globals.AbortFlag = false;
        return true;
    }
    case InputKey::RecallOlder:
        recallLine(true);
        return true;
    case InputKey::RecallNewer:
        recallLine(false);
        return true;
    case InputKey::PassOn:
        return false; // the key preview has set AbortFlag
    case InputKey::Swallow:
        return true;
    case InputKey::Edit:
        return false;
    case InputKey::EditTyped:
        m_globals.AbortFlag = false;
        return false;
    case InputKey::Refuse:
        refuseCharacter(firstBeyondLatin1(typed));
        return true;
    case InputKey::Chord:
        // Sent when this key comes up, whichever key is released first.
        if (!event->isAutoRepeat())
            m_pendingChord = key;
        startLine();
        m_globals.AbortFlag = false;
        return true; // chords never edit the line
    case InputKey::Character:
        startLine();
        m_globals.AbortFlag = false;
        return false;
    case InputKey::CtrlCharacter:
        startLine();
        m_globals.AbortFlag = false;
        return true;
    }
    return false;
}

// The first character of a line brings the address prefix, when one is due.
void Console::startLine()
{
    if (InputBox->text().isEmpty() || !m_lineStarted) {
        const QString prefix = addressPrefix();
        if (!prefix.isEmpty()) {
            InputBox->setText(prefix);
            InputBox->setCursorPosition(int(prefix.size()));
        }
    }
    m_lineStarted = true;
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
    // Text already typed in the line is discarded, not sent.
    const LineSend send = chordSend(key, addressPrefix());
    m_inputHistory.endWalk();
    if (WriteComPort(send.wire)) {
        UpdateSendBox(send.echo);
        UpdateSendBox(m_globals.LineEnd);
    }
    InputBox->clear();
    m_globals.AtLineStart = send.atLineStart;
    return true;
}

bool Console::SendInputString(const QString &line)
{
    // A script line is shown in the input line while it goes out; a typed
    // line was taken out of it when Enter went down. Either way, what the
    // user types while the line goes out (events run meanwhile) is the start
    // of the next line and must survive the end of this one.
    const bool shown = !line.isEmpty() && InputBox->text() == line;
    // After a failed write the note ends the echo line; nothing more goes
    // out, not even the carriage return that would complete a cut command.
    // Bytes of the line the device took, and the opens that failed before:
    // a line stopped with none of it gone because the port would not open
    // or the write failed is told by m_lineUnsent (a stop request is not).
    qint64 went = 0;
    const int openFailuresBefore = m_openFailures;
    auto writeFailed = [&] {
        m_lineUnsent = went + m_session.writtenByLastWrite() == 0;
        UpdateSendBox(m_globals.LineEnd);
        return false;
    };
    auto stopped = [&] {
        m_lineUnsent = went == 0 && m_openFailures != openFailuresBefore;
        return false;
    };
    if (!line.isEmpty()) {
        if (m_session.characterDelayOn()) {
            for (const QChar ch : line) {
                if (!WriteComPort(QString(ch)))
                    return writeFailed();
                went += m_session.writtenByLastWrite();
                DoEvents();
                if (m_globals.AbortFlag)
                    return stopped();
                UpdateSendBox(QString(ch));
            }
        } else {
            if (!WriteComPort(line))
                return writeFailed();
            went += m_session.writtenByLastWrite();
            if (m_globals.AbortFlag)
                return stopped();
            UpdateSendBox(line);
        }
    }
    if (m_globals.AbortFlag)
        return stopped();
    const LineSend ending = lineEnding(m_session.settings().autoCR);
    if (!ending.wire.isEmpty()) {
        if (!WriteComPort(ending.wire))
            return writeFailed();
        UpdateSendBox(ending.echo);
    }
    m_globals.AtLineStart = ending.atLineStart;
    UpdateSendBox(m_globals.LineEnd);
    const QString now = InputBox->text();
    if (shown) // the script line goes; anything typed after it stays
        InputBox->setText(now.startsWith(line) ? now.mid(line.size()) : QString());
    return true;
}

bool Console::sendScriptLine(const QString &line)
{
    m_session.reply().clear();
    const QString before = InputBox->text();
    InputBox->setText(line);
    if (SendInputString(line))
        return true;
    InputBox->setText(before);
    return false;
}

void Console::InputBox_DragDrop(Folder::ScriptDrag kind)
{
    if (m_downloadRunning || kind == Folder::ScriptDrag::None)
        return;
    emit downloadRequested(kind == Folder::ScriptDrag::Selection);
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
        if (m_downloadRunning) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The download runs after the drop has finished, not inside it.
        if (dropping) {
            const Folder::ScriptDrag kind = Folder::scriptDragKind(data);
            QMetaObject::invokeMethod(this, [this, kind] { InputBox_DragDrop(kind); }, Qt::QueuedConnection);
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
                    if (m_folder)
                        m_folder->DragDropFile(copy, run, Folder::DropSource::Run);
                    delete copy;
                },
                Qt::QueuedConnection);
            return true;
        }
        if (m_folder)
            m_folder->DragDropFile(data, effect, Folder::DropSource::Over);
        else
            effect = Qt::IgnoreAction;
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
