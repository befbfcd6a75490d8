// SPDX-License-Identifier: GPL-3.0-or-later
// Flow control over real pseudo-terminals: a chip that reads no faster than
// its serial line gets every byte, a stopped write leaves nothing behind,
// every wait can be stopped, and a device that goes away is seen at once.

#include "ui/main/commain.h"
#include "ui/script/downloadcontroller.h"
#include "common/numberedscript.h"
#include "common/pacedchip.h"
#include "common/menus.h"
#include "common/controls.h"
#include "common/programrig.h"
#include "common/settingsedit.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "serial/seriallink.h"
#include "ui/console/statuslight.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/folder.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

namespace {

// Fast enough for a short test, far slower than the program writes: the
// pseudo-terminal's buffer (about 20 KB) fills and the writes must wait.
constexpr int ChipBytesPerSecond = 20000;
constexpr int WaitMs = 20000;

struct Rig : ProgramRig
{
    Console *console = ProgramRig::console();
    QLineEdit *input = control<QLineEdit>(console, "inputLine");

    void load(const QByteArray &script)
    {
        folder()->setScriptText(QString::fromLatin1(script));
        g().ScriptChanged = false;
    }
    QString sent() const { return console->transmitText(); }
    QString shown() const { return console->receiveText(); }
};

// Runs f with the chip stalled until the program first has to hold output
// back (the system's buffer is full); from then on the chip reads at its
// pace. So every case meets a full device, however fast the program is.
template<typename F>
bool runAgainstFullDevice(Console *console, PacedChip &chip, F f)
{
    bool heldBack = false;
    chip.setStalled(true);
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (console->session().link().pendingOutput() > 0) {
            heldBack = true;
            chip.setStalled(false);
        }
    });
    probe.start(1);
    f();
    chip.setStalled(false);
    return heldBack;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

class TestFlowControl : public QObject
{
    Q_OBJECT
private slots:
    void slowChipGetsEveryByte_data();
    void slowChipGetsEveryByte();
    void escDuringWaitForRoomLeavesNothingBehind();
    void everyWaitCanBeStopped_data();
    void everyWaitCanBeStopped();
    void deviceGoneWhileIdle();
    void deviceGoneWhileWriting();
};

void TestFlowControl::slowChipGetsEveryByte_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("xmtDelay");
    QTest::addColumn<bool>("flooded");
    QTest::newRow("2,000 lines in blocks") << numberedScript(2000) << "OFF" << false;
    QTest::newRow("2,000 lines a character at a time") << numberedScript(2000) << " 0" << false;
    // Longer than the pseudo-terminal's buffer, so that the line itself waits.
    QTest::newRow("one line of 32 KB") << QByteArray(32 * 1024, 'L') + "\r\n" << "OFF" << false;
    QTest::newRow("2,000 lines while the chip floods the receive side") << numberedScript(2000) << "OFF" << true;
}

void TestFlowControl::slowChipGetsEveryByte()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, xmtDelay);
    QFETCH(bool, flooded);

    Rig r;
    changeSettings(r.cs(), [&](ComSettingsValues &v) { v.xmtDelay = xmtDelay; });
    r.load(script);
    PacedChip chip(r.pty->masterFd(), ChipBytesPerSecond);
    chip.setFlooding(flooded);
    const bool heldBack = runAgainstFullDevice(r.console, chip, [&] { chooseMenuItem(r.main->menus().MenuFileSend[0]); });

    const QByteArray expected = scriptOnWire(script);
    QVERIFY(chip.waitFor(expected.size(), WaitMs));
    chip.stop();
    QCOMPARE(chip.received(), expected);
    QVERIFY2(heldBack, "the chip never made the program wait");
    QVERIFY(!r.sent().contains(QLatin1String("[Write Error]")));
    QVERIFY(r.console->isPortOpen());
    QVERIFY(r.prompts.asked.isEmpty());
    if (flooded) {
        QVERIFY(chip.floodedCount() > 0);
        QVERIFY(r.shown().contains(QLatin1String("FFFF")));
    }
}

// Esc while a line waits for a chip that has stopped reading: the download
// ends at once, what the chip has not taken is dropped, and the input line
// does not keep the rest of the script line, so the next Enter sends only
// what the user types.
void TestFlowControl::escDuringWaitForRoomLeavesNothingBehind()
{
    Rig r;
    const QByteArray script = numberedScript(2000);
    r.load(script);
    PacedChip chip(r.pty->masterFd(), ChipBytesPerSecond);
    chip.setStalled(true);

    // Esc once the program holds bytes back for the stalled chip (however
    // long a slow build takes to get there), or after a while regardless.
    QElapsedTimer sinceEsc;
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 heldBack = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, r.console, [&] {
        heldBack = r.console->session().link().pendingOutput();
        if (heldBack == 0 && sinceStart.elapsed() < WaitMs)
            return;
        watch.stop();
        sinceEsc.start();
        QTest::keyClick(r.input, Qt::Key_Escape);
    });
    watch.start();
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    const qint64 stoppedAfter = sinceEsc.elapsed();
    QVERIFY2(heldBack > 0, "the download was not waiting for the chip");
    QVERIFY2(stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
    QVERIFY(!r.main->downloads()->isBusy());
    QCOMPARE(r.input->text(), QString());

    chip.setStalled(false);
    QTest::keyClicks(r.input, QStringLiteral("next"));
    QTest::keyClick(r.input, Qt::Key_Return);
    QElapsedTimer clock;
    clock.start();
    while (!chip.received().endsWith("next\r") && clock.elapsed() < WaitMs)
        QTest::qWait(10);
    const QByteArray got = chip.received();
    QVERIFY(got.endsWith("next\r"));
    // Before the typed line, only the start of the script: what the system
    // had taken before Esc.
    const QByteArray before = got.chopped(5);
    const QByteArray wire = scriptOnWire(script);
    QVERIFY(before.size() < wire.size());
    QCOMPARE(before, wire.left(before.size()));
    QVERIFY(r.sent().endsWith(QLatin1String("next<cr>\r\n")));
}

// Each wait a script can bring about ends on Esc or on the stop answer to
// the close request, whatever value the script set.
void TestFlowControl::everyWaitCanBeStopped_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("chipStalled");
    QTest::addColumn<bool>("byClose"); // else Esc

    const QByteArray characterDelay = "--<SETUP><DELAY>2000000000\r\nhello world\r\nafter\r\n";
    const QByteArray lineDelay = "A\r\n--<DELAY>2000000000\r\nafter\r\n";
    const QByteArray room = numberedScript(2000) + "after\r\n";
    for (bool byClose : {false, true}) {
        const char *how = byClose ? ", stopped at close" : ", Esc";
        QTest::addRow("character delay of 2,000,000,000 ms%s", how) << characterDelay << false << byClose;
        QTest::addRow("line delay of 2,000,000,000 tenths%s", how) << lineDelay << false << byClose;
        QTest::addRow("write waiting for room%s", how) << room << true << byClose;
    }
}

void TestFlowControl::everyWaitCanBeStopped()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, chipStalled);
    QFETCH(bool, byClose);

    Rig r;
    r.load(script);
    PacedChip chip(r.pty->masterFd(), ChipBytesPerSecond);
    chip.setStalled(chipStalled);
    r.prompts.answers.enqueue(Prompts::Answer::OK); // "Stop the Download now?"

    QElapsedTimer sinceStop;
    QTimer::singleShot(300, r.console, [&] {
        sinceStop.start();
        if (byClose)
            r.main->close();
        else
            QTest::keyClick(r.input, Qt::Key_Escape);
    });
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    const qint64 stoppedAfter = sinceStop.elapsed();
    QVERIFY2(sinceStop.isValid() && stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
    QVERIFY(!r.main->downloads()->isBusy());
    if (byClose) {
        QCOMPARE(r.prompts.titles(), QStringList{QStringLiteral("Close Error")});
        QVERIFY(!r.g().AppClosing); // the program stays open
    }
    // A delay beyond the buffer frame's range is held to it.
    if (script.startsWith("--<SETUP>"))
        QCOMPARE(r.cs().values().xmtDelay, QStringLiteral(" 25"));
    chip.setStalled(false);
    QTest::qWait(100);
    QVERIFY(!chip.received().contains("after"));
}

void TestFlowControl::deviceGoneWhileIdle()
{
    Rig r;
    r.console->WriteComPort(QString());
    QVERIFY(r.console->isPortOpen());
    r.pty->closeMaster();
    QTRY_VERIFY(!r.console->isPortOpen());
    QCOMPARE(r.console->sendLightColor(), StatusLight::Closed);
    QCOMPARE(r.console->receiveLightColor(), StatusLight::Closed);
    QVERIFY(r.shown().endsWith(QLatin1String("--<disconnected>--\r\n")));

    // Nothing spins while the device is away.
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(5000);
    const double share = (processCpuSeconds() - cpuBefore) / (double(clock.elapsed()) / 1000);
    QVERIFY2(share < 0.05, qPrintable(QStringLiteral("%1 % CPU").arg(100 * share)));

    // Plugged in again: the next line opens it.
    r.replaceDevice();
    QTest::keyClicks(r.input, QStringLiteral("back"));
    QTest::keyClick(r.input, Qt::Key_Return);
    QVERIFY(r.console->isPortOpen());
    QCOMPARE(r.pty->read(5), QByteArray("back\r"));
}

// The device goes while a long line waits for it: the transmit window shows
// the part that went out and marks where the rest was lost, no carriage
// return follows the cut line, and the next line finds the port missing.
void TestFlowControl::deviceGoneWhileWriting()
{
    Rig r;
    const QByteArray line(30 * 1024, 'L');
    r.load(line + "\r\nafter\r\n");
    auto chip = std::make_unique<PacedChip>(r.pty->masterFd(), ChipBytesPerSecond);
    chip->setStalled(true);
    QTimer::singleShot(300, r.console, [&] {
        chip.reset();
        r.pty->closeMaster();
    });
    chooseMenuItem(r.main->menus().MenuFileSend[0]);

    QVERIFY(!r.console->isPortOpen());
    QVERIFY(!r.console->isWriting());
    QCOMPARE(r.console->sendLightColor(), StatusLight::Closed);
    const QString sent = r.sent();
    const qsizetype note = sent.indexOf(QLatin1String("\r\n[Write Error] \r\n"));
    QVERIFY2(note > 0, qPrintable(sent.right(80)));
    // What went out may be more than the window keeps: then its newest part.
    QString shownPart = sent.left(note);
    if (shownPart.startsWith(QLatin1String("... ")))
        shownPart.remove(0, 4);
    QCOMPARE(shownPart, QString(shownPart.size(), QLatin1Char('L')));
    const qint64 taken = r.console->session().link().bytesTaken();
    QVERIFY2(taken > 0 && taken < line.size(), qPrintable(QString::number(taken)));
    QVERIFY(!sent.contains(QLatin1String("<cr>")));
    QVERIFY(!sent.contains(QLatin1String("after")));
    QVERIFY(r.shown().contains(QLatin1String("--<disconnected>--")));
    QCOMPARE(r.prompts.titles(), QStringList{QStringLiteral("Com Error")});
    QVERIFY(r.input->text().isEmpty());
}

QTEST_MAIN(TestFlowControl)
#include "tst_flowcontrol.moc"
