// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/windows/childwindow.h"
#include "core/console/consoletext.h"
#include "core/console/inputhistory.h"
#include "session/portsession.h"
#include "ui/windows/folder.h"

#include <QPalette>
#include <QPointer>
#include <QString>

class ClickLabel;
class FindBar;
class ConsoleBox;
class Folder;
class Prompts;
class QLabel;
class QLineEdit;
class StatusLight;

// The console: the window of the port session, with the transmit and
// receive windows, the input line and the status line. Long operations
// (writes, the per-character delay, showing what was read) let window
// events run, so any handler may run nested inside them; the session's port
// state Writing, its reading marker and AbortFlag keep that safe.
class Console : public ChildWindow
{
    Q_OBJECT
public:
    // session is the port this window shows, and outlives it; prompts show
    // the port's errors; files dropped on the input line go to folder.
    Console(QWidget *parent, Globals &globals, PortSession &session, Prompts &prompts, Folder *folder);
    ~Console() override;

    PortSession &session() const { return m_session; }
    bool isWriting() const { return m_session.isWriting(); }
    bool isPortOpen() const { return m_session.isOpen(); }

    // --- Port control
    void CloseCom();

    // --- Transmit path
    // Sends text, opening the port first if needed. False when the device
    // failed during the write: the transmit window then shows the part that
    // went out and the "[Write Error] " note, and the caller echoes nothing.
    // A failed open or a stop request is told through AbortFlag.
    bool WriteComPort(const QString &text);
    void UpdateSendBox(const QString &text);

    // --- Input line
    // A script line: shown in the input line while it goes out, as if typed.
    // A line cut short does not stay there, where the user's next Enter
    // would send the rest of it: the input line gets back what it held.
    bool sendScriptLine(const QString &line);
    // Whether a script download runs: the input line then refuses drops.
    // Only then is what comes in kept as the script's reply.
    void setDownloadRunning(bool running)
    {
        m_downloadRunning = running;
        m_session.setScriptRunning(running);
    }

    // The status line, shown as the caption of BoardParams and the tool tip
    // of InputBox.
    void setStatusLine(const QString &text);

    // Gives the input line the keyboard focus if it is visible.
    void focusInputBox();
    // A drag of the folder's script selection starts: the input line, where
    // it is dropped, takes the keyboard focus (shown or not).
    void awaitSelectionDrop();

    // The transmit and receive windows' text, as shown; the Clear commands.
    QString transmitText() const;
    QString receiveText() const;
    void clearTransmit();
    void clearReceive();
    // Brings both windows back to their newest text, which they follow from
    // then on (a reader who scrolled up is otherwise left in place).
    void followNewest();
    // The receive window's other ways of showing what came in (its context
    // menu): each chunk's arrival time, and the bytes as hex. The text
    // itself, and receiveText(), stay as they are. Remembered between runs.
    enum class ReceiveView { Text, Times, Hex, HexWithTimes };
    ReceiveView receiveView() const;
    void setReceiveView(bool times, bool hex);
    // Whether the windows keep a longer history (LongHistoryLength
    // characters each instead of ConsoleBoxMaxLength). Remembered between
    // runs; off unless the user asks for it.
    bool longHistory() const { return m_windowLimit == LongHistoryLength; }
    void setLongHistory(bool on);
    // The captions over the transmit and receive windows; the colour of
    // their text tells whether each buffer is in use (the settings dialog
    // decides it).
    enum class Caption { Transmit, Receive };
    QPalette captionPalette(Caption caption) const;
    void setCaptionColor(Caption caption, const QColor &color);

    // The status lights' colours (StatusLight::Closed, Green, Red, Grey).
    QColor sendLightColor() const;
    QColor receiveLightColor() const;

signals:
    // The script (or its selection) was dropped on the input line.
    void downloadRequested(bool selectionOnly);
    // The window was closed; it is hidden now, and lives on unless the
    // program is closing.
    void closed();

protected:
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class Latin1Validator;

    void SendLabel_Click();
    void RecvLabel_Click();
    // Appends to the receive window, first cutting its oldest text to keep it within its limit.
    void appendToReadBox(const QString &text);
    void showReceiveMenu(const QPoint &position);
    // Ctrl+F in the transmit or receive window.
    void openFindBar(ConsoleBox *window);
    void placeFindBar();
    // Sends a line and echoes it. False when it stopped early (a stop
    // request, a failed open or write): the input line is then left as it
    // was, and the caller decides what it should hold.
    bool SendInputString(const QString &line);
    // Drops of the folder's script (all of it or the selection) ask for a
    // download unless one runs.
    void InputBox_DragDrop(Folder::ScriptDrag kind);
    // Tells the user, next to the input line, that a character cannot be sent.
    void refuseCharacter(QChar ch);

    void buildControls();
    void connectControls();
    // What the session reports.
    void showOpenFailure();
    void showReceived(const QByteArray &bytes);
    void setLight(StatusLight *light, PortSession::Light state);

    void Form_KeyDown(int key);
    bool InputBox_KeyPress(QKeyEvent *event);
    bool InputBox_KeyUp(QKeyEvent *event);
    // The input line's validator, context menu and remembered lines.
    void setUpInputBox();
    void startLine();
    // Up (older) and Down in the input line: the lines sent before.
    void recallLine(bool older);
    // A typed line that went out is remembered; one of which nothing went
    // (the port would not open, or the write failed before its first byte)
    // goes back into the input line, unless the user has begun another.
    void afterTypedLine(const QString &line, bool sent);
    void showInputMenu(const QPoint &position);
    void loadInputHistory();
    void saveInputHistory();
    void pasteIntoInputBox();
    bool inputBoxDragEvent(QEvent *event);
    QString addressPrefix() const;

    // Controls; tests find them by their object names.
    ClickLabel *SendLabel = nullptr;
    QLineEdit *InputBox = nullptr;
    ClickLabel *RecvLabel = nullptr;
    ConsoleBox *SendBox = nullptr;
    ConsoleBox *ReadBox = nullptr;
    QLabel *BoardParams = nullptr;

    PortSession &m_session;
    Prompts &m_prompts;
    QPointer<Folder> m_folder;
    StatusLight *m_sendLight = nullptr;
    StatusLight *m_recvLight = nullptr;
    FindBar *m_findBar = nullptr;
    qsizetype m_windowLimit; // the windows' maximum text length
    bool m_showTimes = false;
    bool m_showHex = false;
    bool m_downloadRunning = false;
    bool m_lineStarted = false; // typing of the current line has begun: the address prefix is dealt with
    int m_pendingChord = 0; // the key of a control chord that went down and is not yet up
    InputHistory m_inputHistory; // the lines sent from the input line
    bool m_draftLineStarted = false; // m_lineStarted of the line being typed when a recall began
    int m_openFailures = 0; // failed opens so far: a send compares it before and after
    bool m_lineUnsent = false; // the last send that stopped early sent none of its line: no open, or a failed write
};
