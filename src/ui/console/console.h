#pragma once

#include "ui/windows/childwindow.h"

#include <QString>

class ClickLabel;
class ConsoleBox;
class QLabel;
class QLineEdit;
class SerialLink;
class StatusLight;
class TickTimer;

// The console: the one serial port, the transmit and receive windows, the
// input line and the status line. Long operations here (writes, the
// per-character delay, reads) let window events run, so any handler may run
// nested inside them; the port tag "BUSY", Reading and AbortFlag keep that
// safe.
class Console : public ChildWindow
{
    Q_OBJECT
public:
    explicit Console(ComMain *main);
    ~Console() override;

    // The serial control's tag: "BUSY" while a write runs, "CLOSED" after the
    // console is created and after every close, empty after a write.
    QString portTag() const { return m_portTag; }
    void setPortTag(const QString &tag) { m_portTag = tag; }

    SerialLink *link() const { return MSComm1; }
    bool isPortOpen() const;

    // --- Port control
    void CloseCom();

    // --- Transmit path
    // Sends text, opening the port first if needed. False when the device
    // failed during the write: the transmit window then shows the part that
    // went out and the "[Write Error] " note, and the caller echoes nothing.
    // A failed open or a stop request is told through AbortFlag.
    bool WriteComPort(const QString &text);
    void UpdateSendBox(const QString &text);

    // --- Receive path
    void MSComm1_OnComm(int event);
    void UpdateReadBox(const QString &text);
    void RecvLabel_Click();
    void SendLabel_Click();
    bool Reading = false;

    // --- Input line
    // Sends a line and echoes it. False when it stopped early (a stop
    // request, a failed open or write): the input line is then left as it
    // was, and the caller decides what it should hold.
    bool SendInputString(const QString &line);
    // Drops of the folder's script (tag "AllText" or "SelText") start a
    // download unless one runs.
    void InputBox_DragDrop(const QString &tag);
    bool LineStarted = false;

    // The status line, shown as the caption of BoardParams and the tool tip
    // of InputBox.
    void setStatusLine(const QString &text);

    // Gives the input line the keyboard focus if it is visible.
    void focusInputBox();

    // Tells the user, next to the input line, that a character cannot be sent.
    void refuseCharacter(QChar ch);

    // Serial events, by their numeric codes.
    static constexpr int comEvReceive = 2;
    static constexpr int comEventRxOver = 1008;

    // Controls.
    ClickLabel *SendLabel = nullptr;
    ClickLabel *RecvLabel = nullptr;
    StatusLight *SendLight = nullptr;
    StatusLight *RecvLight = nullptr;
    ConsoleBox *SendBox = nullptr;
    ConsoleBox *ReadBox = nullptr;
    QLineEdit *InputBox = nullptr;
    QLabel *BoardParams = nullptr;
    SerialLink *MSComm1 = nullptr;
    TickTimer *Timer2 = nullptr;

protected:
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class BlockResult { Written, Failed };

    void buildControls();
    void connectControls();
    void OpenComPort();
    BlockResult writeBlock(QStringView block);
    void WaitCharDelay(int ticks);
    void Timer2_Timer();
    void ReadComPort();
    void portVanished();

    void Form_KeyDown(int key);
    bool InputBox_KeyPress(QKeyEvent *event);
    bool InputBox_KeyUp(QKeyEvent *event);
    void installInputValidator();
    void startLine();
    void pasteIntoInputBox();
    bool inputBoxDragEvent(QEvent *event);
    QString addressPrefix() const;

    QString m_portTag;
    int m_pendingChord = 0; // the key of a control chord that went down and is not yet up
};
