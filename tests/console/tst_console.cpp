// SPDX-License-Identifier: GPL-3.0-or-later
// The console on its own, with what it works with and no main window.

#include "common/consolerig.h"
#include "common/controls.h"
#include "core/console/consoletext.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "common/settingsedit.h"
#include "common/settingsfolder.h"
#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "serial/devices.h"
#include "serial/seriallink.h"
#include "ui/console/statuslight.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "session/portsession.h"
#include "core/console/consoletext.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QSerialPort>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using Rig = ConsoleRig;

// How often the window's own timers wake the program within the given time:
// a window at rest wakes it a few times (the input line's cursor), one that
// left a fast timer running a hundred times.
int timerWakeups(QObject *window, int ms)
{
    struct Counter : QObject
    {
        QObject *window = nullptr;
        int wakeups = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Timer) {
                for (QObject *o = watched; o; o = o->parent()) {
                    if (o == window) {
                        ++wakeups;
                        break;
                    }
                }
            }
            return false;
        }
    } counter;
    counter.window = window;
    QCoreApplication::instance()->installEventFilter(&counter);
    // An event loop, not qWait, which sleeps between passes and so would
    // see a fast timer only once a pass.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&counter);
    return counter.wakeups;
}

// Types a sequence as a person does, with real key events on the widget:
// plain characters; clicks such as <Enter>, <KpEnter>, <BS>, <Del>, <Tab>,
// <Left>, <Home>, <End>, <ShiftLeft>, <ShiftEnd>, <Esc>, <ShiftIns>,
// <Ctrl+X>, <CtrlEnter>, <CtrlKpEnter>, <CtrlShift+X>; and presses and
// releases in any order: <+Ctrl> holds Ctrl, <-Ctrl> lets it go, <+C> and
// <-C> press and release a letter (or Enter) with whatever is held.
void type(QLineEdit *input, const QString &keys)
{
    static const QMap<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> clicks{
        {"Enter", {Qt::Key_Return, Qt::NoModifier}},
        {"KpEnter", {Qt::Key_Enter, Qt::KeypadModifier}},
        {"CtrlEnter", {Qt::Key_Return, Qt::ControlModifier}},
        {"CtrlKpEnter", {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}},
        {"BS", {Qt::Key_Backspace, Qt::NoModifier}},
        {"Del", {Qt::Key_Delete, Qt::NoModifier}},
        {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
        {"Left", {Qt::Key_Left, Qt::NoModifier}},
        {"Home", {Qt::Key_Home, Qt::NoModifier}},
        {"End", {Qt::Key_End, Qt::NoModifier}},
        {"ShiftLeft", {Qt::Key_Left, Qt::ShiftModifier}},
        {"ShiftEnd", {Qt::Key_End, Qt::ShiftModifier}},
        {"ShiftIns", {Qt::Key_Insert, Qt::ShiftModifier}},
        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
    };
    Qt::KeyboardModifiers held;
    auto keyOf = [](const QString &name) {
        return name == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key(Qt::Key_A + (name.at(0).unicode() - 'A'));
    };
    qsizetype i = 0;
    while (i < keys.size()) {
        if (keys.at(i).unicode() > 0xff) { // a key that types a character beyond Latin-1
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(keys.at(i)), held);
            ++i;
            continue;
        }
        if (keys.at(i) != QLatin1Char('<')) {
            QTest::keyClicks(input, QString(keys.at(i)), held);
            ++i;
            continue;
        }
        const qsizetype end = keys.indexOf(QLatin1Char('>'), i);
        const QString name = keys.mid(i + 1, end - i - 1);
        i = end + 1;
        if (name == QLatin1String("+Ctrl")) {
            held |= Qt::ControlModifier;
            QTest::keyPress(input, Qt::Key_Control, held);
        } else if (name == QLatin1String("-Ctrl")) {
            held &= ~Qt::ControlModifier;
            QTest::keyRelease(input, Qt::Key_Control, held);
        } else if (name.startsWith(QLatin1Char('+'))) {
            QTest::keyPress(input, keyOf(name.mid(1)), held);
        } else if (name.startsWith(QLatin1Char('-'))) {
            QTest::keyRelease(input, keyOf(name.mid(1)), held);
        } else if (name.startsWith(QLatin1String("Ctrl+"))) {
            QTest::keyClick(input, keyOf(name.mid(5)), Qt::ControlModifier);
        } else if (name.startsWith(QLatin1String("CtrlShift+"))) {
            QTest::keyClick(input, keyOf(name.mid(10)), Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            const auto click = clicks.value(name);
            QTest::keyClick(input, click.first, click.second);
        }
    }
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A window's text as its display shows it: CR LF, and a CR on its own, as
// one line break.
QString displayed(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT
private slots:
    // The windows' remembered choices go to a folder of the test's own.
    void initTestCase() { useOwnSettingsFolder(); }
    void typedKeys_data();
    void typedKeys();
    void escSetsAbortAndKeysClearIt();
    void typingDuringCharacterSendStays();
    void receivedBytes_data();
    void receivedBytes();
    void receiveViewsFromTheContextMenu();
    void receiveViewIsRemembered();
    void displayFollowsCutText_data();
    void displayFollowsCutText();
    void displayFollowsCutsBetweenUpdates_data();
    void displayFollowsCutsBetweenUpdates();
    void otherViewFollowsItsLines_data();
    void otherViewFollowsItsLines();
    void longHistoryDisplayFollowsAFlood();
    void findInAWindow();
    void findOverTrimmedText();
    void receiverClosedAndReopened();
    void overflowClosesReceiver();
    void floodIsTakenInFewPasses();
    void lightsRepaintAtTheDisplaysPace();
    void blocks_data();
    void blocks();
    void emptyTextOpensPortAndSendsNothing();
    void transmitOff();
    void characterDelayCountsTicks();
    void busyPortIsReported();
    void missingPortIsReported();
    void vanishingDeviceDuringCharacterWrite();
    void resizeKeepsMinimumHeight();
    void closingOnlyHides();
};

// While a typed line goes out a character at a time, the user types the next
// one: the end of the send takes away only the line that went out.
void TestConsole::typingDuringCharacterSendStays()
{
    Rig r;
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral(" 5"); });
    const QString line = QStringLiteral("0123456789abcdefghij");
    QTimer::singleShot(40, r.console, [&] { QTest::keyClicks(r.input, QStringLiteral("next")); });
    type(r.input, line + QStringLiteral("<Enter>"));
    QCOMPARE(r.pty->read(21), line.toLatin1() + '\r');
    QCOMPARE(r.input->text(), QStringLiteral("next"));
    type(r.input, QStringLiteral("<Enter>"));
    QCOMPARE(r.pty->read(5), QByteArray("next\r"));
}

void TestConsole::typedKeys_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("autoCr");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("echo");

    QTest::newRow("address 00, auto CR: prefix and CR") << "00" << true << "AB<Enter>" << QByteArray("W00AB\r")
                                                        << "W00AB<cr>\r\n";
    QTest::newRow("address 00, no auto CR: prefix once per line")
        << "00" << false << "AB<Enter>CD<Enter><CtrlEnter>EF<Enter>" << QByteArray("W00ABCD\rW00EF")
        << "W00AB\r\nCD\r\n<cr>\r\nW00EF\r\n";
    QTest::newRow("Ctrl+C at line start") << "00" << true << "<Ctrl+C>" << QByteArray("W00\x03")
                                          << "W00<ctrl-C>\r\n";
    QTest::newRow("Ctrl+C drops the typed text") << "None" << true << "XY<Ctrl+C>Z<Enter>"
                                                 << QByteArray("\x03Z\r") << "<ctrl-C>\r\nZ<cr>\r\n";
    QTest::newRow("no prefix after a control key") << "00" << true << "<Ctrl+A>B<Enter>"
                                                   << QByteArray("W00\x01" "B\r") << "W00<ctrl-A>\r\nB<cr>\r\n";
    QTest::newRow("Enter on an empty line") << "00" << true << "<Enter>" << QByteArray("\r") << "<cr>\r\n";
    QTest::newRow("address None: never a prefix") << "None" << true << "AB<Enter><CtrlEnter>"
                                                  << QByteArray("AB\r\r") << "AB<cr>\r\n<cr>\r\n";
    QTest::newRow("address 07") << "07" << true << "x<Enter>" << QByteArray("W07x\r") << "W07x<cr>\r\n";

    // Editing keys edit the line; they never start one or go out.
    QTest::newRow("Backspace corrects") << "00" << true << "abc<BS>d<Enter>" << QByteArray("W00abd\r") << "W00abd<cr>\r\n";
    QTest::newRow("Home, End, Left, Delete") << "None" << true << "bcd<Home>a<End><Left><Del>x<Enter>"
                                             << QByteArray("abcx\r") << "abcx<cr>\r\n";
    QTest::newRow("Shift selects, typing replaces") << "None" << true << "abc<ShiftLeft><ShiftLeft>X<Enter>"
                                                    << QByteArray("aX\r") << "aX<cr>\r\n";
    QTest::newRow("Tab stays out of the line") << "None" << true << "a<Tab>b<Enter>" << QByteArray("ab\r") << "ab<cr>\r\n";
    QTest::newRow("Backspace on an empty line brings no prefix")
        << "00" << true << "<BS>a<Enter>" << QByteArray("W00a\r") << "W00a<cr>\r\n";
    QTest::newRow("a character beyond Latin-1 is refused") << "None" << true << QString::fromUtf8("a\u20acb<Enter>")
                                                           << QByteArray("ab\r") << "ab<cr>\r\n";

    // Chords count from the moment their key goes down, whatever is released first.
    QTest::newRow("Ctrl released before C") << "00" << true << "<+Ctrl><+C><-Ctrl><-C>" << QByteArray("W00\x03")
                                            << "W00<ctrl-C>\r\n";
    QTest::newRow("C released before Ctrl") << "None" << true << "<+Ctrl><+C><-C><-Ctrl>" << QByteArray("\x03")
                                            << "<ctrl-C>\r\n";
    QTest::newRow("Ctrl released before Enter") << "None" << true << "ab<+Ctrl><+Enter><-Ctrl><-Enter>"
                                                << QByteArray("\r") << "<cr>\r\n";
    QTest::newRow("Ctrl with keypad Enter") << "None" << true << "<CtrlKpEnter>" << QByteArray("\r") << "<cr>\r\n";
    QTest::newRow("keypad Enter sends the line") << "None" << true << "ab<KpEnter>" << QByteArray("ab\r") << "ab<cr>\r\n";

    // The clipboard: Ctrl+Shift+C, Ctrl+Shift+V and Shift+Insert send nothing.
    QTest::newRow("Ctrl+Shift+C copies, Ctrl+Shift+V pastes")
        << "None" << true << "abc<Home><ShiftEnd><CtrlShift+C><End><CtrlShift+V><Enter>" << QByteArray("abcabc\r")
        << "abcabc<cr>\r\n";
    QTest::newRow("Shift+Insert pastes") << "None" << true << "xy<Home><ShiftEnd><CtrlShift+C><End><ShiftIns><Enter>"
                                         << QByteArray("xyxy\r") << "xyxy<cr>\r\n";
    QTest::newRow("Ctrl+V still sends code 22") << "None" << true << "<Ctrl+V>" << QByteArray("\x16") << "<ctrl-V>\r\n";
}

void TestConsole::typedKeys()
{
    QFETCH(QString, address);
    QFETCH(bool, autoCr);
    QFETCH(QString, keys);
    QFETCH(QByteArray, wire);
    Rig r;
    QVERIFY(r.cs().selectAddress(address));
    changeSettings(r.cs(), [&](ComSettingsValues &v) { v.autoCR = autoCr; });
    type(r.input, keys);
    QCOMPARE(r.pty->read(int(wire.size())), wire);
    QTEST(r.sent(), "echo");
    QVERIFY(r.input->text().isEmpty());
    QCOMPARE(r.console->sendLightColor(), StatusLight::Green);
    QCOMPARE(r.console->session().portState(), PortSession::PortState::Idle);
}

void TestConsole::escSetsAbortAndKeysClearIt()
{
    Rig r;
    QTest::keyClick(control<ConsoleBox>(r.console, "receiveWindow"), Qt::Key_Escape);
    QVERIFY(r.globals.AbortFlag);
    QTest::keyClick(r.input, Qt::Key_Escape);
    QVERIFY(r.globals.AbortFlag);
    QTest::keyClicks(r.input, QStringLiteral("a"));
    QVERIFY(!r.globals.AbortFlag);
}

void TestConsole::receivedBytes_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<int>("rcvNull");
    QTest::addColumn<QString>("shown");
    QTest::newRow("answer with CR LF") << QByteArray("OK\r\n") << 0 << "OK<13>\r\n<10>";
    QTest::newRow("127 to 160") << bytes({127, 128, 159, 160}) << 0 << QString::fromLatin1("\x7f<128><159>\xa0");
    QTest::newRow("control codes") << bytes({1, 9, 27, 31, 32}) << 0 << "<1><9><27><31> ";
    QTest::newRow("NUL dropped") << bytes({'A', 0, 'B'}) << 0 << "AB";
    QTest::newRow("NUL kept") << bytes({'A', 0, 'B'}) << 1 << "A<0>B";
    QTest::newRow("high Latin-1") << bytes({255, 200}) << 0 << QString::fromLatin1("\xff\xc8");
}

void TestConsole::receivedBytes()
{
    QFETCH(QByteArray, in);
    QFETCH(int, rcvNull);
    QFETCH(QString, shown);
    Rig r;
    changeSettings(r.cs(), [&](ComSettingsValues &v) { v.rcvNull = rcvNull; });
    r.console->WriteComPort(QString()); // opens the port
    QVERIFY(r.console->isPortOpen());
    QVERIFY(r.pty->write(in));
    QTRY_COMPARE(r.shown(), shown);
    QCOMPARE(r.console->receiveLightColor(), StatusLight::Green);
    // The read has ended: what comes next is read in turn.
    QVERIFY(r.pty->write("Z"));
    QTRY_COMPARE(r.shown(), shown + QLatin1Char('Z'));
}

namespace {

// Right-clicks the receive window and chooses an item of its menu, as a
// user does.
void chooseFromReceiveMenu(Console *console, const char *item)
{
    QMenu *menu = openReceiveMenu(console);
    QVERIFY(menu);
    QAction *action = menu->findChild<QAction *>(QString::fromLatin1(item));
    QVERIFY(action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

} // namespace

// Times and hex are ways of showing: the window's text stays as it was, and
// switching them off shows it again.
void TestConsole::receiveViewsFromTheContextMenu()
{
    Rig r;
    auto *box = control<ConsoleBox>(r.console, "receiveWindow");
    r.console->WriteComPort(QString());
    QVERIFY(r.pty->write("OK\r\n"));
    QTRY_COMPARE(r.shown(), QStringLiteral("OK<13>\r\n<10>"));

    chooseFromReceiveMenu(r.console, "showHex");
    QCOMPARE(r.console->receiveView(), Console::ReceiveView::Hex);
    QTRY_COMPARE(box->toPlainText(), QStringLiteral("4F 4B 0D 0A%1OK..\n").arg(QString(38, QLatin1Char(' '))));
    QVERIFY(r.pty->write("!"));
    QTRY_VERIFY(box->toPlainText().startsWith(QStringLiteral("4F 4B 0D 0A 21")));
    QCOMPARE(r.shown(), QStringLiteral("OK<13>\r\n<10>!"));

    chooseFromReceiveMenu(r.console, "showTimes");
    QCOMPARE(r.console->receiveView(), Console::ReceiveView::HexWithTimes);
    QTRY_VERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] 4F 4B 0D 0A "))
                    .match(box->toPlainText()).hasMatch());
    chooseFromReceiveMenu(r.console, "showHex");
    QCOMPARE(r.console->receiveView(), Console::ReceiveView::Times);
    QTRY_VERIFY(box->toPlainText().contains(QStringLiteral("] OK<13>\n<10>\n[")));
    chooseFromReceiveMenu(r.console, "showTimes");
    QCOMPARE(r.console->receiveView(), Console::ReceiveView::Text);
    QTRY_COMPARE(box->toPlainText(), QStringLiteral("OK<13>\n<10>!"));
    QCOMPARE(r.shown(), QStringLiteral("OK<13>\r\n<10>!"));
}

// The window cuts its oldest text by taking it off the display's start
// rather than building the display anew; what shows must still be the
// text, line breaks and all, wherever the cut falls.
void TestConsole::displayFollowsCutText_data()
{
    QTest::addColumn<QStringList>("pieces"); // appended one by one
    QTest::addColumn<int>("shown");          // how many of them were shown before the cut
    QTest::addColumn<int>("kept");           // characters kept after "... "
    QTest::newRow("plain text") << QStringList{"abcdef", "ghij"} << 2 << 5;
    QTest::newRow("cut between CR and LF") << QStringList{"ab\r\ncd"} << 1 << 3;
    QTest::newRow("cut before a pair") << QStringList{"ab\r\ncd"} << 1 << 4;
    QTest::newRow("cut after a pair") << QStringList{"ab\r\ncd"} << 1 << 2;
    QTest::newRow("lone CR at the cut") << QStringList{"ab\rcd\r\n"} << 1 << 5;
    QTest::newRow("marker of an earlier cut") << QStringList{"... xy\r\n", "OK<13>\r\n<10>"} << 2 << 9;
    QTest::newRow("last character only") << QStringList{"line\r\nline\r\n"} << 1 << 1;
    QTest::newRow("nothing kept") << QStringList{"line\r\n"} << 1 << 0;
    QTest::newRow("a little text not yet shown") << QStringList{"ab\r\ncd\r\n", "e\r\n"} << 1 << 5;
    QTest::newRow("more text not yet shown than is cut") << QStringList{"ab\r\n", "cd\r\nefgh\r\n"} << 1 << 9;
}

void TestConsole::displayFollowsCutText()
{
    QFETCH(QStringList, pieces);
    QFETCH(int, shown);
    QFETCH(int, kept);
    ConsoleBox box;
    for (int i = 0; i < pieces.size(); ++i) {
        box.appendText(pieces[i]);
        if (i < shown)
            box.syncDisplay();
    }
    const QString expected = QStringLiteral("... ") + box.text().right(kept);
    box.keepNewest(kept);
    QCOMPARE(box.text(), expected);
    box.syncDisplay();
    QCOMPARE(box.toPlainText(), displayed(box.text()));
    box.appendText(QStringLiteral("more\r\n"));
    box.syncDisplay();
    QCOMPARE(box.toPlainText(), displayed(box.text()));
}

// Many appends and cuts between two updates of the display, as a window
// cut for every arrival has them: after each update the display shows the
// text, whichever of the cuts took displayed text only, text not yet shown
// as well, or the halves of a CR LF pair.
void TestConsole::displayFollowsCutsBetweenUpdates_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestConsole::displayFollowsCutsBetweenUpdates()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    static const QStringList Pieces{"ab", "<13>\r\n", "\r\n", "\r", "\n", "x", "line of text\r\n"};
    ConsoleBox box;
    for (int step = 0; step < 400; ++step) {
        QString piece;
        for (int n = int(random.bounded(4)); n >= 0; --n)
            piece += Pieces.at(random.bounded(int(Pieces.size())));
        box.appendText(piece);
        if (random.bounded(3) == 0) {
            const qsizetype size = box.text().size();
            box.keepNewest(random.bounded(4) == 0 ? qsizetype(random.bounded(int(size) + 1))
                                                  : qMax<qsizetype>(0, size - qsizetype(random.bounded(12)) - 1));
        }
        if (random.bounded(5) == 0) {
            box.syncDisplay();
            QCOMPARE(box.toPlainText(), displayed(box.text()));
        }
    }
    box.syncDisplay();
    QCOMPARE(box.toPlainText(), displayed(box.text()));
}

// Another view (arrival times, hex) is drawn anew from what the window
// holds after every change: its oldest lines go, new ones come, its first
// and last lines are drawn otherwise, line ends of every kind; after each
// update the display shows exactly what the view draws.
void TestConsole::otherViewFollowsItsLines_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {11u, 12u, 13u, 14u, 15u, 16u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestConsole::otherViewFollowsItsLines()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    static const QStringList Ends{"\r\n", "\r\n", "\r", "\n"};
    static const QStringList Words{"4F 4B 0D 0A", "OK", "[18:40:01.152] ", "x", "same line", ""};
    QStringList lines; // each with its line end, but perhaps the last
    const auto line = [&] {
        return Words.at(random.bounded(int(Words.size()))) + Words.at(random.bounded(int(Words.size())))
            + Ends.at(random.bounded(int(Ends.size())));
    };
    ConsoleBox box;
    box.setAlternateView([&] { return lines.join(QString()); });
    for (int step = 0; step < 300; ++step) {
        switch (random.bounded(6)) {
        case 0: // the oldest lines go
            lines.erase(lines.begin(), lines.begin() + qMin<qsizetype>(lines.size(), random.bounded(4)));
            break;
        case 1: // the first line is drawn otherwise (its oldest part trimmed)
            if (!lines.isEmpty())
                lines.first() = line();
            break;
        case 2: // the last line grows, or ends
            if (!lines.isEmpty())
                lines.last() = lines.last().left(lines.last().size() / 2) + line();
            break;
        case 3: // a view drawn otherwise altogether
            if (random.bounded(8) == 0)
                lines = QStringList{line()};
            break;
        default:
            for (int n = int(random.bounded(5)); n >= 0; --n)
                lines.append(line());
        }
        box.appendText(QStringLiteral("x")); // the text changed: the view is drawn
        if (random.bounded(3) == 0) {
            box.syncDisplay();
            QCOMPARE(box.toPlainText(), displayed(lines.join(QString())));
        }
    }
    box.syncDisplay();
    QCOMPARE(box.toPlainText(), displayed(lines.join(QString())));
}

// With the long history the window is cut many times during a flood of
// lines; the display stays the text.
void TestConsole::longHistoryDisplayFollowsAFlood()
{
    Rig r;
    r.console->setLongHistory(true);
    const auto restore = qScopeGuard([&] { r.console->setLongHistory(false); });
    auto *box = control<ConsoleBox>(r.console, "receiveWindow");
    r.console->WriteComPort(QString());
    QByteArray lines;
    for (int i = 0; lines.size() < 1'500'000; ++i)
        lines += "P=" + QByteArray::number(i).rightJustified(8, '0') + "\r\n";
    QVERIFY(r.pty->write(lines));
    QTRY_VERIFY_WITH_TIMEOUT(r.shown().endsWith(QStringLiteral("<13>\r\n<10>")) && r.shown().contains(
                                 QStringLiteral("P=%1").arg(QString::number(lines.size() / 12 - 1).rightJustified(8, QLatin1Char('0')))),
                             20000);
    QVERIFY(r.shown().startsWith(QStringLiteral("... ")));
    QVERIFY(r.shown().size() > 500'000 && r.shown().size() <= LongHistoryLength);
    box->syncDisplay();
    QString expected = r.shown();
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(box->toPlainText(), expected);
}

// A view chosen is the view the next start opens with.
void TestConsole::receiveViewIsRemembered()
{
    {
        Rig r;
        chooseFromReceiveMenu(r.console, "showHex");
    }
    Rig r;
    QCOMPARE(r.console->receiveView(), Console::ReceiveView::Hex);
    r.console->WriteComPort(QString());
    QVERIFY(r.pty->write("OK"));
    QTRY_VERIFY(control<ConsoleBox>(r.console, "receiveWindow")->toPlainText().startsWith(QStringLiteral("4F 4B ")));
    chooseFromReceiveMenu(r.console, "showHex");
    QCOMPARE(r.console->receiveView(), Console::ReceiveView::Text);
}

namespace {

// Ctrl+F in a window, then the text typed into the find bar.
QLineEdit *startFinding(Console *console, const char *window, const QString &text)
{
    auto *box = control<ConsoleBox>(console, window);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(box->viewport(), Qt::Key_F, Qt::ControlModifier);
    auto *field = control<QLineEdit>(console, "findText");
    if (field->isVisible())
        QTest::keyClicks(field, text);
    return field;
}

} // namespace

void TestConsole::findInAWindow()
{
    Rig r;
    auto *box = control<ConsoleBox>(r.console, "receiveWindow");
    auto *bar = control<QWidget>(r.console, "findBar");
    r.console->WriteComPort(QString());
    QVERIFY(r.pty->write("alpha beta ALPHA gamma\r"));
    QTRY_COMPARE(r.shown(), QStringLiteral("alpha beta ALPHA gamma<13>\r\n"));
    box->syncDisplay();

    QLineEdit *field = startFinding(r.console, "receiveWindow", QStringLiteral("alpha"));
    QVERIFY(bar->isVisible());
    QVERIFY(field->hasFocus());
    const auto selected = [&] { return box->textCursor().selectionStart(); };
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("alpha"));
    QCOMPARE(selected(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("ALPHA"));
    QTest::keyClick(field, Qt::Key_Return); // round the end
    QCOMPARE(selected(), 0);
    QTest::mouseClick(control<QWidget>(r.console, "findPrevious"), Qt::LeftButton);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("ALPHA"));

    QTest::mouseClick(control<QCheckBox>(r.console, "findAll"), Qt::LeftButton);
    QCOMPARE(box->extraSelections().size(), 2);
    QCOMPARE(control<QLabel>(r.console, "findResult")->text(), QStringLiteral("2 found"));
    QTest::mouseClick(control<QCheckBox>(r.console, "findCase"), Qt::LeftButton);
    QCOMPARE(box->extraSelections().size(), 1);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("alpha"));
    // New text keeps its highlights.
    QVERIFY(r.pty->write("alpha\r"));
    QTRY_COMPARE(box->extraSelections().size(), 2);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("delta"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(control<QLabel>(r.console, "findResult")->text(), QStringLiteral("Not found"));

    // Esc closes the bar and stops nothing.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(!r.globals.AbortFlag);
    QVERIFY(box->extraSelections().isEmpty());

    // In the transmit window too; in the input line Ctrl+F stays a control code.
    startFinding(r.console, "transmitWindow", QString());
    QVERIFY(bar->isVisible());
    QTest::keyClick(control<QLineEdit>(r.console, "findText"), Qt::Key_Escape);
    auto *input = control<QLineEdit>(r.console, "inputLine");
    input->setFocus();
    r.pty->drain(50);
    QTest::keyPress(input, Qt::Key_Control);
    QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier);
    QTest::keyRelease(input, Qt::Key_Control);
    QCOMPARE(r.pty->read(1), QByteArray("\x06"));
    QVERIFY(!bar->isVisible());
}

// Only what the window still holds is found: trimmed text is gone.
void TestConsole::findOverTrimmedText()
{
    Rig r;
    r.console->WriteComPort(QString());
    QVERIFY(r.pty->write("OLDEST\r"));
    QTRY_VERIFY(r.shown().startsWith(QLatin1String("OLDEST")));
    for (int i = 0; i < 12; ++i) {
        QVERIFY(r.pty->write(QByteArray(1000, char('a' + i)) + "\r"));
        QTRY_VERIFY(r.shown().contains(QString(1000, QLatin1Char('a' + i))));
    }
    QVERIFY(r.pty->write("NEWEST\r"));
    QTRY_VERIFY(r.shown().contains(QLatin1String("NEWEST")));
    QVERIFY(!r.shown().contains(QLatin1String("OLDEST")));
    auto *box = control<ConsoleBox>(r.console, "receiveWindow");
    box->syncDisplay();
    QLineEdit *field = startFinding(r.console, "receiveWindow", QStringLiteral("OLDEST"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(control<QLabel>(r.console, "findResult")->text(), QStringLiteral("Not found"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("newest"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("NEWEST"));
}

void TestConsole::receiverClosedAndReopened()
{
    Rig r;
    r.console->WriteComPort(QString());
    r.clickReceiveCaption();
    QVERIFY(r.globals.ReceiverClosed);
    QCOMPARE(r.console->receiveLightColor(), StatusLight::Grey);
    QVERIFY(r.pty->write("lost"));
    QTest::qWait(200);
    r.clickReceiveCaption();
    QVERIFY(!r.globals.ReceiverClosed);
    QVERIFY(r.pty->write("kept"));
    QTRY_COMPARE(r.shown(), QStringLiteral("--<Closed Receiver>--\r\n--<Opened Receiver>--\r\nkept"));

    // With the receive buffer OFF, clicks and bytes change nothing.
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.buffIn = QStringLiteral("OFF"); });
    r.clickReceiveCaption();
    QVERIFY(!r.globals.ReceiverClosed);
    QVERIFY(r.pty->write("more"));
    QTest::qWait(200);
    QCOMPARE(r.shown(), QStringLiteral("--<Closed Receiver>--\r\n--<Opened Receiver>--\r\nkept"));
}

void TestConsole::overflowClosesReceiver()
{
    Rig r;
    // A small receive buffer loses nothing: the port reads no more than it
    // holds and the rest waits with the system.
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.buffIn = QStringLiteral("512"); });
    r.console->WriteComPort(QString());
    QVERIFY(r.pty->write(QByteArray(6000, 'x')));
    QTRY_COMPARE(r.shown(), QString(6000, QLatin1Char('x')));
    QVERIFY(!r.globals.ReceiverClosed);

    // Bytes the driver reports lost close the receiver with a note.
    emit r.console->session().link().overflowed();
    QVERIFY(r.shown().endsWith(QLatin1String("--<overflow>--\r\n--<Receiver closed>--\r\n")));
    QVERIFY(r.globals.ReceiverClosed);
    QCOMPARE(r.console->receiveLightColor(), StatusLight::Red);
    const QString before = r.shown();
    // While closed, what arrives is thrown away, and a second overflow only
    // empties the buffer.
    QVERIFY(r.pty->write(QByteArray(20000, 'y')));
    QTest::qWait(300);
    emit r.console->session().link().overflowed();
    QCOMPARE(r.shown(), before);
    QTRY_COMPARE(r.console->session().link().bytesWaiting(), 0);
}

// What the device holds is taken in one pass (read in steps of the receive
// buffer), not one pass per buffer: a flood costs the window a handful of
// passes, and the text keeps its order.
void TestConsole::floodIsTakenInFewPasses()
{
    Rig r;
    QCOMPARE(r.cs().values().buffIn, QStringLiteral("1024"));
    r.console->WriteComPort(QString());
    QSignalSpy passes(&r.console->session().link(), &SerialLink::received);
    QByteArray flood;
    for (int i = 0; flood.size() < 24 * 1024; ++i)
        flood += "P=" + QByteArray::number(i).rightJustified(6, '0') + " OK\r\n";
    QVERIFY(r.pty->write(flood));
    const QString tail = QString::fromLatin1(flood.right(2000)).replace(QLatin1String("\r\n"), QLatin1String("<13>\r\n<10>"));
    QTRY_VERIFY(r.shown().endsWith(tail));
    QVERIFY2(passes.count() <= 4, qPrintable(QStringLiteral("%1 passes").arg(passes.count())));
    QCOMPARE(r.console->session().link().bytesWaiting(), 0);
}

// A light that turns red and green for every read is repainted no more
// than 25 times a second, and ends showing the state it is in.
void TestConsole::lightsRepaintAtTheDisplaysPace()
{
    Rig r;
    QVERIFY(QTest::qWaitForWindowExposed(&r.area));
    r.console->WriteComPort(QString());
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } count;
    auto *light = r.console->findChild<StatusLight *>(QStringLiteral("receiveLight"));
    QVERIFY(light);
    light->installEventFilter(&count);
    QSignalSpy passes(&r.console->session().link(), &SerialLink::received);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        QVERIFY(r.pty->write("tick\r\n"));
        QTest::qWait(2);
    }
    const qint64 ms = clock.elapsed();
    QTRY_COMPARE(r.console->session().link().bytesWaiting(), 0);
    QVERIFY2(passes.count() > 100, qPrintable(QStringLiteral("only %1 reads").arg(passes.count())));
    QVERIFY2(count.paints <= ms / 40 + 2, qPrintable(QStringLiteral("%1 paints in %2 ms").arg(count.paints).arg(ms)));
    QCOMPARE(r.console->receiveLightColor(), StatusLight::Green);
    const int before = count.paints;
    QTRY_VERIFY(count.paints > before
                || light->grab().toImage().pixelColor(light->rect().center()) == StatusLight::Green);
}

void TestConsole::blocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("buffOut");
    QTest::addColumn<QList<int>>("blocks");
    QTest::newRow("2500 in a 1024 buffer") << 2500 << "1024" << QList<int>{1024, 1024, 452};
    QTest::newRow("exactly the buffer") << 512 << "512" << QList<int>{512};
    QTest::newRow("a script's zero still sends") << 3 << "0" << QList<int>{1, 1, 1};
}

void TestConsole::blocks()
{
    QFETCH(int, length);
    QFETCH(QString, buffOut);
    Rig r;
    changeSettings(r.cs(), [&](ComSettingsValues &v) { v.buffOut = buffOut; });
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(char('a' + i % 26));
    r.console->WriteComPort(QString()); // open first, so the spy sees only the text
    QSignalSpy spy(&r.console->session().link(), &SerialLink::blockWritten);
    r.console->WriteComPort(QString::fromLatin1(text));
    QList<int> sizes;
    for (const QList<QVariant> &call : spy)
        sizes.append(call.at(0).toInt());
    QTEST(sizes, "blocks");
    QCOMPARE(r.pty->read(length), text);
}

void TestConsole::emptyTextOpensPortAndSendsNothing()
{
    Rig r;
    QList<PortSession::PortState> states;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] { states.append(r.console->session().portState()); });
    probe.start(0);
    QTest::qWait(5); // events run inside the write once their time slice has come
    r.console->WriteComPort(QString());
    probe.stop();
    QVERIFY(r.console->isPortOpen());
    QVERIFY(states.contains(PortSession::PortState::Writing));
    QCOMPARE(r.console->session().portState(), PortSession::PortState::Idle);
    QCOMPARE(r.pty->drain(100), QByteArray());
    // The per-character delay's 1 ms ticker stopped with the write.
    const int wakeups = timerWakeups(r.console, 200);
    QVERIFY2(wakeups < 20, qPrintable(QStringLiteral("%1 wakeups in 200 ms").arg(wakeups)));
}

void TestConsole::transmitOff()
{
    Rig r;
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.buffOut = QStringLiteral("OFF"); });
    type(r.input, QStringLiteral("AB<Enter>"));
    QVERIFY(!r.console->isPortOpen());
    QCOMPARE(r.console->sendLightColor(), StatusLight::Closed);
    QCOMPARE(r.pty->drain(100), QByteArray());
    // The line is still echoed: only the port is switched off.
    QCOMPARE(r.sent(), QStringLiteral("AB<cr>\r\n"));
}

void TestConsole::characterDelayCountsTicks()
{
    Rig r;
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral(" 5"); });
    r.console->WriteComPort(QString());
    type(r.input, QStringLiteral("abc"));
    QElapsedTimer clock;
    clock.start();
    type(r.input, QStringLiteral("<Enter>"));
    const qint64 took = clock.elapsed();
    QCOMPARE(r.pty->read(4), QByteArray("abc\r"));
    // Four writes (three characters and the CR), each after five ticks of 1 ms.
    QVERIFY2(took >= 20, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(r.sent(), QStringLiteral("abc<cr>\r\n"));

    // " 0" sends one character per write without waiting.
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral(" 0"); });
    QSignalSpy spy(&r.console->session().link(), &SerialLink::blockWritten);
    type(r.input, QStringLiteral("xy<Enter>"));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(r.pty->read(3), QByteArray("xy\r"));
}

void TestConsole::busyPortIsReported()
{
    Rig r;
    QSerialPort other;
    other.setPortName(r.pty->slavePath());
    QVERIFY(other.open(QIODevice::ReadWrite));

    type(r.input, QStringLiteral("AB<Enter>"));
    QCOMPARE(r.prompts.asked.size(), 1);
    const ScriptedPrompts::Asked &asked = r.prompts.asked.first();
    QCOMPARE(asked.title, QStringLiteral("Com Error"));
    // Held by this very process: no other holder to name, and never a
    // permission error.
    QCOMPARE(asked.text, QStringLiteral("Can Not Open COM1.\r\nAnother App is using it.\r\nDevice: ") + r.pty->slavePath()
                             + QStringLiteral("\r\n") + deviceShortName(r.pty->slavePath())
                             + QStringLiteral(" is in use by another program."));
    QCOMPARE(asked.icon, Prompts::Icon::Warning);
    QVERIFY(r.sent().isEmpty());
    QVERIFY(!r.console->isPortOpen());

    // A line sent otherwise (as a script does) learns of it through AbortFlag.
    QVERIFY(!r.console->sendScriptLine(QStringLiteral("CD")));
    QVERIFY(r.globals.AbortFlag);
    QVERIFY(r.sent().isEmpty());
    QCOMPARE(r.prompts.asked.size(), 2);
}

void TestConsole::missingPortIsReported()
{
    Rig r;
    qputenv("VANTOR_COM1", "/dev/vantor-no-such-device");
    type(r.input, QStringLiteral("AB<Enter>"));
    QCOMPARE(r.prompts.titles(), QStringList{"Com Error"});
    QCOMPARE(r.prompts.asked.first().text,
             QStringLiteral("Can Not Open COM1.\r\nPort does Not Exist.\r\nDevice: /dev/vantor-no-such-device"));
    QVERIFY(r.sent().isEmpty());
}

void TestConsole::vanishingDeviceDuringCharacterWrite()
{
    Rig r;
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral(" 10"); });
    r.console->WriteComPort(QString());
    QVERIFY(r.console->isPortOpen());
    type(r.input, QStringLiteral("ABCDEFGHIJKLMNOP"));
    QTimer::singleShot(35, r.console, [&] { r.pty->closeMaster(); });
    type(r.input, QStringLiteral("<Enter>"));
    QTRY_VERIFY(!r.console->isPortOpen());
    QVERIFY(r.sent().contains(QLatin1String("[Write Error] ")));
    // The finish step shows the port as it is: closed.
    QCOMPARE(r.console->sendLightColor(), StatusLight::Closed);
    QVERIFY(!r.console->isWriting());

    // The device is back (a new terminal): the next write opens it again.
    r.replaceDevice();
    r.globals.AbortFlag = false;
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral("OFF"); });
    type(r.input, QStringLiteral("again<Enter>"));
    QVERIFY(r.console->isPortOpen());
    QCOMPARE(r.pty->read(6), QByteArray("again\r"));
}

void TestConsole::resizeKeepsMinimumHeight()
{
    Rig r;
    r.console->setHeight(500);
    QTRY_VERIFY(r.console->ScaleHeight() >= 1290);
    QVERIFY(r.console->ScaleHeight() <= 1320);
}


// Closing the console hides it and says so; only when the program closes
// does it really close.
void TestConsole::closingOnlyHides()
{
    Rig r;
    QSignalSpy closed(r.console, &Console::closed);
    QVERIFY(!r.console->close());
    QVERIFY(!r.console->isVisible());
    QCOMPARE(closed.count(), 1);
    r.console->show();
    r.globals.AppClosing = true;
    QVERIFY(r.console->close());
    QCOMPARE(closed.count(), 2);
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
