// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "ui/script/downloadcontroller.h"
#include "common/programrig.h"
#include "common/menus.h"
#include "core/console/consoletext.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "serial/seriallink.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/scriptbox.h"
#include "ui/windows/folder.h"
#include "ui/windows/pixels.h"
#include "common/controls.h"
#include "common/dialoganswerer.h"
#include "common/settingsedit.h"
#include "common/whenshown.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// The dialog is driven by each test itself.
struct Rig : ProgramRig
{
    Rig()
        : ProgramRig(Dialogs::LeftAlone)
    {
    }
    // Default member initialisers run after the ProgramRig base is built, so the rig's dialog is
    // fetched once and every test reaches it through r.d.
    Dialog *d = dialog();
};

// Shows the display the tables name: a frame, or a message by the menu
// command or question that shows it.
void show(Dialog *d, const QString &kind, const QString &message)
{
    // Frames ignore the message text and messages pass it on. A name that matches no row fails the
    // test: QFAIL returns from show only, so the caller goes on, but the test is already marked
    // failed.
    if (kind == QLatin1String("ComFrame"))
        d->showSettings(DialogFrame::ComPort);
    else if (kind == QLatin1String("VQ140AddrFrame"))
        d->showSettings(DialogFrame::Address);
    else if (kind == QLatin1String("XferFrame"))
        d->showSettings(DialogFrame::Buffers);
    else if (kind == QLatin1String("AutoBaud"))
        d->showMessage(DialogMessage::AutoBaud, message);
    else if (kind == QLatin1String("MenuSettingsCR"))
        d->showMessage(DialogMessage::AutoCR, message);
    else if (kind == QLatin1String("Revert"))
        d->showMessage(DialogMessage::Revert, message);
    else if (kind == QLatin1String("HelpFile"))
        d->showMessage(DialogMessage::HelpFile, message);
    else if (kind == QLatin1String("About"))
        d->showMessage(DialogMessage::About, message);
    else
        QFAIL(qPrintable(QStringLiteral("no display named ") + kind));
}

// Checked in this order, the message frame first, and the first visible one wins. Hidden frames,
// and frames of a hidden dialog, are not visible, so an empty string means nothing is shown.
QString visibleFrame(const Dialog *d)
{
    if (control<QFrame>(d, "messageFrame")->isVisible())
        return QStringLiteral("MsgFrame");
    if (control<QFrame>(d, "comPortFrame")->isVisible())
        return QStringLiteral("ComFrame");
    if (control<QFrame>(d, "addressFrame")->isVisible())
        return QStringLiteral("VQ140AddrFrame");
    if (control<QFrame>(d, "bufferFrame")->isVisible())
        return QStringLiteral("XferFrame");
    return QString();
}

// Where a part of a scroll bar lies, as its style places it for the bar's
// present value.
QRect barPart(const QScrollBar *bar, QStyle::SubControl part)
{
    // The option is filled field by field from the bar, so the rectangle follows the bar's present
    // range, steps and value; a stale field would place the slider or arrows somewhere else than
    // the bar paints them.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    // Styles read the direction from the state flags as well as from orientation, so a horizontal
    // bar needs the flag too.
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    // The slider is placed by sliderPosition, which during a drag can differ from value; both are
    // copied.
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    // A bar drawn inverted has its ends swapped, and the option must say so for the arrow and
    // slider rectangles to match.
    opt.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

// One notch of a mouse wheel over the bar's middle; up is away from the user.
void wheelNotch(QScrollBar *bar, bool up)
{
    // The pixel delta is left empty, so only the angle counts; 120 is one notch, by the usual
    // wheel unit of eighths of a degree. The event is sent straight to the bar and handled before
    // sendEvent returns.
    const QPointF at = QRectF(bar->rect()).center();
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
}

// The columns of a horizontal bar that its thumb is drawn on at the bar's
// present value, as the user sees them: those that change when the thumb is
// moved far away, in the run around the thumb's middle. Found from the
// rendering, not from the style's geometry, so a thumb that answers to less
// than it shows is caught. The bar's value is left as it was.
QList<int> drawnThumbColumns(QScrollBar *bar)
{
    const int value = bar->value();
    // The comparison image is taken at the end farther from the thumb, so the two renderings of
    // the thumb cannot overlap. For instance a receive bar at 1024, whose ends are 0 and 8192, has
    // its middle at 4096 and is moved to 8192.
    const int middle = (bar->minimum() + bar->maximum()) / 2;
    const QRect thumb = barPart(bar, QStyle::SC_ScrollBarSlider);
    const QImage here = bar->grab().toImage();
    bar->setValue(value < middle ? bar->maximum() : bar->minimum());
    const QImage away = bar->grab().toImage();
    // Putting the value back before returning leaves the bar as the caller set it; the caller then
    // presses on the thumb at that value.
    bar->setValue(value);
    // Columns are logical pixels and the images are in device pixels. At a ratio of 2, column 10
    // is sampled at int(10.5 * 2) = 21, the middle of its two device pixels.
    const qreal ratio = here.devicePixelRatio();
    const int row = int((bar->height() / 2 + 0.5) * ratio);
    const auto differs = [&](int x) {
        const int at = int((x + 0.5) * ratio);
        return here.pixel(at, row) != away.pixel(at, row);
    };
    // The search starts at the middle the style gives the slider. If that column does not change
    // when the thumb leaves, no thumb is found and the list stays empty, which the caller reports.
    int left = thumb.center().x();
    int right = left;
    if (!differs(left))
        return {};
    // The run grows outwards one column at a time while the neighbour also changes, and stops at
    // the bar's first and last column.
    while (left > 0 && differs(left - 1))
        --left;
    while (right < bar->width() - 1 && differs(right + 1))
        ++right;
    QList<int> columns;
    for (int x = left; x <= right; ++x)
        columns << x;
    return columns;
}

} // namespace

// Each private slot runs as one test function; a slot ending in _data fills the rows that the slot
// of the same name runs once each.
class TestDialog : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void dismissShowsNothingAndCancelsFrame();
    void helpNoticeIsReplaced();
    void frameCancelPutsBackOpeningValues_data();
    void frameCancelPutsBackOpeningValues();
    void okClosesPortAndRefreshes();
    void puttingBackSelectsTheCurrentItemAgain_data();
    void puttingBackSelectsTheCurrentItemAgain();
    void bufferBars_data();
    void bufferBars();
    void bufferBarsFitTheirPlaces();
    void bufferBarGestures_data();
    void bufferBarGestures();
    void bufferBarThumbTakenWhereDrawn_data();
    void bufferBarThumbTakenWhereDrawn();
    void longHistoryIsKeptAndRemembered();
    void cancelLeavesConsoleCaptions_data();
    void cancelLeavesConsoleCaptions();
    void delayBarTips();
    void captionsBroughtInLine_data();
    void captionsBroughtInLine();
    void autoBaudSendsTwoCarriageReturns();
    void ctsQuestionReopensWithHandshake();
    void dtrQuestionCancelClearsBox();
    void autoCrSwitch();
    void menuStates_data();
    void menuStates();
    void refusesToClose();
};

// Each row names a display, the frame it must show, the message tag, the buttons' left edges in
// the units twLeft gives, the picture shown, the text's alignment, and whether the dialog is
// application modal.
void TestDialog::kinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("okLeft");     // -1: hidden
    QTest::addColumn<int>("cancelLeft"); // -1: hidden
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("modal");
    // Alignment flags are stored as int so that the data column and the value read from the label
    // compare as the same type.
    const int left = int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("AutoBaud") << "AutoBaud" << "MsgFrame" << "AutoBaud" << 240 << 1080 << "" << left << true;
    QTest::newRow("MenuSettingsCR") << "MenuSettingsCR" << "MsgFrame" << "AutoCR" << 660 << -1 << "" << left << true;
    QTest::newRow("Revert") << "Revert" << "MsgFrame" << "Revert" << 240 << 1080 << "query"
                            << int(Qt::AlignRight | Qt::AlignTop) << true;
    // The help notice is the only row that is not modal and has neither button.
    QTest::newRow("HelpFile") << "HelpFile" << "MsgFrame" << "HelpFile" << -1 << -1 << "magnifier" << left << false;
    QTest::newRow("About") << "About" << "MsgFrame" << "About" << 660 << -1 << "logo"
                           << int(Qt::AlignHCenter | Qt::AlignTop) << true;
    QTest::newRow("ComFrame") << "ComFrame" << "ComFrame" << "" << -1 << -1 << "" << left << true;
    QTest::newRow("VQ140AddrFrame") << "VQ140AddrFrame" << "VQ140AddrFrame" << "" << -1 << -1 << "" << left << true;
    QTest::newRow("XferFrame") << "XferFrame" << "XferFrame" << "" << -1 << -1 << "" << left << true;
}

// The row's tag and alignment are not fetched here; QTEST compares them straight against their
// data columns further down.
void TestDialog::kinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, frame);
    QFETCH(int, okLeft);
    QFETCH(int, cancelLeft);
    QFETCH(QString, picture);
    QFETCH(bool, modal);
    Rig r;
    Dialog *d = r.d;
    QString seenFrame, seenTag, seenPicture;
    // The -2 starting values differ from -1, which means hidden, so a row whose inspection never
    // ran cannot pass by chance.
    int seenOk = -2, seenCancel = -2, seenAlign = 0;
    bool seenModal = false;
    QSize seenSize, frameSize;
    // Everything is read into locals while the dialog shows, since for modal kinds it is closed
    // again by the time show returns.
    auto inspect = [&] {
        seenSize = d->size();
        // Of the four frames, the size of a visible one is kept; if several were visible, the last
        // one in this order would win.
        for (const char *name : {"messageFrame", "comPortFrame", "addressFrame", "bufferFrame"})
            if (const QFrame *f = control<QFrame>(d, name); f->isVisible())
                frameSize = f->size();
        seenFrame = visibleFrame(d);
        seenTag = messageTagName(d->messageTag());
        const QPushButton *ok = control<QPushButton>(d, "messageOkButton");
        const QPushButton *cancel = control<QPushButton>(d, "messageCancelButton");
        seenOk = ok->isVisible() ? qRound(twLeft(ok)) : -1;
        seenCancel = cancel->isVisible() ? qRound(twLeft(cancel)) : -1;
        // Only one picture is expected at a time; the first visible one in this order is reported.
        seenPicture = control<QLabel>(d, "logoPicture")->isVisible()        ? "logo"
                      : control<QLabel>(d, "queryPicture")->isVisible()     ? "query"
                      : control<QLabel>(d, "magnifierPicture")->isVisible() ? "magnifier"
                                                                            : "";
        seenAlign = int(control<QLabel>(d, "messageText")->alignment());
        seenModal = d->windowModality() == Qt::ApplicationModal;
    };
    // A modal display returns from show only once it is left, so the answer must be armed first
    // with whenShown; the frame's own Cancel or the message's OK closes it.
    if (modal) {
        whenShown(d, [&] {
            inspect();
            // Leave by the frame's own button.
            if (frame == QLatin1String("MsgFrame"))
                control<QPushButton>(d, "messageOkButton")->click();
            else if (frame == QLatin1String("ComFrame"))
                control<QPushButton>(d, "comPortCancelButton")->click();
            else if (frame == QLatin1String("VQ140AddrFrame"))
                control<QPushButton>(d, "addressCancelButton")->click();
            else
                control<QPushButton>(d, "bufferCancelButton")->click();
        });
        show(d, kind, QStringLiteral("Message\r\nline two"));
        QVERIFY(!d->isVisible());
    } else {
        // The help notice does not wait, so it is still up after show and is inspected at once.
        show(d, kind, QStringLiteral("Message\r\nline two"));
        QVERIFY(d->isVisible());
        inspect();
    }
    QCOMPARE(seenFrame, frame);
    // The tag is compared for frames too, where the row expects an empty tag name.
    QTEST(seenTag, "tag");
    // Buttons, picture, alignment and text belong to the message frame only; the settings frames
    // are not checked for them.
    if (frame == QLatin1String("MsgFrame")) {
        QCOMPARE(seenOk, okLeft);
        QCOMPARE(seenCancel, cancelLeft);
        QCOMPARE(seenPicture, picture);
        QTEST(seenAlign, "alignment");
        QCOMPARE(d->messageText(), QStringLiteral("Message\r\nline two"));
    }
    QCOMPARE(seenModal, modal);
    // The dialog takes the size of the frame it shows.
    QCOMPARE(seenSize, frameSize);
    // The Revert question shows its text right-aligned while it is up; once it closes, the label
    // is back to left and top.
    if (kind == QLatin1String("Revert"))
        QCOMPARE(control<QLabel>(d, "messageText")->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

// Dismissing a dialog that was never shown leaves it hidden and raises no error.
void TestDialog::dismissShowsNothingAndCancelsFrame()
{
    Rig r;
    r.d->dismiss();
    QVERIFY(!r.d->isVisible());

    // Dismissing while the com frame is open cancels it: its values go back.
    whenShown(r.d, [&] {
        // The baud choice is changed while the frame is open; dismissing must bring back the
        // opening value 5, as Cancel would.
        changeSettings(r.cs(), [](ComSettingsValues &v) { v.baudIndex = 0; });
        r.d->dismiss();
    });
    r.d->showSettings(DialogFrame::ComPort);
    QVERIFY(!r.d->isVisible());
    QCOMPARE(r.cs().values().baudIndex, 5);
    // The Board menu is disabled while the com frame is open and must be enabled again after a
    // dismiss.
    QVERIFY(r.main->menus().MenuBoard->menuAction()->isEnabled());
}

// A second help notice replaces the first one in the same dialog, which stays open and carries the
// second text.
void TestDialog::helpNoticeIsReplaced()
{
    Rig r;
    r.d->showMessage(DialogMessage::HelpFile, QStringLiteral("first"));
    QVERIFY(r.d->isVisible());
    r.d->showMessage(DialogMessage::HelpFile, QStringLiteral("second"));
    QVERIFY(r.d->isVisible());
    QCOMPARE(r.d->messageText(), QStringLiteral("second"));
    QCOMPARE(r.d->messageTag(), MessageTag::HelpFile);

    // A settings frame afterwards shows the frame, not the old notice.
    QString seen;
    whenShown(r.d, [&] {
        seen = visibleFrame(r.d);
        control<QPushButton>(r.d, "comPortCancelButton")->click();
    });
    // The menu command brings up the com frame over the standing notice; the check inside
    // whenShown sees which frame shows.
    chooseMenuItem(r.main->menus().MenuSettingsCom);
    QCOMPARE(seen, QStringLiteral("ComFrame"));
    QVERIFY(!control<QFrame>(r.d, "messageFrame")->isVisible());
}

void TestDialog::frameCancelPutsBackOpeningValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("com frame") << "ComFrame";
    QTest::newRow("address frame") << "VQ140AddrFrame";
    QTest::newRow("buffer frame") << "XferFrame";
}

void TestDialog::frameCancelPutsBackOpeningValues()
{
    QFETCH(QString, kind);
    Rig r;
    ComSettings &cs = r.cs();
    // Opening values that differ from every default, one list without a selection.
    changeSettings(cs, [](ComSettingsValues &v) {
        v.comIndex = 2;
        v.baudIndex = -1;
        v.ctsValue = 2;
        v.dtrValue = 1;
        v.parityIndex = 1;
        v.dataIndex = -1;
        v.stopIndex = 1;
        v.addrIndex = 5;
        v.buffIn = QStringLiteral("2048");
        v.buffOut = QStringLiteral("OFF");
        v.xmtDelay = QStringLiteral(" 7");
        v.rcvNull = 1;
    });
    // The delay is compared trimmed, so only its number counts and not a leading blank.
    auto snapshot = [&] {
        const ComSettingsValues v = cs.values();
        return QStringList{QString::number(v.comIndex),    QString::number(v.baudIndex),
                           QString::number(v.ctsValue),    QString::number(v.dtrValue),
                           QString::number(v.parityIndex), QString::number(v.dataIndex),
                           QString::number(v.stopIndex),   QString::number(v.addrIndex),
                           v.buffIn,                       v.buffOut,
                           v.xmtDelay.trimmed(),           QString::number(v.rcvNull)};
    };
    const QStringList before = snapshot();
    // Restore Defaults is clicked and checked to have taken effect before Cancel, so Cancel has to
    // undo a change made inside the frame.
    whenShown(r.d, [&] {
        if (kind == QLatin1String("ComFrame")) {
            control<QPushButton>(r.d, "comPortDefaultsButton")->click();
            QCOMPARE(cs.values().baudIndex, 5);
            control<QPushButton>(r.d, "comPortCancelButton")->click();
        } else if (kind == QLatin1String("VQ140AddrFrame")) {
            control<QPushButton>(r.d, "addressDefaultsButton")->click();
            QCOMPARE(cs.values().addrIndex, 0);
            control<QPushButton>(r.d, "addressCancelButton")->click();
        } else {
            control<QPushButton>(r.d, "bufferDefaultsButton")->click();
            QCOMPARE(cs.values().buffIn, QStringLiteral("1024"));
            control<QPushButton>(r.d, "bufferCancelButton")->click();
        }
    });
    // Frames ignore the message argument, so an empty one is passed.
    show(r.d, kind, QString());
    QCOMPARE(snapshot(), before);
    QVERIFY(r.main->menus().MenuBoard->menuAction()->isEnabled());
    QVERIFY(!r.d->isVisible());
}

void TestDialog::puttingBackSelectsTheCurrentItemAgain_data()
{
    QTest::addColumn<QString>("frame");  // the Settings menu's item
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("button");
    // Each row unselects the current item of one list, then leaves by Cancel or puts the defaults
    // back, on the com frame or the address frame.
    QTest::newRow("com port, Cancel") << "com" << "baudList" << "comPortCancelButton";
    QTest::newRow("com port, Restore Defaults") << "com" << "comPortList" << "comPortDefaultsButton";
    QTest::newRow("address, Cancel") << "address" << "stopBitsList" << "addressCancelButton";
    QTest::newRow("address, Restore Defaults") << "address" << "parityList" << "addressDefaultsButton";
}

// Ctrl+click unselects a list's current item; putting the values back shows
// it selected again, unchanged or not.
void TestDialog::puttingBackSelectsTheCurrentItemAgain()
{
    QFETCH(QString, frame);
    QFETCH(QString, list);
    QFETCH(QString, button);
    Rig r;
    QListWidget *box = control<QListWidget>(r.d, qPrintable(list));
    bool unselected = false;
    whenShown(r.d, [&] {
        // The current item is scrolled into view first, so its rectangle is on screen and the
        // Ctrl+click lands on it.
        QListWidgetItem *item = box->currentItem();
        box->scrollToItem(item);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier, box->visualItemRect(item).center());
        unselected = !item->isSelected();
        control<QPushButton>(r.d, qPrintable(button))->click();
        // Cancel closes the frame; Restore Defaults does not, so OK is clicked after it to let
        // whenShown's caller return.
        if (r.d->isVisible()) // Restore Defaults leaves the frame open
            control<QPushButton>(r.d, frame == QLatin1String("com") ? "comPortOkButton" : "addressOkButton")->click();
    });
    QVERIFY(chooseMenuItem(frame == QLatin1String("com") ? r.main->menus().MenuSettingsCom
                                                         : r.main->menus().MenuSettings140));
    // Waits for the dialog to hide, since the frame can close after the click has returned.
    QTRY_VERIFY(!r.d->isVisible());
    QVERIFY(unselected);
    // The same item stays current while unselected; putting the values back must select it again
    // even where its value did not change.
    QVERIFY(box->currentItem()->isSelected());
}

void TestDialog::okClosesPortAndRefreshes()
{
    Rig r;
    Console *console = r.main->console();
    // Writing an empty line opens the port without sending text, so OK can then be seen to close
    // it.
    console->WriteComPort(QString());
    QVERIFY(console->isPortOpen());
    whenShown(r.d, [&] {
        // While the com frame is open the Board menu is disabled; OK enables it again.
        QVERIFY(!r.main->menus().MenuBoard->menuAction()->isEnabled());
        // Baud index 3 is chosen, and the status line after OK shows 2400 in place of the rate it
        // showed before.
        changeSettings(r.cs(), [](ComSettingsValues &v) { v.baudIndex = 3; });
        control<QPushButton>(r.d, "comPortOkButton")->click();
    });
    chooseMenuItem(r.main->menus().MenuSettingsCom);
    QVERIFY(!console->isPortOpen());
    QCOMPARE(console->session().portState(), PortSession::PortState::Closed);
    QCOMPARE(control<QLabel>(console, "statusLine")->text(), QStringLiteral("  - Com1@2400,N,8,1 "));
    QVERIFY(r.main->menus().MenuBoard->menuAction()->isEnabled());
}

void TestDialog::bufferBars_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("settled");
    // The buffer bars move in steps of 512 and snap down, not to the nearest: 1000 settles on 512,
    // and 300, below one step, settles on 0, shown as OFF. The transmit bar ends at 4096. The
    // delay bar shows OFF at -1, and its numbers with a leading blank.
    QTest::newRow("receive at the left end") << "rcv" << 0 << "OFF" << 0;
    QTest::newRow("receive one step") << "rcv" << 512 << "512" << 512;
    QTest::newRow("receive snaps down") << "rcv" << 1000 << "512" << 512;
    QTest::newRow("receive below one step") << "rcv" << 300 << "OFF" << 0;
    QTest::newRow("receive at the right end") << "rcv" << 8192 << "8192" << 8192;
    QTest::newRow("transmit stops at 4096") << "xmt" << 9000 << "4096" << 4096;
    QTest::newRow("delay at the left end") << "delay" << -1 << "OFF" << -1;
    QTest::newRow("delay one step") << "delay" << 0 << " 0" << 0;
    QTest::newRow("delay at the right end") << "delay" << 25 << " 25" << 25;
}

void TestDialog::bufferBars()
{
    QFETCH(QString, bar);
    QFETCH(int, value);
    Rig r;
    QScrollBar *scroll = control<QScrollBar>(r.d, bar == "rcv"   ? "receiveBufferBar"
                                                  : bar == "xmt" ? "transmitBufferBar"
                                                                 : "delayBar");
    QLabel *caption = control<QLabel>(r.d, bar == "rcv"   ? "receiveBufferCaption"
                                           : bar == "xmt" ? "transmitBufferCaption"
                                                          : "delayCaption");
    // The value set first differs from the one under test, so the second setValue is a change: 0
    // on a buffer bar is preceded by 1, -1 on the delay bar by 0.
    scroll->setValue(value == 0 && bar != "delay" ? 1 : value == -1 ? 0 : value); // make sure the value changes
    scroll->setValue(value);
    QTEST(caption->text(), "caption");
    // The bar's own value snaps as well, so 1000 on the receive bar reads back as 512.
    QTEST(scroll->value(), "settled");
}

void TestDialog::bufferBarsFitTheirPlaces()
{
    Rig r;
    // The two buffer bars share left edge, width and height and differ only in their top.
    const struct
    {
        QScrollBar *bar;
        double top;
    } bars[] = {{control<QScrollBar>(r.d, "receiveBufferBar"), 440},
                {control<QScrollBar>(r.d, "transmitBufferBar"), 930}};
    for (const auto &b : bars) {
        // Where the frame's layout puts them, at their size ...
        QCOMPARE(b.bar->geometry(), QRect(px(240), px(b.top), px(735), px(140)));
        // ... with a thumb that leaves most of the track to travel in.
        const QRect groove = barPart(b.bar, QStyle::SC_ScrollBarGroove);
        const QRect thumb = barPart(b.bar, QStyle::SC_ScrollBarSlider);
        // A thumb at most a third of the track leaves two thirds of the track to travel in.
        QVERIFY2(thumb.width() * 3 <= groove.width(),
                 qPrintable(QStringLiteral("thumb %1 px in a track of %2 px").arg(thumb.width()).arg(groove.width())));
        // The thumb must lie wholly inside the groove, not over the arrows.
        QVERIFY(groove.contains(thumb));
    }
}

void TestDialog::bufferBarGestures_data()
{
    QTest::addColumn<QString>("bar");
    // Each row starts the bar at a step, applies one gesture, and expects a value or, for drags,
    // -1 to be worked out from the pixels moved.
    QTest::addColumn<QString>("gesture"); // drag (by pixels), track, arrow, wheel (+1 right/up, -1 left/down)
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("expected"); // -1: the step nearest where the pointer left the thumb
    QTest::newRow("receive: drag right") << "rcv" << "drag" << 1024 << 8 << -1;
    QTest::newRow("receive: drag left") << "rcv" << "drag" << 6144 << -5 << -1;
    QTest::newRow("receive: drag a pixel") << "rcv" << "drag" << 2048 << 1 << -1;
    QTest::newRow("receive: press and release in place") << "rcv" << "drag" << 2048 << 0 << 2048;
    QTest::newRow("receive: drag to the right end") << "rcv" << "drag" << 1024 << 60 << 8192;
    QTest::newRow("receive: drag past the left end") << "rcv" << "drag" << 3072 << -60 << 0;
    QTest::newRow("transmit: drag right") << "xmt" << "drag" << 512 << 6 << -1;
    QTest::newRow("transmit: drag left") << "xmt" << "drag" << 3584 << -9 << -1;
    QTest::newRow("transmit: drag to the right end") << "xmt" << "drag" << 512 << 60 << 4096;
    // Clicking beside the thumb moves a page of 1024: receive 1024 goes to 2048, and transmit 1024
    // goes left to 0.
    QTest::newRow("receive: track right of the thumb") << "rcv" << "track" << 1024 << 1 << 2048;
    QTest::newRow("receive: track left of the thumb") << "rcv" << "track" << 6144 << -1 << 5120;
    QTest::newRow("transmit: track right of the thumb") << "xmt" << "track" << 512 << 1 << 1536;
    QTest::newRow("transmit: track left of the thumb") << "xmt" << "track" << 1024 << -1 << 0;
    // An arrow moves one step of 512 and stops at the end: receive 8192 stays at 8192.
    QTest::newRow("receive: right arrow") << "rcv" << "arrow" << 1024 << 1 << 1536;
    QTest::newRow("receive: left arrow") << "rcv" << "arrow" << 1024 << -1 << 512;
    QTest::newRow("receive: right arrow at the end") << "rcv" << "arrow" << 8192 << 1 << 8192;
    QTest::newRow("transmit: left arrow") << "xmt" << "arrow" << 4096 << -1 << 3584;
    QTest::newRow("transmit: left arrow to OFF") << "xmt" << "arrow" << 512 << -1 << 0;
    // A notch moves three lines at most a page; up goes to the left.
    QTest::newRow("receive: wheel up") << "rcv" << "wheel" << 4096 << 1 << 3072;
    // Three lines are 1536, more than the page of 1024, so a notch moves 1024; transmit 512 up
    // stops at 0 and 3584 down at 4096.
    QTest::newRow("receive: wheel down") << "rcv" << "wheel" << 1024 << -1 << 2048;
    QTest::newRow("transmit: wheel up") << "xmt" << "wheel" << 512 << 1 << 0;
    QTest::newRow("transmit: wheel down") << "xmt" << "wheel" << 3584 << -1 << 4096;
}

// Every gesture on a buffer bar lands on a whole step of 512, and the caption
// says the same; nothing drops to the minimum on its own.
void TestDialog::bufferBarGestures()
{
    QFETCH(QString, bar);
    QFETCH(QString, gesture);
    QFETCH(int, start);
    QFETCH(int, amount);
    QFETCH(int, expected);
    Rig r;
    QScrollBar *scroll = control<QScrollBar>(r.d, bar == "rcv" ? "receiveBufferBar" : "transmitBufferBar");
    QLabel *caption = control<QLabel>(r.d, bar == "rcv" ? "receiveBufferCaption" : "transmitBufferCaption");
    // Starting values that no gesture can give, so a gesture that never ran shows up in the
    // checks.
    int value = -2, aimed = 0, pixelWorth = 0;
    QString shown;
    // A failed check inside leaves the gesture; the frame is closed all the same.
    const auto gestureOn = [&] {
        scroll->setValue(start);
        QCOMPARE(scroll->value(), start);
        const QRect thumb = barPart(scroll, QStyle::SC_ScrollBarSlider);
        const QRect groove = barPart(scroll, QStyle::SC_ScrollBarGroove);
        if (gesture == "drag") {
            // The value under the pointer, as far as the thumb can travel.
            const int travel = groove.width() - thumb.width();
            QVERIFY2(travel > 0, "the thumb fills the track");
            // The drag's aim is the start plus the pixels moved times the value one pixel of
            // travel is worth. With a travel of 512 pixels on 0 to 8192, for instance, a pixel is
            // worth 16, and 8 pixels aim at 128 past the start.
            const double exact = start + double(amount) * (scroll->maximum() - scroll->minimum()) / travel;
            aimed = qBound(scroll->minimum(), qRound(exact), scroll->maximum());
            // Integer division, used only to widen the tolerance below.
            pixelWorth = (scroll->maximum() - scroll->minimum()) / travel;
            QPoint at = thumb.center();
            QTest::mousePress(scroll, Qt::LeftButton, Qt::NoModifier, at);
            const int direction = amount < 0 ? -1 : 1;
            // The pointer moves one pixel per event, as a hand would, so the bar sees every
            // position on the way.
            for (int moved = 0; moved != amount; moved += direction) {
                at.rx() += direction;
                QTest::mouseMove(scroll, at);
            }
            // With no pixels to move, one move in place still makes the bar take a drag with no
            // travel.
            if (amount == 0)
                QTest::mouseMove(scroll, at);
            QTest::mouseRelease(scroll, Qt::LeftButton, Qt::NoModifier, at);
        } else if (gesture == "track") {
            // The click falls halfway between the thumb and the end of the groove, one pixel
            // further on the right side, away from both the thumb and the arrow.
            const int x = amount > 0 ? (thumb.right() + groove.right()) / 2 + 1 : (groove.left() + thumb.left()) / 2;
            QTest::mouseClick(scroll, Qt::LeftButton, Qt::NoModifier, QPoint(x, groove.center().y()));
        } else if (gesture == "arrow") {
            const QRect arrow =
                barPart(scroll, amount > 0 ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
            QTest::mouseClick(scroll, Qt::LeftButton, Qt::NoModifier, arrow.center());
        } else {
            wheelNotch(scroll, amount > 0);
        }
    };
    whenShown(r.d, [&] {
        gestureOn();
        value = scroll->value();
        shown = caption->text();
        QTest::mouseClick(control<QPushButton>(r.d, "bufferOkButton"), Qt::LeftButton);
    });
    chooseMenuItem(r.main->menus().MenuSettingsXfer);
    QVERIFY(!r.d->isVisible());
    // After a failure inside the gesture, value is still -2 and the checks below would only add
    // noise.
    if (QTest::currentTestFailed())
        return;

    // Every gesture must end on a whole step of 512.
    QCOMPARE(value % 512, 0);
    if (expected >= 0) {
        QCOMPARE(value, expected);
    } else {
        // The nearest step, give or take the half pixel the thumb was placed to.
        QVERIFY2(qAbs(value - aimed) <= 256 + pixelWorth / 2 + 1,
                 qPrintable(QStringLiteral("aimed at %1, landed on %2").arg(aimed).arg(value)));
        // A drag never ends on the side opposite to its direction.
        QVERIFY(amount > 0 ? value >= start : value <= start);
    }
    QCOMPARE(shown, value == 0 ? QStringLiteral("OFF") : QString::number(value));
    // OK keeps what the gesture chose.
    QCOMPARE(bar == "rcv" ? r.cs().values().buffIn : r.cs().values().buffOut, shown);
}

// Starts are steps away from both ends, so the thumb can move either way from each.
void TestDialog::bufferBarThumbTakenWhereDrawn_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("start");
    QTest::newRow("receive at 1024") << "rcv" << 1024;
    QTest::newRow("receive at 2048") << "rcv" << 2048;
    QTest::newRow("receive at 6144") << "rcv" << 6144;
    QTest::newRow("transmit at 512") << "xmt" << 512;
    QTest::newRow("transmit at 3584") << "xmt" << 3584;
}

// A press anywhere on the thumb as it is drawn, its edges included, takes the
// thumb: held still it keeps the value, and dragged a pixel at a time it
// moves in whole steps with the pointer, never against it. The events go in
// through the dialog's window, as the window system delivers them.
void TestDialog::bufferBarThumbTakenWhereDrawn()
{
    QFETCH(QString, bar);
    QFETCH(int, start);
    Rig r;
    QScrollBar *scroll = control<QScrollBar>(r.d, bar == "rcv" ? "receiveBufferBar" : "transmitBufferBar");
    QLabel *caption = control<QLabel>(r.d, bar == "rcv" ? "receiveBufferCaption" : "transmitBufferCaption");
    // Each press is followed by this many moves of one pixel in the chosen direction.
    const int pixels = 3;
    QList<int> columns;
    QStringList faults;
    whenShown(r.d, [&] {
        QWindow *window = r.d->windowHandle();
        scroll->setValue(start);
        // The thumb is found from the rendering at the start value, before any press; every column
        // of it is then pressed.
        columns = drawnThumbColumns(scroll);
        const QRect groove = barPart(scroll, QStyle::SC_ScrollBarGroove);
        const int travel = groove.width() - barPart(scroll, QStyle::SC_ScrollBarSlider).width();
        // The value of one pixel of travel, kept as a double so small aims are not lost to
        // rounding.
        const double worth = double(scroll->maximum() - scroll->minimum()) / travel;
        const int y = scroll->height() / 2;
        for (const int x : std::as_const(columns)) {
            // Direction 0 presses and releases in place; 1 and -1 drag right and left from the
            // same column.
            for (const int direction : {0, 1, -1}) {
                // Each try starts from the same value, so an earlier try cannot shift the thumb
                // under the next press.
                scroll->setValue(start);
                // Events go in through the dialog's window, so points are mapped from the bar into
                // the dialog's coordinates.
                QPoint at = scroll->mapTo(r.d, QPoint(x, y));
                const QString where = QStringLiteral("pressed at %1 of %2..%3, moving %4: ")
                                          .arg(x).arg(columns.first()).arg(columns.last()).arg(direction);
                // The pointer arrives before it presses, as a real pointer does, so the press
                // finds it hovering.
                QTest::mouseMove(window, at);
                QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
                if (scroll->value() != start)
                    faults << where + QStringLiteral("the press alone went to %1").arg(scroll->value());
                int last = start;
                for (int moved = 0; direction != 0 && moved < pixels; ++moved) {
                    at.rx() += direction;
                    QTest::mouseMove(window, at);
                    const int now = scroll->value();
                    // A value in between that is off the steps, or that moved against the pointer,
                    // is a fault.
                    if (now % 512 != 0 || (now - last) * direction < 0)
                        faults << where + QStringLiteral("went from %1 to %2").arg(last).arg(now);
                    last = now;
                }
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
                const int value = scroll->value();
                // The aim is the start plus three pixels' worth in the direction moved, kept
                // within the bar's range; for direction 0 it is the start itself.
                const int aimed = qBound(scroll->minimum(), qRound(start + direction * pixels * worth),
                                         scroll->maximum());
                if (qAbs(value - aimed) > 256 + worth / 2 + 1)
                    faults << where + QStringLiteral("aimed at %1, landed on %2").arg(aimed).arg(value);
                if (caption->text() != (value == 0 ? QStringLiteral("OFF") : QString::number(value)))
                    faults << where + QStringLiteral("caption %1 for %2").arg(caption->text()).arg(value);
                // Leave the pointer off the bar, so no press finds it hovered.
                QTest::mouseMove(window, scroll->mapTo(r.d, QPoint(scroll->width() / 2, -20)));
            }
        }
        // Cancel closes the frame, so the many trial values do not stay in the settings.
        QTest::mouseClick(control<QPushButton>(r.d, "bufferCancelButton"), Qt::LeftButton);
    });
    chooseMenuItem(r.main->menus().MenuSettingsXfer);
    QVERIFY(!r.d->isVisible());
    // Fewer than three columns means the rendering showed no thumb where the style put it.
    QVERIFY2(columns.size() >= 3, "no thumb found in the bar's rendering");
    // All faults are gathered and reported together, so one run shows every column and direction
    // that went wrong.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The buffer frame's history choice: Cancel forgets it, OK keeps it (and
// the windows then keep far more than 8,000 characters), a new start
// remembers it, Restore Defaults takes it back.
void TestDialog::longHistoryIsKeptAndRemembered()
{
    // Arms the answer, then opens the buffer frame from the Settings menu; clickBox toggles the
    // history box before the chosen button.
    const auto choose = [](Rig &r, const char *button, bool clickBox) {
        whenShown(r.d, [&] {
            if (clickBox)
                QTest::mouseClick(control<QCheckBox>(r.d, "longHistoryBox"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>(r.d, button), Qt::LeftButton);
        });
        chooseMenuItem(r.main->menus().MenuSettingsXfer);
    };
    {
        Rig r;
        QVERIFY(!r.console()->longHistory());
        choose(r, "bufferCancelButton", true);
        QVERIFY(!r.console()->longHistory());
        choose(r, "bufferOkButton", true);
        QVERIFY(r.console()->longHistory());
        r.console()->WriteComPort(QString());
        // 30000 characters and a carriage return; with the long history all of them stay in the
        // receive window, the return shown as <13>.
        QVERIFY(r.pty->write(QByteArray(30000, 'x') + "\r"));
        QTRY_COMPARE(r.console()->receiveText(), QString(30000, QLatin1Char('x')) + QStringLiteral("<13>\r\n"));
    }
    {
        // A second rig starts the program afresh and must find the choice made under the first
        // one.
        Rig r;
        QVERIFY(r.console()->longHistory());
        whenShown(r.d, [&] {
            QVERIFY(control<QCheckBox>(r.d, "longHistoryBox")->isChecked());
            QTest::mouseClick(control<QPushButton>(r.d, "bufferDefaultsButton"), Qt::LeftButton);
            // Restore Defaults unticks the box.
            QVERIFY(!control<QCheckBox>(r.d, "longHistoryBox")->isChecked());
            QTest::mouseClick(control<QPushButton>(r.d, "bufferOkButton"), Qt::LeftButton);
        });
        chooseMenuItem(r.main->menus().MenuSettingsXfer);
        QVERIFY(!r.console()->longHistory());
        r.console()->WriteComPort(QString());
        // With the short history only the end of the same line is kept, and the window's text
        // stays under ConsoleBoxMaxLength.
        QVERIFY(r.pty->write(QByteArray(30000, 'x') + "\r"));
        QTRY_VERIFY(r.console()->receiveText().endsWith(QLatin1String("x<13>\r\n")));
        QVERIFY(r.console()->receiveText().size() < ConsoleBoxMaxLength);
    }
}

void TestDialog::cancelLeavesConsoleCaptions_data()
{
    QTest::addColumn<QString>("before");  // how the program came to its state: start, ok, "xmt off" (by OK),
                                          // "xmt script off", "rcv script on" (after OK at OFF)
    QTest::addColumn<QString>("during");  // what was done in the frame before Cancel: nothing, defaults, bars
    // The captions' text colour is compared: opening means the colour it had before the frame was
    // opened.
    QTest::addColumn<QString>("transmit"); // the "Transmit" caption after Cancel: opening (as it was), grey, navy
    QTest::addColumn<QString>("receive");
    QTest::newRow("fresh start") << "start" << "nothing" << "opening" << "opening";
    QTest::newRow("fresh start, defaults") << "start" << "defaults" << "opening" << "opening";
    QTest::newRow("fresh start, bars moved") << "start" << "bars" << "opening" << "opening";
    QTest::newRow("after OK, defaults") << "ok" << "defaults" << "opening" << "opening";
    QTest::newRow("transmit OFF, defaults") << "xmt off" << "defaults" << "grey" << "opening";
    QTest::newRow("transmit OFF by a script") << "xmt script off" << "nothing" << "grey" << "opening";
    QTest::newRow("receive back on by a script") << "rcv script on" << "nothing" << "opening" << "navy";
}

// Cancel on the buffer frame must leave both the buffer values and the console's Transmit and
// Receive caption colours as they were when the frame opened.
void TestDialog::cancelLeavesConsoleCaptions()
{
    QFETCH(QString, before);
    QFETCH(QString, during);
    Rig r;
    Dialog *d = r.d;
    ClickLabel *send = control<ClickLabel>(r.main->console(), "transmitCaption");
    ClickLabel *recv = control<ClickLabel>(r.main->console(), "receiveCaption");
    // Opens the buffer frame from the Settings menu, runs action inside it, and checks that the
    // frame has closed.
    auto inFrame = [&](const std::function<void()> &action) {
        whenShown(d, action);
        chooseMenuItem(r.main->menus().MenuSettingsXfer);
        QVERIFY(!d->isVisible());
    };
    // A null point makes QTest click the widget's centre; the bars pass the centre of an arrow
    // instead.
    auto click = [](QWidget *w, const QPoint &at = QPoint()) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    };
    auto leftArrow = [](const QScrollBar *bar) { return barPart(bar, QStyle::SC_ScrollBarSubLine).center(); };
    QScrollBar *receiveBar = control<QScrollBar>(d, "receiveBufferBar");
    QScrollBar *transmitBar = control<QScrollBar>(d, "transmitBufferBar");

    if (before == "ok") {
        inFrame([&] { click(control<QPushButton>(d, "bufferOkButton")); });
    } else if (before == "xmt off") {
        inFrame([&] {
            // One arrow step of 512 takes transmit from 512 to OFF.
            click(transmitBar, leftArrow(transmitBar)); // 512 to OFF
            click(control<QPushButton>(d, "bufferOkButton"));
        });
        QCOMPARE(r.cs().values().buffOut, QStringLiteral("OFF"));
    } else if (before == "xmt script off") {
        changeSettings(r.cs(), [](ComSettingsValues &v) { v.buffOut = QStringLiteral("OFF"); });
    } else if (before == "rcv script on") {
        inFrame([&] {
            // Two arrow steps of 512 take receive from 1024 to OFF.
            for (int i = 0; i < 2; ++i)
                click(receiveBar, leftArrow(receiveBar)); // 1024 to OFF
            click(control<QPushButton>(d, "bufferOkButton"));
        });
        QCOMPARE(recv->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        // Receive is set back to 2048 as a script would set it, with the frame closed; the caption
        // is still grey until the frame brings it in line.
        changeSettings(r.cs(), [](ComSettingsValues &v) { v.buffIn = QStringLiteral("2048"); });
    }
    // The colours are taken after the setup, so opening means the state just before the frame
    // opened.
    const QColor sendOpening = send->palette().color(QPalette::WindowText);
    const QColor recvOpening = recv->palette().color(QPalette::WindowText);
    const QString buffIn = r.cs().values().buffIn, buffOut = r.cs().values().buffOut;

    inFrame([&] {
        if (during == "defaults") {
            click(control<QPushButton>(d, "bufferDefaultsButton"));
        } else if (during == "bars") {
            click(receiveBar, leftArrow(receiveBar));
            click(transmitBar, leftArrow(transmitBar));
        }
        click(control<QPushButton>(d, "bufferCancelButton"));
    });
    // Cancel must undo both the defaults and the bars' arrow steps.
    QCOMPARE(r.cs().values().buffIn, buffIn);
    QCOMPARE(r.cs().values().buffOut, buffOut);
    // grey is 128,128,128 and navy 0,0,128; any other kind keeps the opening colour.
    auto expected = [](const QString &kind, const QColor &opening) {
        return kind == "grey" ? QColor(128, 128, 128) : kind == "navy" ? QColor(0, 0, 128) : opening;
    };
    QFETCH(QString, transmit);
    QFETCH(QString, receive);
    QCOMPARE(send->palette().color(QPalette::WindowText), expected(transmit, sendOpening));
    QCOMPARE(recv->palette().color(QPalette::WindowText), expected(receive, recvOpening));
}

void TestDialog::delayBarTips()
{
    Rig r;
    // Setting 3 first makes -1 a change, so the caption and its tip follow it.
    control<QScrollBar>(r.d, "delayBar")->setValue(3);
    control<QScrollBar>(r.d, "delayBar")->setValue(-1);
    QCOMPARE(control<QLabel>(r.d, "delayCaption")->toolTip(),
             QStringLiteral(" Set (mSec) interval between transmitted characters. Block mode is set."));
    control<QScrollBar>(r.d, "delayBar")->setValue(0);
    QCOMPARE(control<QLabel>(r.d, "delayCaption")->text(), QStringLiteral(" 0"));
    QCOMPARE(control<QLabel>(r.d, "delayCaption")->toolTip(),
             QStringLiteral(" Set (mSec) interval between transmitted characters. Character mode is set."));
    // The heading's tip follows the caption's tip.
    QCOMPARE(control<QLabel>(r.d, "delayHeading")->toolTip(), control<QLabel>(r.d, "delayCaption")->toolTip());
    // " 0" still sends a line in one block.
    QCOMPARE(r.cs().values().xmtDelayMs(), 0);
}

void TestDialog::captionsBroughtInLine_data()
{
    QTest::addColumn<QString>("buffIn");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("buffInAfter");
    QTest::addColumn<QString>("delayAfter");
    QTest::addColumn<int>("rcvBar");
    // Values a script wrote are brought onto the bars. Receive snaps down to 512 and clamps at
    // 8192; the delay clamps at 25. Text that is no number gives OFF for receive but " 0" for the
    // delay; negatives give OFF for both.
    QTest::newRow("in range") << "2048" << " 7" << "2048" << " 7" << 2048;
    QTest::newRow("not a multiple of 512") << "1000" << "OFF" << "512" << "OFF" << 512;
    QTest::newRow("below one step") << "300" << "OFF" << "OFF" << "OFF" << 0;
    QTest::newRow("beyond the bar clamps") << "10000" << " 30" << "8192" << " 25" << 8192;
    QTest::newRow("not a number") << "abc" << "xyz" << "OFF" << " 0" << 0;
    QTest::newRow("negative") << "-512" << "-5" << "OFF" << "OFF" << 0;
}

void TestDialog::captionsBroughtInLine()
{
    QFETCH(QString, buffIn);
    QFETCH(QString, delay);
    Rig r;
    // As a script would write them while the frame is closed.
    changeSettings(r.cs(), [&](ComSettingsValues &v) {
        v.buffIn = buffIn;
        v.xmtDelay = delay;
    });
    // The values are only brought in line when the frame opens, and OK keeps what it shows.
    whenShown(r.d, [&] { control<QPushButton>(r.d, "bufferOkButton")->click(); });
    chooseMenuItem(r.main->menus().MenuSettingsXfer);
    QTEST(r.cs().values().buffIn, "buffInAfter");
    QTEST(r.cs().values().xmtDelay, "delayAfter");
    QTEST(control<QScrollBar>(r.d, "receiveBufferBar")->value(), "rcvBar");
    const QColor label = r.main->console()->captionPalette(Console::Caption::Receive).color(QPalette::WindowText);
    // The Receive caption is grey when receive is OFF and navy otherwise; Transmit stays navy in
    // every row.
    QCOMPARE(label, r.cs().values().buffIn == QLatin1String("OFF") ? QColor(128, 128, 128) : QColor(0, 0, 128));
    QCOMPARE(r.main->console()->captionPalette(Console::Caption::Transmit).color(QPalette::WindowText),
             QColor(0, 0, 128));
}

void TestDialog::autoBaudSendsTwoCarriageReturns()
{
    Rig r;
    // Cleared first, so the command can be seen to set it again.
    r.main->globals().AtLineStart = false;
    whenShown(r.d, [&] { control<QPushButton>(r.d, "messageOkButton")->click(); });
    chooseMenuItem(r.main->menus().MenuSettingsAutoBaud);
    // OK sends exactly two carriage returns, logged as <cr><cr> in the transmit window.
    QCOMPARE(r.pty->read(2), QByteArray("\r\r"));
    QCOMPARE(r.main->console()->transmitText(), QStringLiteral("<cr><cr>\r\n"));
    QVERIFY(r.main->globals().AtLineStart);
    QVERIFY(!r.d->isVisible());

    // Cancel sends nothing.
    whenShown(r.d, [&] { control<QPushButton>(r.d, "messageCancelButton")->click(); });
    chooseMenuItem(r.main->menus().MenuSettingsAutoBaud);
    // drain waits and returns nothing, because Cancel sent nothing.
    QCOMPARE(r.pty->drain(100), QByteArray());
}

void TestDialog::ctsQuestionReopensWithHandshake()
{
    Rig r;
    r.main->globals().CurrentBoardTag = QStringLiteral("870");
    // CTS value 2 leads to the CTS question after the adaptive-baud message for this board;
    // answering OK turns it to 1.
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.ctsValue = 2; });
    QStringList tags;
    // OK on the adaptive-baud message, then OK on the CTS question.
    std::function<void()> answer = [&] {
        tags.append(messageTagName(r.d->messageTag()));
        if (tags.size() < 2)
            whenShown(r.d, answer);
        control<QPushButton>(r.d, "messageOkButton")->click();
    };
    whenShown(r.d, answer);
    r.d->showMessage(DialogMessage::AutoBaud, QStringLiteral("send them?"));
    QCOMPARE(tags, QStringList({"AutoBaud", "AutoCTS"}));
    // Nine bytes: the two carriage returns, then the board command "O 0A0h" with its return.
    QCOMPARE(r.pty->read(9), QByteArray("\r\rO 0A0h\r"));
    QCOMPARE(r.main->console()->transmitText(), QStringLiteral("<cr><cr>\r\nO 0A0h<cr>\r\n"));
    QCOMPARE(r.cs().values().ctsValue, 1);
    Console *console = r.main->console();
    // The port is closed after the question, so the next write reopens it with the handshake.
    QVERIFY(!console->isPortOpen());
    QVERIFY(control<QLabel>(console, "statusLine")->text().contains(QLatin1String("CTS/RTS ")));

    console->WriteComPort(QStringLiteral("x"));
    QVERIFY(console->isPortOpen());
    // Reopened by the write, the link now uses RTS/CTS.
    QVERIFY(console->session().link().settings().rtsCts);

    // With the box ticked the question is not asked again.
    tags.clear();
    // With CTS value now 1, only the adaptive-baud message is shown.
    whenShown(r.d, answer);
    r.d->showMessage(DialogMessage::AutoBaud, QStringLiteral("send them?"));
    QCOMPARE(tags, QStringList({"AutoBaud"}));
}

void TestDialog::dtrQuestionCancelClearsBox()
{
    Rig r;
    r.main->globals().CurrentBoardTag = QStringLiteral("890");
    // With DTR value 2 the DTR question follows the message; Cancel on both turns the value to 0
    // and sends nothing, not even the carriage returns.
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.dtrValue = 2; });
    QStringList messages;
    std::function<void()> answer = [&] {
        messages.append(r.d->messageText());
        if (messages.size() < 2)
            whenShown(r.d, answer);
        control<QPushButton>(r.d, "messageCancelButton")->click();
    };
    whenShown(r.d, answer);
    r.d->showMessage(DialogMessage::AutoBaud, QStringLiteral("send them?"));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1], QStringLiteral("The VQ890 can use DTR only if the Com cable is wired for it. \r\n\r\n"
                                         "Send \"O 082h\" to VQ890 and reset Com port for DTR now?"));
    QCOMPARE(r.cs().values().dtrValue, 0);
    QCOMPARE(r.pty->drain(100), QByteArray());
}

void TestDialog::autoCrSwitch()
{
    Rig r;
    QStringList messages;
    whenShown(r.d, [&] {
        messages.append(r.d->messageText());
        control<QPushButton>(r.d, "messageOkButton")->click();
    });
    // Each trigger flips the check and shows the matching text; the first turns Auto CR off.
    r.main->menus().MenuSettingsCR->trigger();
    QVERIFY(!r.main->menus().MenuSettingsCR->isChecked());
    whenShown(r.d, [&] {
        messages.append(r.d->messageText());
        control<QPushButton>(r.d, "messageOkButton")->click();
    });
    r.main->menus().MenuSettingsCR->trigger();
    QVERIFY(r.main->menus().MenuSettingsCR->isChecked());
    QCOMPARE(messages,
             QStringList({"AUTO CR = OFF.\r\nEnter Key sends the text string out the Com port. With Auto CR disabled, "
                          "no CR is sent. Use Enter to send text and Ctrl-Enter to send CR. ",
                          " Auto CR = ON.\r\nEnter Key sends the text string out the Com port. With Auto CR checked, "
                          "a CR character will also be sent out the Com port. "}));
}

void TestDialog::menuStates_data()
{
    QTest::addColumn<QString>("state");
    // Letters appear in the order of the items array below; an item's letter is present only when
    // it is enabled.
    QTest::addColumn<QString>("enabled"); // letters: O open, N new, S save, A save as, D send all, L send selection
    QTest::newRow("empty script") << "empty" << "ON";
    QTest::newRow("script, no selection") << "script" << "ONSAD";
    QTest::newRow("script with a selection") << "selection" << "ONSADL";
    QTest::newRow("during a download") << "download" << "";
    QTest::newRow("during a write") << "write" << "ONSADL";
}

void TestDialog::menuStates()
{
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    Rig r;
    Folder *folder = r.main->folder();
    if (state != QLatin1String("empty"))
        folder->setScriptText(QStringLiteral("W00AB\r\nW00CD\r\n"));
    // The first character of the script is selected for the selection, download and write states,
    // so only a busy download and a write differ from the plain selection.
    if (state == QLatin1String("selection") || state == QLatin1String("download") || state == QLatin1String("write")) {
        QTextCursor c = folder->scriptBox()->textCursor();
        c.setPosition(0);
        c.setPosition(1, QTextCursor::KeepAnchor);
        folder->scriptBox()->setTextCursor(c);
    }
    if (state == QLatin1String("download"))
        r.main->downloads()->setBusy(true);
    if (state == QLatin1String("write"))
        r.main->console()->session().setPortState(PortSession::PortState::Writing);

    // Both menus are opened and closed first, so states set while they open are the ones read.
    openAndCloseMenu(r.main->menus().MenuFile);
    openAndCloseMenu(r.main->menus().MenuSettings);
    QString got;
    const std::pair<QChar, QAction *> items[] = {
        {'O', r.main->menus().MenuFileOpen},    {'N', r.main->menus().MenuFileNew},     {'S', r.main->menus().MenuFileSave[0]},
        {'A', r.main->menus().MenuFileSave[1]}, {'D', r.main->menus().MenuFileSend[0]}, {'L', r.main->menus().MenuFileSend[1]}};
    for (const auto &[letter, action] : items)
        if (action->isEnabled())
            got += letter;
    QCOMPARE(got, enabled);
    QVERIFY(r.main->menus().MenuExit->isEnabled());
    const bool writing = state == QLatin1String("write");
    // A write disables the Com, address and adaptive-baud items; the buffer and Auto CR items stay
    // enabled in every state.
    QCOMPARE(r.main->menus().MenuSettingsCom->isEnabled(), !writing);
    QCOMPARE(r.main->menus().MenuSettings140->isEnabled(), !writing);
    QCOMPARE(r.main->menus().MenuSettingsAutoBaud->isEnabled(), !writing);
    QVERIFY(r.main->menus().MenuSettingsXfer->isEnabled());
    QVERIFY(r.main->menus().MenuSettingsCR->isEnabled());
    // Both busy states are put back before the rig is destroyed.
    r.main->downloads()->setBusy(false);
    r.main->console()->session().setPortState(PortSession::PortState::Idle);
}

// Close is refused while the help notice shows, and only dismiss hides it.
void TestDialog::refusesToClose()
{
    Rig r;
    r.d->showMessage(DialogMessage::HelpFile, QStringLiteral("x"));
    QVERIFY(!r.d->close());
    QVERIFY(r.d->isVisible());
    r.d->dismiss();
    QVERIFY(!r.d->isVisible());
}

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
