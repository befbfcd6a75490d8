// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QColor>
#include <QString>

#include <initializer_list>
#include <memory>

class ComSettings;
class DevicePanel;
class Console;
struct BoardPresets;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
struct Globals;

// The settings frames of the dialog.
enum class DialogFrame { ComPort, Address, Buffers };

// The notices and questions of the message frame.
enum class DialogMessage { AutoBaud, AutoCR, Revert, HelpFile, About };

// What the message frame is showing. A revert question answered with OK
// becomes Load.
enum class MessageTag { None, AutoBaud, AutoCR, AutoCTS, AutoDTR, Revert, Load, HelpFile, About };

// The program's one pop-up window. Its frames (message, com port, network
// address, buffers) lie on top of each other at (0, 0); at most one shows at a
// time. showSettings and showMessage are the only ways to show it. Its controls also hold the current
// communication settings, read and written through ComSettings. It lives,
// hidden between uses, until the program ends. What its buttons do beyond
// its own controls it asks for through signals, which must be connected
// directly (each is expected to have run when emit returns).
class Dialog : public QDialog
{
    Q_OBJECT
public:
    // parent is the main window, which the dialog is placed over.
    Dialog(QWidget *parent, Globals &globals);
    ~Dialog() override;

    // Whether the console keeps its longer history, as the buffer frame
    // shows it when it opens; OK tells a change through longHistoryChanged().
    void setLongHistory(bool on) { m_longHistory = on; }

    // Each display first closes what shows, as its Cancel button would.
    // A modal display returns once its frame has been closed by one of its
    // buttons (or replaced by a later display); the HelpFile notice returns
    // at once.
    void showSettings(DialogFrame frame);
    void showMessage(DialogMessage kind, const QString &message);
    // Closes what shows, as its Cancel button would, and shows nothing.
    void dismiss();

    // A frame shown without its Cancel button working can only be closed
    // with OK (or changed with Restore Defaults).
    void setCancelEnabled(DialogFrame frame, bool enabled);

    // Greys and disables the fields the board fixes and frees the others.
    void lockBoardFields(const BoardPresets &presets);

    // The message on display, with its CR LF line ends as given.
    QString messageText() const { return m_message; }

    // Takes the HelpFile notice down once the manual has been dealt with;
    // no button was pressed, so nothing is emitted.
    void hideNotice();

    MessageTag messageTag() const { return m_messageTag; }

signals:
    // A command for the chip: write text to the port and, when it went
    // out, show echo in the transmit window.
    void commandWanted(const QString &text, const QString &echo);
    // The handshake changed after a question: the port closes, to reopen
    // with it.
    void handshakeChanged();
    // OK in a settings frame: the port closes, to reopen with the new values.
    void settingsAccepted();
    // A settings frame was left with Cancel.
    void settingsCancelled();
    // The message frame was closed by one of its buttons.
    void messageClosed();
    // The colour of the console's caption over its transmit or receive
    // window, which tells whether that buffer is in use.
    void transmitCaptionColorChanged(const QColor &color);
    void receiveCaptionColorChanged(const QColor &color);
    // OK in the buffer frame changed whether the console keeps its longer
    // history.
    void longHistoryChanged(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // The buttons along the foot of a settings frame.
    enum class FrameButton { RestoreDefaults, Ok, Cancel };
    struct FrameButtons
    {
        QPushButton *restoreDefaults = nullptr;
        QPushButton *ok = nullptr;
        QPushButton *cancel = nullptr;
    };

    void messageButtonClicked(int index);
    void comPortButtonClicked(FrameButton button);
    void reselect(std::initializer_list<QListWidget *> lists);
    void addressButtonClicked(FrameButton button);
    void bufferButtonClicked(FrameButton button);
    void connectFrameButtons(const FrameButtons &buttons, void (Dialog::*clicked)(FrameButton));

    // The buffer and delay bars' events: Change after a completed change
    // (also one set by the program), Scroll while the thumb is dragged.
    void ScrollRcv_Change();
    void ScrollXmt_Change();
    void ScrollDelay_Change();
    void ScrollDelay_Scroll();

    void buildMsgFrame();
    void buildComFrame();
    void buildAddrFrame();
    void buildXferFrame();
    void loadPictures();
    void connectControls();
    void Form_Load();
    void Form_QueryUnload(bool &cancel);

    void resetMessageFrame();
    void prepare();
    void askFollowUp(MessageTag tag, const QString &message);
    void placeFor(const QFrame *frame);
    void display(QFrame *frame, bool modal);
    void askAdaptiveFollowUp();
    void closeFrame(QFrame *frame);
    void acceptSettings(QFrame *frame);
    void bringBarsInLine();
    void snapBufferBar(QScrollBar *bar, QLabel *caption);
    void putBackConsoleCaptions();

    // The controls below are read and written by ComSettings and by the
    // dialog itself; tests find them by their object names.

    // --- Message frame; its buttons: 1 OK, 2 Cancel (index 0 unused)
    QFrame *MsgFrame = nullptr;
    QLabel *MsgFrameTitle = nullptr;
    QPushButton *MsgButton[3] = {};
    QLabel *MsgFrameLabel = nullptr;
    QLabel *MsgImgLogo = nullptr;
    QLabel *MsgImgQuery = nullptr;
    QLabel *MsgImgMag = nullptr;

    // --- Com port frame
    QFrame *ComFrame = nullptr;
    QListWidget *ComList = nullptr;
    QListWidget *BaudList = nullptr;
    QCheckBox *CTSbox = nullptr;
    QCheckBox *DTRbox = nullptr;
    DevicePanel *ComDevice = nullptr;
    FrameButtons ComPortButtons;
    QCheckBox *ListenBox = nullptr; // "open the port at once", read through ComSettings

    // --- Network address frame
    QFrame *VQ140AddrFrame = nullptr;
    QListWidget *VQ140Addr = nullptr;
    QListWidget *ParityList = nullptr;
    QListWidget *DataLen = nullptr;
    QListWidget *StopBits = nullptr;
    FrameButtons AddressButtons;

    // --- Buffer frame
    QFrame *XferFrame = nullptr;
    QLabel *BuffIn = nullptr;
    QScrollBar *ScrollRcv = nullptr;
    QLabel *BuffOut = nullptr;
    QScrollBar *ScrollXmt = nullptr;
    QLabel *XMTdelay = nullptr;
    QLabel *XmtDelayLabel = nullptr;
    QScrollBar *ScrollDelay = nullptr;
    FrameButtons BufferButtons;

    // Headings of the frames.
    QLabel *ComHeading = nullptr;
    QLabel *BaudHeading = nullptr;
    QLabel *VQ140Label = nullptr;
    QLabel *AddressHeading = nullptr;
    QLabel *ParityHeading = nullptr;
    QLabel *DataBitsHeading = nullptr;
    QLabel *StopBitsHeading = nullptr;
    QLabel *RcvBufferLabel = nullptr;
    QLabel *XmtBufferLabel = nullptr;
    // Read and written through ComSettings only.
    QCheckBox *RcvNull = nullptr;
    QCheckBox *LongHistory = nullptr; // the console's longer history, not a port setting
    friend class ComSettings;

    Globals &m_globals;
    // The settings held by this window's own controls.
    std::unique_ptr<ComSettings> m_settings;
    bool m_longHistory = false;
    QString m_message;
    MessageTag m_messageTag = MessageTag::None;
    // Counts the displays, so a modal display knows when its own has ended.
    quint64 m_display = 0;

    // The values a settings frame had when it opened, for its Cancel button.
    QString m_comListTag, m_baudListTag, m_ctsTag, m_dtrTag;
    QString m_parityTag, m_dataTag, m_stopTag, m_addrTag;
    QString m_buffInTag, m_buffOutTag, m_delayTag, m_rcvNullTag;
    // The console captions' colours as last told, and as the buffer frame
    // found them.
    QColor m_sendCaptionColor, m_recvCaptionColor;
    QColor m_sendCaptionOpening, m_recvCaptionOpening;
    void setCaptionColor(QColor &told, void (Dialog::*changed)(const QColor &), const QColor &color);
};
