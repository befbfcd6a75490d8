// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/dialog.h"

#include "core/program/globals.h"
#include "session/doevents.h"
#include "serial/devices.h"
#include "serial/seriallink.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/devicepanel.h"
#include "core/boards/boardpresets.h"
#include "core/settings/dialogplacement.h"
#include "core/settings/numbertext.h"
#include "ui/windows/pixels.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {

// Labels show CR LF as a line break.
QString shown(QString text)
{
    // For example "a\r\nb" becomes "a\nb"; a lone "\r" is left as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    // Only spaces are skipped, not tabs: "  512" gives "512".
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// A list the board fixes is drawn greyed and cannot be changed.
void lockList(QListWidget *list, bool locked)
{
    QPalette p = list->palette();
    // Disabling alone is paired with an explicit grey or black text colour, so a list shows locked
    // or unlocked whatever the style.
    p.setColor(QPalette::Text, locked ? QColor(128, 128, 128) : QColor(0, 0, 0));
    list->setPalette(p);
    list->setEnabled(!locked);
}


} // namespace

Dialog::Dialog(QWidget *parent, Globals &globals)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_globals(globals)
{
    setWindowTitle(QStringLiteral("Dialog"));
    // A small face for the small frames; the message label and headings
    // set their own sizes.
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);

    // The frames must exist before ComSettings is made and before connectControls() and
    // Form_Load(), which all use their controls.
    buildMsgFrame();
    buildComFrame();
    buildAddrFrame();
    buildXferFrame();
    loadPictures();
    // The auto-CR switch is the main window's; nothing here reads it.
    m_settings = std::make_unique<ComSettings>(this, nullptr);
    // The console's captions start in the text colour of every window.
    m_sendCaptionColor = m_recvCaptionColor = palette().color(QPalette::WindowText);
    connectControls();
    Form_Load();
}

Dialog::~Dialog() = default;

// Records the colour in the given member, then emits the given signal, e.g.
// setCaptionColor(m_sendCaptionColor, &Dialog::transmitCaptionColorChanged, c).
void Dialog::setCaptionColor(QColor &told, void (Dialog::*changed)(const QColor &), const QColor &color)
{
    told = color;
    emit(this->*changed)(color);
}

void Dialog::connectControls()
{
    // Index 1 is OK and 2 is Cancel; index 0 of MsgButton is never connected.
    for (int i = 1; i <= 2; ++i)
        connect(MsgButton[i], &QPushButton::clicked, this, [this, i] { messageButtonClicked(i); });
    connectFrameButtons(ComPortButtons, &Dialog::comPortButtonClicked);
    // The device panel follows the port number selected.
    connect(ComList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row 0 is port number 1. isVisible() is false while the dialog is hidden, so list changes
        // made then do not reach the panel before start() has run for the visit.
        if (row >= 0 && ComFrame->isVisible())
            ComDevice->showPort(row + 1);
    });
    connectFrameButtons(AddressButtons, &Dialog::addressButtonClicked);
    connectFrameButtons(BufferButtons, &Dialog::bufferButtonClicked);
    // Buffer bars snap and show their value alike while dragged and after.
    connect(ScrollRcv, &QScrollBar::valueChanged, this, &Dialog::ScrollRcv_Change);
    connect(ScrollXmt, &QScrollBar::valueChanged, this, &Dialog::ScrollXmt_Change);
    // While the thumb is dragged only the Scroll handler runs; releasing it runs Change through
    // sliderReleased below, since a release alone may not change the value.
    connect(ScrollDelay, &QScrollBar::valueChanged, this, [this] {
        if (ScrollDelay->isSliderDown())
            ScrollDelay_Scroll();
        else
            ScrollDelay_Change();
    });
    connect(ScrollDelay, &QScrollBar::sliderReleased, this, &Dialog::ScrollDelay_Change);
}

void Dialog::connectFrameButtons(const FrameButtons &buttons, void (Dialog::*clicked)(FrameButton))
{
    // Pairs each foot button with the FrameButton value its click reports.
    const std::pair<QPushButton *, FrameButton> all[] = {{buttons.restoreDefaults, FrameButton::RestoreDefaults},
                                                         {buttons.ok, FrameButton::Ok},
                                                         {buttons.cancel, FrameButton::Cancel}};
    for (const auto &[button, which] : all)
        connect(button, &QPushButton::clicked, this, [this, clicked, which = which] { (this->*clicked)(which); });
}

// Initialises the communication settings held by this window's controls and
// stacks the frames at the window's top-left corner.
void Dialog::Form_Load()
{
    ComList->clear();
    ComList->addItems(ComSettingsLists::ports());
    // Each Saved value is what Restore Defaults puts back, and each list starts at that same row.
    m_globals.SavedComIndex = 0;
    ComList->setCurrentRow(0);

    BaudList->clear();
    BaudList->addItems(ComSettingsLists::baudRates());
    m_globals.SavedBaudIndex = 5;
    BaudList->setCurrentRow(5);

    m_globals.SavedCtsValue = 0;
    m_globals.SavedDtrValue = 0;

    VQ140Addr->clear();
    VQ140Addr->addItems(ComSettingsLists::addresses());
    VQ140Addr->setCurrentRow(0);

    ParityList->clear();
    ParityList->addItems(ComSettingsLists::parities());
    m_globals.SavedParityIndex = 4;
    ParityList->setCurrentRow(4);

    DataLen->clear();
    DataLen->addItems(ComSettingsLists::dataBits());
    m_globals.SavedDataIndex = 1;
    DataLen->setCurrentRow(1);

    StopBits->clear();
    StopBits->addItems(ComSettingsLists::stopBits());
    m_globals.SavedStopIndex = 0;
    StopBits->setCurrentRow(0);

    // The buffer captions start at the sizes of a port in its initial state.
    BuffIn->setText(QString::number(SerialLink::DefaultInBufferSize));
    BuffOut->setText(QString::number(SerialLink::DefaultOutBufferSize));
    XMTdelay->setText(QStringLiteral("OFF"));
    RcvNull->setCheckState(Qt::Unchecked);

    for (QFrame *frame : {MsgFrame, ComFrame, VQ140AddrFrame, XferFrame}) {
        frame->move(0, 0);
        // Each frame paints its whole area itself: the frames lie on top of
        // each other, and one that left its background to the window would
        // let whatever lies beneath it show through.
        frame->setAutoFillBackground(true);
        frame->setBackgroundRole(QPalette::Window);
        frame->hide();
    }
}

void Dialog::Form_QueryUnload(bool &cancel)
{
    // Closing is refused unless the program itself is closing; between uses the window is only
    // hidden.
    cancel = !m_globals.AppClosing;
}

void Dialog::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Esc works like the frame's Cancel button where it has one that may be
// pressed; otherwise it does nothing (the frame must be closed by a button).
void Dialog::reject()
{
    // At most one frame shows, so the first visible one found decides which Cancel button Esc
    // stands for.
    QPushButton *cancel = nullptr;
    if (ComFrame->isVisible())
        cancel = ComPortButtons.cancel;
    else if (VQ140AddrFrame->isVisible())
        cancel = AddressButtons.cancel;
    else if (XferFrame->isVisible())
        cancel = BufferButtons.cancel;
    else if (MsgFrame->isVisible())
        cancel = MsgButton[2];
    // A Cancel disabled through setCancelEnabled(), or hidden for the AutoCR, About and HelpFile
    // messages, leaves Esc doing nothing.
    if (cancel && cancel->isVisible() && cancel->isEnabled())
        cancel->click();
}

void Dialog::setCancelEnabled(DialogFrame frame, bool enabled)
{
    switch (frame) {
    case DialogFrame::ComPort: ComPortButtons.cancel->setEnabled(enabled); break;
    case DialogFrame::Address: AddressButtons.cancel->setEnabled(enabled); break;
    case DialogFrame::Buffers: BufferButtons.cancel->setEnabled(enabled); break;
    }
}

void Dialog::lockBoardFields(const BoardPresets &presets)
{
    // Each locked field is disabled and each unlocked one enabled again, so fields a previous
    // board fixed are freed.
    lockList(BaudList, presets.baudLocked);
    lockList(ParityList, presets.parityLocked);
    lockList(DataLen, presets.dataBitsLocked);
    lockList(StopBits, presets.stopBitsLocked);
    lockList(VQ140Addr, presets.addressLocked);
    CTSbox->setEnabled(!presets.ctsLocked);
    DTRbox->setEnabled(!presets.dtrLocked);
}

void Dialog::resetMessageFrame()
{
    m_messageTag = MessageTag::None;
    // All three pictures are hidden; showMessage() shows the one its kind needs.
    for (QLabel *picture : {MsgImgLogo, MsgImgQuery, MsgImgMag})
        picture->hide();
}

// Closes what shows and lays the message frame out for a plain question.
void Dialog::prepare()
{
    resetMessageFrame();

    // Each open frame's Cancel puts back the values it had on opening and emits its signal; hiding
    // also ends a modal display still waiting in its loop.
    if (isVisible()) {
        if (ComFrame->isVisible())
            comPortButtonClicked(FrameButton::Cancel);
        if (MsgFrame->isVisible())
            messageButtonClicked(2);
        if (VQ140AddrFrame->isVisible())
            addressButtonClicked(FrameButton::Cancel);
        if (XferFrame->isVisible())
            bufferButtonClicked(FrameButton::Cancel);
        hide();
    }

    // Buttons, font and label are reset here because the AutoCR, About and HelpFile messages hide
    // or move buttons and change the label's size and layout.
    MsgButton[1]->setText(QStringLiteral("OK"));
    MsgButton[1]->show();
    setTwLeft(MsgButton[1], 240);
    MsgButton[2]->setText(QStringLiteral("Cancel"));
    MsgButton[2]->show();
    setTwLeft(MsgButton[2], 1080);

    QFont labelFont = MsgFrameLabel->font();
    labelFont.setPointSizeF(10);
    MsgFrameLabel->setFont(labelFont);
    MsgFrameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTwipGeometry(MsgFrameLabel, 240, 165, 1575, 2835);
}

void Dialog::dismiss()
{
    prepare();
}

void Dialog::hideNotice()
{
    MsgFrame->hide();
    hide();
}

void Dialog::showSettings(DialogFrame frame)
{
    // prepare() runs first, so values a cancelled frame puts back are in place before they are
    // read as the new frame's opening values.
    prepare();
    const ComSettingsValues cs = m_settings->values();
    switch (frame) {
    case DialogFrame::ComPort:
        // The opening values are kept as text; Cancel reads them back with captionInt().
        m_comListTag = signedDecimal(cs.comIndex);
        m_baudListTag = signedDecimal(cs.baudIndex);
        m_ctsTag = signedDecimal(cs.ctsValue);
        m_dtrTag = signedDecimal(cs.dtrValue);
        // comIndex counts from 0 and port numbers from 1.
        ComDevice->start(cs.comIndex + 1, presentDevices());
        display(ComFrame, true);
        break;
    case DialogFrame::Address:
        m_parityTag = signedDecimal(cs.parityIndex);
        m_dataTag = signedDecimal(cs.dataIndex);
        m_stopTag = signedDecimal(cs.stopIndex);
        m_addrTag = signedDecimal(cs.addrIndex);
        display(VQ140AddrFrame, true);
        break;
    case DialogFrame::Buffers:
        // Taken from the captions, without leading spaces, as Cancel restores them.
        m_buffInTag = withoutLeadingBlanks(BuffIn->text());
        m_buffOutTag = withoutLeadingBlanks(BuffOut->text());
        m_delayTag = withoutLeadingBlanks(XMTdelay->text());
        m_rcvNullTag = QString::number(cs.rcvNull);
        // The caption colours as the frame found them, for Cancel to put back.
        m_sendCaptionOpening = m_sendCaptionColor;
        m_recvCaptionOpening = m_recvCaptionColor;
        LongHistory->setChecked(m_longHistory);
        display(XferFrame, true);
        break;
    }
}

void Dialog::showMessage(DialogMessage kind, const QString &message)
{
    prepare();
    bool modal = true;
    QLabel *picture = nullptr;
    switch (kind) {
    case DialogMessage::AutoBaud:
        m_messageTag = MessageTag::AutoBaud;
        break;
    case DialogMessage::AutoCR:
        m_messageTag = MessageTag::AutoCR;
        MsgButton[2]->hide();
        setTwLeft(MsgButton[1], 660);
        break;
    case DialogMessage::Revert:
        m_messageTag = MessageTag::Revert;
        picture = MsgImgQuery;
        MsgFrameLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    case DialogMessage::HelpFile:
        m_messageTag = MessageTag::HelpFile;
        MsgButton[1]->hide();
        MsgButton[2]->hide();
        picture = MsgImgMag;
        // Not modal: display() returns at once, and hideNotice() takes the notice down later
        // without emitting anything.
        modal = false;
        break;
    case DialogMessage::About: {
        m_messageTag = MessageTag::About;
        MsgButton[2]->hide();
        setTwLeft(MsgButton[1], 660);
        picture = MsgImgLogo;
        QFont labelFont = MsgFrameLabel->font();
        labelFont.setPointSizeF(8);
        MsgFrameLabel->setFont(labelFont);
        MsgFrameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setTwLeft(MsgFrameLabel, 0);
        setTwWidth(MsgFrameLabel, 2055);
        break;
    }
    }

    m_message = message;
    MsgFrameLabel->setText(shown(message));
    if (picture)
        picture->show();
    display(MsgFrame, modal);

    // display() is modal for these kinds, so this runs only after the frame has been closed: the
    // right alignment lasts just while the revert question shows.
    if (kind == DialogMessage::Revert)
        MsgFrameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    else if (kind == DialogMessage::AutoBaud)
        askAdaptiveFollowUp();
}

void Dialog::placeFor(const QFrame *frame)
{
    const QWidget *main = parentWidget();
    const QRect mainRect = main->frameGeometry();
    const QScreen *screen = main->screen();
    // A fixed size stands in when the main window has no screen.
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // placeDialog() works in twips relative to the screen's corner; its result is turned back into
    // pixels and offset by the screen's origin.
    const DialogRect r = placeDialog(tw(mainRect.left() - screenRect.left()), tw(mainRect.top() - screenRect.top()),
                                     tw(mainRect.width()), tw(mainRect.height()), 0, 0, twWidth(frame),
                                     twHeight(frame), tw(screenRect.width()), tw(screenRect.height()));
    setGeometry(screenRect.left() + px(r.left), screenRect.top() + px(r.top), px(r.width), px(r.height));
}

void Dialog::display(QFrame *frame, bool modal)
{
    // Only the frame asked for shows, whatever was left shown before.
    for (QFrame *other : {MsgFrame, ComFrame, VQ140AddrFrame, XferFrame})
        if (other != frame)
            other->hide();
    placeFor(frame);
    frame->show();
    frame->raise();
    // The keyboard goes with the frame. Frames hidden while the dialog was
    // closed do not give it up, and the dialog would hand it back, on
    // showing, to a control of a frame no longer shown: typed keys would
    // change a list nobody sees.
    if (QWidget *focus = focusWidget(); !focus || !frame->isAncestorOf(focus)) {
        // Walks the focus chain from the frame back round to itself and takes the first control
        // inside the frame that is shown there, enabled and reachable with Tab.
        for (QWidget *w = frame->nextInFocusChain(); w != frame; w = w->nextInFocusChain()) {
            if (frame->isAncestorOf(w) && w->isVisibleTo(frame) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    update();
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    // A display started from a handler during the loop below raises m_display, so this loop ends
    // even though the dialog stays visible.
    const quint64 display = ++m_display;
    show();
    raise();
    activateWindow();
    // A non-modal display returns here, leaving the frame up.
    if (!modal)
        return;
    // A nested event loop of our own: handlers (timers, the serial port) keep
    // running, and a display asked for from one of them replaces this one.
    while (isVisible() && m_display == display)
        WaitForEvents();
}

void Dialog::askAdaptiveFollowUp()
{
    const ComSettingsValues cs = m_settings->values();
    const QString &le = m_globals.LineEnd;
    const QString quote = QStringLiteral("\"");
    // A question is asked only when the board's handshake is not already on; each is modal, so it
    // returns once answered.
    if (m_globals.CurrentBoardTag == QLatin1String("870") && cs.ctsValue != 1)
        askFollowUp(MessageTag::AutoCTS, QStringLiteral("The VQ870 can use CTS after Adaptive Baud rate is set. ")
                                                   + le + le + QStringLiteral("Send ") + quote
                                                   + QStringLiteral("O 0A0h") + quote
                                                   + QStringLiteral(" to VQ870 and reset Com port for CTS now?"));
    if (m_globals.CurrentBoardTag == QLatin1String("890") && cs.dtrValue != 1)
        askFollowUp(MessageTag::AutoDTR,
                    QStringLiteral("The VQ890 can use DTR only if the Com cable is wired for it. ") + le + le
                        + QStringLiteral("Send ") + quote + QStringLiteral("O 082h") + quote
                        + QStringLiteral(" to VQ890 and reset Com port for DTR now?"));
}

// A question with OK and Cancel, no picture and the standard label.
void Dialog::askFollowUp(MessageTag tag, const QString &message)
{
    // Unlike prepare() this does not close what shows, and it keeps the label font prepare() set.
    resetMessageFrame();
    MsgButton[1]->show();
    setTwLeft(MsgButton[1], 240);
    MsgButton[2]->show();
    setTwLeft(MsgButton[2], 1080);
    MsgFrameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTwipGeometry(MsgFrameLabel, 240, 165, 1575, 2835);
    m_messageTag = tag;
    m_message = message;
    MsgFrameLabel->setText(shown(message));
    display(MsgFrame, true);
}

void Dialog::messageButtonClicked(int index)
{
    // Button 1 is OK; anything else, including Cancel clicked by Esc, counts as Cancel.
    const bool ok = index == 1;

    if (m_messageTag == MessageTag::AutoBaud) {
        if (ok) {
            // The dialog is hidden and pending events run before the command is emitted, so the
            // window is gone from the screen before the command goes out.
            hide();
            DoEvents();
            // Two carriage returns go to the port; the echo shows them as <cr><cr>.
            emit commandWanted(QStringLiteral("\r\r"), QStringLiteral("<cr><cr>"));
            m_globals.AtLineStart = true;
        }
    } else if (m_messageTag == MessageTag::AutoCTS || m_messageTag == MessageTag::AutoDTR) {
        const bool cts = m_messageTag == MessageTag::AutoCTS;
        // Changes only the handshake the question was about and writes the rest of the values back
        // unchanged.
        const auto setHandshakeBox = [this, cts](int value) {
            ComSettingsValues cs = m_settings->values();
            (cts ? cs.ctsValue : cs.dtrValue) = value;
            m_settings->setValues(cs);
        };
        if (ok) {
            const QString command = cts ? QStringLiteral("O 0A0h") : QStringLiteral("O 082h");
            hide();
            DoEvents();
            emit commandWanted(command + QLatin1Char('\r'), command + QStringLiteral("<cr>"));
            setHandshakeBox(1);
            // Emitted after the box is set, so the port reopens with the new handshake.
            emit handshakeChanged();
        } else {
            // Cancel turns this handshake off.
            setHandshakeBox(0);
        }
    } else if (m_messageTag == MessageTag::Revert) {
        if (ok)
            m_messageTag = MessageTag::Load;
    }

    MsgFrame->hide();
    hide();
    // Emitted after hiding, so a handler may show the next display at once.
    emit messageClosed();
}

void Dialog::closeFrame(QFrame *frame)
{
    frame->hide();
    hide();
}

void Dialog::acceptSettings(QFrame *frame)
{
    closeFrame(frame);
    emit settingsAccepted();
}

// Putting values back also shows each list's current item selected again,
// also where the user had unselected it with Ctrl+click.
void Dialog::reselect(std::initializer_list<QListWidget *> lists)
{
    // Setting each list to its own current row selects that row again.
    for (QListWidget *list : lists)
        list->setCurrentRow(list->currentRow());
}

void Dialog::comPortButtonClicked(FrameButton button)
{
    ComSettingsValues cs = m_settings->values();
    switch (button) {
    case FrameButton::RestoreDefaults:
        // Restore Defaults changes the values but leaves the frame open.
        cs.comIndex = m_globals.SavedComIndex;
        cs.baudIndex = m_globals.SavedBaudIndex;
        cs.ctsValue = m_globals.SavedCtsValue;
        cs.dtrValue = m_globals.SavedDtrValue;
        m_settings->setValues(cs);
        reselect({ComList, BaudList});
        break;
    case FrameButton::Ok:
        // Device choices are remembered only on OK; those made before Cancel are dropped when
        // start() opens the next visit.
        ComDevice->commit();
        acceptSettings(ComFrame);
        break;
    case FrameButton::Cancel:
        // The opening values kept by showSettings() are put back into the controls.
        cs.comIndex = captionInt(m_comListTag);
        cs.baudIndex = captionInt(m_baudListTag);
        cs.ctsValue = captionInt(m_ctsTag);
        cs.dtrValue = captionInt(m_dtrTag);
        m_settings->setValues(cs);
        reselect({ComList, BaudList});
        closeFrame(ComFrame);
        emit settingsCancelled();
        break;
    }
}

void Dialog::addressButtonClicked(FrameButton button)
{
    ComSettingsValues cs = m_settings->values();
    switch (button) {
    case FrameButton::RestoreDefaults:
        // As on the com port frame, the frame stays open.
        cs.parityIndex = m_globals.SavedParityIndex;
        cs.dataIndex = m_globals.SavedDataIndex;
        cs.stopIndex = m_globals.SavedStopIndex;
        cs.addrIndex = m_globals.SavedAddrIndex;
        m_settings->setValues(cs);
        reselect({ParityList, DataLen, StopBits, VQ140Addr});
        break;
    case FrameButton::Ok:
        acceptSettings(VQ140AddrFrame);
        break;
    case FrameButton::Cancel:
        // The values this frame had when showSettings() opened it are put back.
        cs.parityIndex = captionInt(m_parityTag);
        cs.dataIndex = captionInt(m_dataTag);
        cs.stopIndex = captionInt(m_stopTag);
        cs.addrIndex = captionInt(m_addrTag);
        m_settings->setValues(cs);
        reselect({ParityList, DataLen, StopBits, VQ140Addr});
        closeFrame(VQ140AddrFrame);
        emit settingsCancelled();
        break;
    }
}
