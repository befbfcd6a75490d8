// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the dialog's four frames, placed in twips.

#include "ui/settings/dialog.h"

#include "ui/settings/devicepanel.h"
#include "ui/settings/greyablecheckbox.h"
#include "core/settings/xferranges.h"
#include "ui/windows/pixels.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QSvgRenderer>

namespace {

// Every frame is built at the parent's top-left corner, so the four frames share one place; sizes
// are in twips, turned into pixels by setTwipGeometry.
QFrame *makeFrame(QWidget *parent, double width, double height)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    setTwipGeometry(frame, 0, 0, width, height);
    return frame;
}

// Text defaults to the top-left of its box; callers pass other alignments for centred titles,
// right-aligned headings and vertically centred value boxes.
QLabel *makeLabel(QWidget *parent, const QString &text, double l, double t, double w, double h,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(align);
    setTwipGeometry(label, l, t, w, h);
    return label;
}

// One row can be chosen at a time, and with no horizontal scroll bar and no eliding, a row wider
// than the list is cut off at the edge rather than shortened with an ellipsis.
QListWidget *makeList(QWidget *parent, double l, double t, double w, double h)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lists are narrow: a slim scroll bar leaves room for "921600".
    list->setTextElideMode(Qt::ElideNone);
    // This width is in style-sheet pixels and does not go through the twip conversion that places
    // the list.
    list->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 10px; }"));
    setTwipGeometry(list, l, t, w, h);
    return list;
}

// Auto-default is off for every button made here; the message frame turns it back on for its two
// buttons so that Enter presses the focused one.
QPushButton *makeButton(QWidget *parent, const QString &text, double l, double t, double w, double h)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    setTwipGeometry(button, l, t, w, h);
    return button;
}

// The range is set before the value because a slider clamps its value to its current range: set
// first, 1024 would be cut to 99, the top of a new slider's default 0 to 99 range, and would stay
// there.
QScrollBar *makeBar(QWidget *parent, int min, int max, int small, int large, int value, double l, double t,
                    double w, double h)
{
    auto *bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(min, max);
    bar->setSingleStep(small);
    bar->setPageStep(large);
    bar->setValue(value);
    setTwipGeometry(bar, l, t, w, h);
    return bar;
}

// The buffer bars are 49 x 9 pixels (at 96 dpi). With the usual arrow buttons
// and least thumb length of the application's style, the thumb fills the
// whole track: any drag then reads as the minimum, which is "OFF". This style
// keeps the application style's look but makes the arrows square at the
// bar's thickness and the thumb short, so the thumb has room to travel, and
// keeps a click in the track paging (never jumping to the click), whatever
// the application style prefers. A press on the thumb's drawn edge takes the
// thumb (see hitTestComplexControl).
class SlimBarStyle : public QProxyStyle
{
public:
    // The proxy wraps a new instance of the application's style, made from its name, because
    // QProxyStyle takes ownership of its base style and would otherwise delete the application's
    // own object.
    SlimBarStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    // Only scroll bars change, measured across the bar: a 9-pixel bar gets an extent of 9 and a
    // thumb of at least 9 * 2 / 3 = 6 pixels, and the floor of 4 takes over at 5 pixels or less.
    // Other widgets and metrics get the base style's answer.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const auto *bar = qobject_cast<const QScrollBar *>(widget);
        if (bar) {
            const int thickness = bar->orientation() == Qt::Horizontal ? bar->height() : bar->width();
            if (metric == PM_ScrollBarExtent)
                return thickness;
            if (metric == PM_ScrollBarSliderMin)
                return qMax(4, thickness * 2 / 3);
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Only this hint is overridden; false makes a left click in the track page by the page step,
    // 1024 on the buffer bars, instead of jumping to the click.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
            return false;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Styles such as Fusion frame the thumb on the pixel just outside the
    // rectangle it answers to, on either end. On a thumb six pixels long
    // that frame is a quarter of what the user sees and aims at; left to the
    // track, a press there would page (a whole page away from the pointer,
    // from 1024 straight to OFF) instead of taking the thumb. So the thumb
    // answers to its frame too; the arrows and the rest of the track keep
    // theirs.
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget) const override
    {
        const SubControl hit = QProxyStyle::hitTestComplexControl(control, option, pos, widget);
        // Only a hit on either page area is looked at again; the arrows, the thumb, empty places
        // and other complex controls keep the base style's answer.
        if (control != CC_ScrollBar || (hit != SC_ScrollBarSubPage && hit != SC_ScrollBarAddPage))
            return hit;
        // The thumb's rectangle comes through this style, so it has the short minimum length set
        // above. It is widened by one pixel at each end along the bar's axis only: a thumb over x
        // 20 to 25 answers from 19 to 26.
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        const bool horizontal = option->state & State_Horizontal;
        const QRect drawn = horizontal ? thumb.adjusted(-1, 0, 1, 0) : thumb.adjusted(0, -1, 0, 1);
        return drawn.contains(pos) ? SC_ScrollBarSlider : hit;
    }
};

// QWidget::setStyle does not take ownership, so the style is made a child of the bar and is
// deleted with it. Each bar gets its own style object, and that style applies to that bar alone.
void useSlimBarStyle(QScrollBar *bar)
{
    auto *style = new SlimBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
}

// A framed label filled with the Base role, the colour styles use behind editable text. It starts
// at "OFF", the word the buffer code treats as a buffer or delay being off.
QLabel *makeValueBox(QWidget *parent, const QString &tip, double l, double t, double w, double h)
{
    QLabel *box = makeLabel(parent, QStringLiteral("OFF"), l, t, w, h, Qt::AlignLeft | Qt::AlignVCenter);
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    box->setToolTip(tip);
    return box;
}

// The widget's current font is copied, so its family is kept. Bold defaults to false, so a call
// without that argument also clears an inherited bold.
void setPointSize(QWidget *widget, double points, bool bold = false)
{
    QFont f = widget->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    widget->setFont(f);
}

// Shared by the Restore Defaults buttons of the COM and address frames; the buffer frame's button
// has a tip of its own.
const QString restoreBoardTip = QStringLiteral(" Restore defaults for the selected board type ");

} // namespace

void Dialog::buildMsgFrame()
{
    MsgFrame = makeFrame(this, 2115, 3235);
    MsgFrameTitle = makeLabel(MsgFrame, QStringLiteral("Quellith"), 720, 120, 1215, 855, Qt::AlignHCenter | Qt::AlignTop);
    setPointSize(MsgFrameTitle, 9.75, true);
    QPalette titlePalette = MsgFrameTitle->palette();
    // The dark red is set in the title's own palette, so only this label's text colour changes.
    titlePalette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    MsgFrameTitle->setPalette(titlePalette);

    // The message covers most of the frame and overlaps the title's area; word wrap keeps long
    // text within the 1575-twip width.
    MsgFrameLabel = makeLabel(MsgFrame, QString(), 240, 165, 1575, 2835);
    MsgFrameLabel->setWordWrap(true);
    setPointSize(MsgFrameLabel, 10);
    // The heading shares the label's top; the message starts below its line.
    MsgFrameLabel->setContentsMargins(0, px(210), 0, 0);

    MsgButton[1] = makeButton(MsgFrame, QStringLiteral("OK"), 240, 2520, 735, 375);
    MsgButton[2] = makeButton(MsgFrame, QStringLiteral("Cancel"), 1080, 2520, 735, 375);
    // Enter presses the message button that has the focus, as Space does.
    MsgButton[1]->setAutoDefault(true);
    MsgButton[2]->setAutoDefault(true);

    // The three pictures start hidden and empty. loadPictures draws them at these sizes, and
    // scaled contents stretch each pixmap if its label is later resized.
    MsgImgLogo = makeLabel(MsgFrame, QString(), 300, 240, 480, 480);
    MsgImgQuery = makeLabel(MsgFrame, QString(), 250, 800, 585, 1485);
    MsgImgMag = makeLabel(MsgFrame, QString(), 600, 1560, 960, 1305);
    for (QLabel *picture : {MsgImgLogo, MsgImgQuery, MsgImgMag}) {
        picture->setScaledContents(true);
        picture->hide();
    }

    // Object names give each widget a fixed string, separate from the member names, by which
    // findChild and style sheets can select it.
    MsgFrame->setObjectName(QStringLiteral("messageFrame"));
    MsgFrameTitle->setObjectName(QStringLiteral("messageTitle"));
    MsgFrameLabel->setObjectName(QStringLiteral("messageText"));
    MsgButton[1]->setObjectName(QStringLiteral("messageOkButton"));
    MsgButton[2]->setObjectName(QStringLiteral("messageCancelButton"));
    MsgImgLogo->setObjectName(QStringLiteral("logoPicture"));
    MsgImgQuery->setObjectName(QStringLiteral("queryPicture"));
    MsgImgMag->setObjectName(QStringLiteral("magnifierPicture"));
}

void Dialog::buildComFrame()
{
    // The device panel sits to the right of the frame's lists and buttons.
    ComFrame = makeFrame(this, 2115 + 3540, 3235);
    ComHeading = makeLabel(ComFrame, QStringLiteral("COM"), 240, 160, 495, 200);
    ComList = makeList(ComFrame, 240, 420, 495, 840);
    BaudHeading = makeLabel(ComFrame, QStringLiteral("Baud Rate"), 960, 160, 855, 200, Qt::AlignRight | Qt::AlignTop);
    BaudList = makeList(ComFrame, 1080, 420, 735, 1425);
    // CTS and DTR can show the greyed third state that the program sets; the spaces after the
    // names pad the caption.
    CTSbox = new GreyableCheckBox(QStringLiteral("CTS    "), ComFrame);
    setTwipGeometry(CTSbox, 240, 1320, 800, 360);
    DTRbox = new GreyableCheckBox(QStringLiteral("DTR   "), ComFrame);
    setTwipGeometry(DTRbox, 240, 1640, 800, 360);
    // Restore Defaults spans both button columns: 240 + 1575 = 1815 twips, the right edge of
    // Cancel at 1080 + 735.
    ComPortButtons.restoreDefaults = makeButton(ComFrame, QStringLiteral("Restore Defaults"), 240, 2060, 1575, 300);
    ComPortButtons.restoreDefaults->setToolTip(restoreBoardTip);
    ComPortButtons.ok = makeButton(ComFrame, QStringLiteral("OK"), 240, 2520, 735, 375);
    ComPortButtons.cancel = makeButton(ComFrame, QStringLiteral("Cancel"), 1080, 2520, 735, 375);
    // The panel starts at x 2115, the width of the plain frame, and ends at 2115 + 3300 = 5415. In
    // the 5655-twip frame this leaves a 240-twip margin on the right, like the lists' margin on
    // the left.
    ComDevice = new DevicePanel(ComFrame);
    setTwipGeometry(ComDevice, 2115, 160, 3300, 2000);
    // Below the device panel, beside OK and Cancel: the panel's width holds
    // the caption on two lines.
    ListenBox = new QCheckBox(QStringLiteral("Open the port at once\n(listen before sending)"), ComFrame);
    ListenBox->setToolTip(QStringLiteral(" Open the port at start and after every change of settings, so that "
                                         "what the board prints shows before anything is sent. "));
    // It is 600 twips tall for its two lines, running from 2300 to 2900, level with OK and Cancel
    // at 2520 to 2895.
    setTwipGeometry(ListenBox, 2115, 2300, 3300, 600);

    ComFrame->setObjectName(QStringLiteral("comPortFrame"));
    ComHeading->setObjectName(QStringLiteral("comPortHeading"));
    ComList->setObjectName(QStringLiteral("comPortList"));
    BaudHeading->setObjectName(QStringLiteral("baudHeading"));
    BaudList->setObjectName(QStringLiteral("baudList"));
    CTSbox->setObjectName(QStringLiteral("ctsBox"));
    DTRbox->setObjectName(QStringLiteral("dtrBox"));
    ComDevice->setObjectName(QStringLiteral("devicePanel"));
    ListenBox->setObjectName(QStringLiteral("listenAtOnceBox"));
    ComPortButtons.restoreDefaults->setObjectName(QStringLiteral("comPortDefaultsButton"));
    ComPortButtons.ok->setObjectName(QStringLiteral("comPortOkButton"));
    ComPortButtons.cancel->setObjectName(QStringLiteral("comPortCancelButton"));
}

void Dialog::buildAddrFrame()
{
    // This frame is 200 twips taller than the message frame, and its buttons sit 240 lower, at
    // 2760, below the tall address list.
    VQ140AddrFrame = makeFrame(this, 2115, 3435);
    VQ140Label = makeLabel(VQ140AddrFrame, QStringLiteral("VQ140 Settings"), 240, 120, 1665, 255,
                           Qt::AlignHCenter | Qt::AlignTop);
    setPointSize(VQ140Label, 9.75);
    AddressHeading = makeLabel(VQ140AddrFrame, QStringLiteral("Address"), 260, 380, 735, 200);
    VQ140Addr = makeList(VQ140AddrFrame, 240, 600, 735, 1620);
    VQ140Addr->setToolTip(
        QStringLiteral(" Select \"None\" if VQ140 is not used,  or to manually send addresses out Com port."));
    ParityHeading = makeLabel(VQ140AddrFrame, QStringLiteral("Parity"), 1100, 375, 700, 195);
    // The parity, data bits and stop bits lists stack in the right column at 600, 1190 and 1770
    // twips. The last two are narrow, with their headings to the right, wrapped onto two lines.
    ParityList = makeList(VQ140AddrFrame, 1080, 600, 735, 450);
    DataBitsHeading = makeLabel(VQ140AddrFrame, QStringLiteral("Data Bits"), 1500, 1200, 495, 435);
    DataBitsHeading->setWordWrap(true);
    DataLen = makeList(VQ140AddrFrame, 1080, 1190, 375, 450);
    StopBitsHeading = makeLabel(VQ140AddrFrame, QStringLiteral("Stop Bits"), 1500, 1800, 375, 435);
    StopBitsHeading->setWordWrap(true);
    StopBits = makeList(VQ140AddrFrame, 1080, 1770, 375, 450);
    AddressButtons.restoreDefaults =
        makeButton(VQ140AddrFrame, QStringLiteral("Restore Defaults"), 240, 2350, 1575, 300);
    AddressButtons.restoreDefaults->setToolTip(restoreBoardTip);
    AddressButtons.ok = makeButton(VQ140AddrFrame, QStringLiteral("OK"), 240, 2760, 735, 375);
    AddressButtons.cancel = makeButton(VQ140AddrFrame, QStringLiteral("Cancel"), 1080, 2760, 735, 375);

    VQ140AddrFrame->setObjectName(QStringLiteral("addressFrame"));
    VQ140Label->setObjectName(QStringLiteral("addressFrameTitle"));
    AddressHeading->setObjectName(QStringLiteral("addressHeading"));
    VQ140Addr->setObjectName(QStringLiteral("addressList"));
    ParityHeading->setObjectName(QStringLiteral("parityHeading"));
    ParityList->setObjectName(QStringLiteral("parityList"));
    DataBitsHeading->setObjectName(QStringLiteral("dataBitsHeading"));
    DataLen->setObjectName(QStringLiteral("dataBitsList"));
    StopBitsHeading->setObjectName(QStringLiteral("stopBitsHeading"));
    StopBits->setObjectName(QStringLiteral("stopBitsList"));
    AddressButtons.restoreDefaults->setObjectName(QStringLiteral("addressDefaultsButton"));
    AddressButtons.ok->setObjectName(QStringLiteral("addressOkButton"));
    AddressButtons.cancel->setObjectName(QStringLiteral("addressCancelButton"));
}

void Dialog::buildXferFrame()
{
    // Each tip goes on both the value box and its heading, so hovering over either shows the same
    // text.
    const QString rcvTip = QStringLiteral(" Maximum Bytes allowed in Receive Buffer.");
    const QString xmtTip = QStringLiteral(" Maximum Bytes allowed in Transmit Buffer.");
    const QString delayTip = QStringLiteral(" Set (mSec) interval between transmitted characters.");

    // Taller than the others by one row, for the history choice at its foot.
    XferFrame = makeFrame(this, 2115, 3235 + 420);
    BuffIn = makeValueBox(XferFrame, rcvTip, 240, 210, 735, 255);
    RcvBufferLabel = makeLabel(XferFrame, QStringLiteral("RCV Buffer"), 1050, 250, 855, 315);
    RcvBufferLabel->setToolTip(rcvTip);
    // A step of 512 and a page of 1024 fit the 512 grid that snapBufferBar holds the buffer bars
    // to. The start of 1024 here and 512 for the transmit bar are the sizes Restore Defaults
    // writes.
    ScrollRcv = makeBar(XferFrame, ReceiveBufferRange.minimum, ReceiveBufferRange.maximum, 512, 1024, 1024, 240, 440, 735, 140);
    useSlimBarStyle(ScrollRcv);

    BuffOut = makeValueBox(XferFrame, xmtTip, 240, 710, 735, 255);
    XmtBufferLabel = makeLabel(XferFrame, QStringLiteral("XMT Buffer"), 1050, 730, 855, 300);
    XmtBufferLabel->setToolTip(xmtTip);
    ScrollXmt = makeBar(XferFrame, TransmitBufferRange.minimum, TransmitBufferRange.maximum, 512, 1024, 512, 240, 930, 735, 140);
    useSlimBarStyle(ScrollXmt);

    XMTdelay = makeValueBox(XferFrame, delayTip, 240, 1230, 405, 255);
    XmtDelayLabel = makeLabel(XferFrame, QStringLiteral("Delay each XMT character (mSec)"), 720, 1200, 1260, 435);
    XmtDelayLabel->setWordWrap(true);
    XmtDelayLabel->setToolTip(delayTip);
    // Step and page are both 1, so each click moves the delay by one mSec. The start of -1 is the
    // value ScrollDelay_Scroll shows as OFF; it is clamped up if CharacterDelayRange.minimum is
    // higher.
    ScrollDelay = makeBar(XferFrame, CharacterDelayRange.minimum, CharacterDelayRange.maximum, 1, 1, -1, 240, 1450, 405, 140);

    RcvNull = new GreyableCheckBox(QStringLiteral("Receive Null Bytes"), XferFrame);
    // GreyableCheckBox's constructor makes every box tristate; turning that off here leaves this
    // box with only ticked and clear.
    RcvNull->setTristate(false);
    RcvNull->setToolTip(QStringLiteral(" Allow Null bytes in Receive Buffer."));
    setTwipGeometry(RcvNull, 240, 1660, 1680, 345);

    BufferButtons.restoreDefaults = makeButton(XferFrame, QStringLiteral("Restore Defaults"), 240, 2100, 1575, 300);
    BufferButtons.restoreDefaults->setToolTip(QStringLiteral(" Restore system defaults "));
    BufferButtons.ok = makeButton(XferFrame, QStringLiteral("OK"), 240, 2520, 735, 375);
    BufferButtons.cancel = makeButton(XferFrame, QStringLiteral("Cancel"), 1080, 2520, 735, 375);

    // A plain two-state box in the extra row the taller frame adds: 3060 + 345 = 3405 twips,
    // inside the frame's 3655.
    LongHistory = new QCheckBox(QStringLiteral("Keep 1 MB of history"), XferFrame);
    LongHistory->setToolTip(QStringLiteral(" Keep up to 1 MB of text in each console window "
                                           "instead of about 8,000 characters."));
    setTwipGeometry(LongHistory, 240, 3060, 1800, 345);

    XferFrame->setObjectName(QStringLiteral("bufferFrame"));
    BuffIn->setObjectName(QStringLiteral("receiveBufferCaption"));
    RcvBufferLabel->setObjectName(QStringLiteral("receiveBufferHeading"));
    ScrollRcv->setObjectName(QStringLiteral("receiveBufferBar"));
    BuffOut->setObjectName(QStringLiteral("transmitBufferCaption"));
    XmtBufferLabel->setObjectName(QStringLiteral("transmitBufferHeading"));
    ScrollXmt->setObjectName(QStringLiteral("transmitBufferBar"));
    XMTdelay->setObjectName(QStringLiteral("delayCaption"));
    XmtDelayLabel->setObjectName(QStringLiteral("delayHeading"));
    ScrollDelay->setObjectName(QStringLiteral("delayBar"));
    RcvNull->setObjectName(QStringLiteral("receiveNullBox"));
    LongHistory->setObjectName(QStringLiteral("longHistoryBox"));
    BufferButtons.restoreDefaults->setObjectName(QStringLiteral("bufferDefaultsButton"));
    BufferButtons.ok->setObjectName(QStringLiteral("bufferOkButton"));
    BufferButtons.cancel->setObjectName(QStringLiteral("bufferCancelButton"));
}

// The dialog's pictures, drawn from their vector artwork at the size of the
// control that shows them.
void Dialog::loadPictures()
{
    const struct
    {
        QLabel *label;
        const char *file;
    } pictures[] = {{MsgImgLogo, ":/dialog/logo.svg"}, {MsgImgQuery, ":/dialog/query.svg"},
                    {MsgImgMag, ":/dialog/magnifier.svg"}};
    // Each label's current size is read here, so pictures drawn before buildMsgFrame placed the
    // labels would come out at the wrong size and then be stretched.
    for (const auto &p : pictures) {
        QSvgRenderer renderer(QString::fromLatin1(p.file));
        const qreal ratio = p.label->devicePixelRatioF();
        // The pixmap is made in device pixels and tagged with the ratio: a 32 by 32 label at ratio
        // 2 gets 64 by 64 pixels, shown at 32 by 32 and sharp on dense screens.
        QPixmap pixmap(p.label->size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, so it is cleared to transparent before the
        // artwork is drawn on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The target is in logical pixels, because a painter on a pixmap that has a device pixel
        // ratio scales its drawing by that ratio.
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(p.label->size())));
        painter.end();
        p.label->setPixmap(pixmap);
    }
}
