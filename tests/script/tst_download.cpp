// SPDX-License-Identifier: GPL-3.0-or-later
// Script downloads against a real pseudo-terminal, checked against golden
// files: NAME.scp is the script, NAME.answers the answers to its questions
// (one per line: OK, Cancel, Yes, No, or input:TEXT), NAME.device a chip
// that answers (see ReplyingDevice), and NAME.expected the
// bytes on the wire and every question asked. Set VANTOR_UPDATE_GOLDEN=1 to
// rewrite the expected files (then read them before committing).

#include "ui/main/commain.h"
#include "ui/script/downloadcontroller.h"
#include "session/ticktimer.h"
#include "common/controls.h"
#include "common/linesettings.h"
#include "common/menus.h"
#include "common/goldenfiles.h"
#include "common/replyingdevice.h"
#include "common/sendscript.h"
#include "common/programrig.h"
#include "common/settingsedit.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "core/script/downloadengine.h"
#include "core/script/scripthost.h"
#include "ui/windows/scriptbox.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString dataDir = QStringLiteral(VANTOR_TEST_DATA "/scripts");

struct Rig : ProgramRig
{
    void load(const QByteArray &script) { main->folder()->setScriptText(QString::fromLatin1(script)); }
    QString transcript(const QByteArray &wire) const
    {
        return QStringLiteral("wire: ") + goldenEscaped(wire) + QLatin1Char('\n') + goldenQuestions(prompts);
    }
};

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    void loopRunsAgainOnSecondDownload();
    void delayIsCountedInTicks();
    void escDuringLineWaitEndsDownload();
    void escStopsEndlessJumpLoop();
    void escStopsAWait();
    void deviceGoneDuringAWait();
    void selectionOnly();
    void typingDuringCharacterSendStays();
    void busyMarkerAndTimer();
    void boardLineChoosesBoard();
    void setupFieldsRewriteCustomBoard();
    void setupFastRateReachesTheLine();
    void setupReceiveBuffer_data();
    void setupReceiveBuffer();
    void capacities();
};

void TestDownload::golden_data()
{
    QTest::addColumn<QString>("name");
    const QStringList cases = QDir(dataDir).entryList({QStringLiteral("*.scp")}, QDir::Files, QDir::Name);
    for (const QString &file : cases)
        QTest::newRow(qPrintable(file)) << file.chopped(4);
}

void TestDownload::golden()
{
    QFETCH(QString, name);
    const QByteArray script = readGoldenFile(dataDir + QLatin1Char('/') + name + QStringLiteral(".scp"));
    Rig r;
    loadGoldenAnswers(dataDir + QLatin1Char('/') + name + QStringLiteral(".answers"), r.prompts);
    // NAME.device: a chip that answers what the script sends.
    const QByteArray rules = readGoldenFile(dataDir + QLatin1Char('/') + name + QStringLiteral(".device"));
    std::unique_ptr<ReplyingDevice> device;
    if (!rules.isEmpty())
        device = std::make_unique<ReplyingDevice>(r.pty->masterFd(), rules);
    r.load(script);
    QVERIFY(sendScript(*r.main, 0));
    QByteArray wire;
    if (device) {
        QTest::qWait(150);
        wire = device->received();
    } else {
        wire = r.pty->drain(150);
    }
    const QString got = r.transcript(wire);

    const QString expectedPath = dataDir + QLatin1Char('/') + name + QStringLiteral(".expected");
    if (qEnvironmentVariableIsSet("VANTOR_UPDATE_GOLDEN")) {
        QFile f(expectedPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(got.toLatin1());
    }
    QCOMPARE(got, QString::fromLatin1(readGoldenFile(expectedPath)));
    // The script box is never changed by a download.
    QCOMPARE(r.main->folder()->scriptText(), QString::fromLatin1(script));
    QVERIFY(!r.main->downloads()->isBusy());
    QVERIFY(!r.main->globals().AbortFlag);
    QVERIFY(!r.main->scriptTicker()->isEnabled());
}

void TestDownload::loopRunsAgainOnSecondDownload()
{
    Rig r;
    r.load("--<MARKER><Loc>\r\nA\r\n--<LOOP><Loc><3>\r\n");
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.pty->read(8), QByteArray("A\rA\rA\rA\r"));
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.pty->read(8), QByteArray("A\rA\rA\rA\r"));
    QCOMPARE(r.pty->drain(100), QByteArray());
}

void TestDownload::delayIsCountedInTicks()
{
    Rig r;
    r.load("--<DELAY>5\r\nA\r\nB\r\n");
    // The script ticker counts only while the download runs.
    const int first = r.main->scriptTicker()->count();
    QVERIFY(sendScript(*r.main, 0));
    const int ticks = r.main->scriptTicker()->count() - first;
    QCOMPARE(r.pty->read(4), QByteArray("A\rB\r"));
    QVERIFY2(ticks >= 10 && ticks <= 14, qPrintable(QString::number(ticks)));
}

void TestDownload::escDuringLineWaitEndsDownload()
{
    Rig r;
    r.load("A\r\n--<DELAY>30\r\nB\r\n");
    QTimer::singleShot(400, r.main.get(), [&] { QTest::keyClick(control<QLineEdit>(r.main->console(), "inputLine"), Qt::Key_Escape); });
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.pty->drain(200), QByteArray("A\r"));
    QVERIFY(!r.main->downloads()->isBusy());
    QVERIFY(!r.main->globals().AbortFlag);
}

void TestDownload::escStopsEndlessJumpLoop()
{
    Rig r;
    r.load("--<MARKER><A>\r\n--<NOTES>round\r\n--<JUMP><A>\r\n");
    QTimer::singleShot(300, r.main.get(), [&] { QTest::keyClick(control<QLineEdit>(r.main->console(), "inputLine"), Qt::Key_Escape); });
    QVERIFY(sendScript(*r.main, 0));
    QVERIFY(!r.main->downloads()->isBusy());
}

// Esc ends a wait at once, not when its time runs out.
void TestDownload::escStopsAWait()
{
    Rig r;
    r.load("? P\r\n--<WAIT><P=><10>\r\nNEXT\r\n");
    QTimer::singleShot(300, r.main.get(), [&] { QTest::keyClick(control<QLineEdit>(r.main->console(), "inputLine"), Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(sendScript(*r.main, 0));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(r.pty->drain(200), QByteArray("? P\r"));
    QVERIFY(r.prompts.asked.isEmpty());
    QVERIFY(!r.main->downloads()->isBusy());
    QVERIFY(!r.main->globals().AbortFlag);
}

// The device goes while the script waits: a message, and what came before
// stays in the receive window.
void TestDownload::deviceGoneDuringAWait()
{
    Rig r;
    r.prompts.answers.enqueue(Prompts::Answer::OK);
    r.load("? P\r\n--<WAIT><P=00000030><10>\r\nNEXT\r\n");
    QTimer::singleShot(100, r.main.get(), [&] { r.pty->write("P=000"); });
    QTimer::singleShot(400, r.main.get(), [&] { r.pty->closeMaster(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(sendScript(*r.main, 0));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(r.prompts.titles(), QStringList{QStringLiteral("Script Wait")});
    QVERIFY(r.prompts.asked.first().text.startsWith(QStringLiteral("The port closed while the script waited for a reply containing \"P=00000030\".")));
    QVERIFY(r.console()->receiveText().contains(QStringLiteral("P=000")));
    QVERIFY(!r.console()->transmitText().contains(QStringLiteral("NEXT")));
    QVERIFY(!r.main->downloads()->isBusy());
}

void TestDownload::selectionOnly()
{
    Rig r;
    r.load("A\r\nB\r\nC\r\n");
    r.main->folder()->scriptBox()->selectScript(3, 3); // "B\r\n"
    QVERIFY(sendScript(*r.main, 1));
    QCOMPARE(r.pty->drain(150), QByteArray("B\r"));
    // Nothing selected: the item cannot be chosen, and nothing is sent.
    r.main->folder()->scriptBox()->selectScript(0, 0);
    QVERIFY(!chooseMenuItem(r.main->menus().MenuFileSend[1]));
    QCOMPARE(r.pty->drain(100), QByteArray());
}

// While a script line goes out a character at a time, the user types the next
// line: the end of the send takes away only the line that went out.
void TestDownload::typingDuringCharacterSendStays()
{
    Rig r;
    auto *input = control<QLineEdit>(r.console(), "inputLine");
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral(" 5"); });
    const QString line = QStringLiteral("0123456789abcdefghij");
    QTimer::singleShot(40, r.console(), [&] { QTest::keyClicks(input, QStringLiteral("next")); });
    r.load(line.toLatin1() + "\r\n");
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.pty->read(21), line.toLatin1() + '\r');
    QCOMPARE(input->text(), QStringLiteral("next"));
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(r.pty->read(5), QByteArray("next\r"));
}

void TestDownload::busyMarkerAndTimer()
{
    Rig r;
    r.load("--<DELAY>2\r\nA\r\n");
    r.main->globals().AbortFlag = true; // cleared when the download starts
    bool busy = false, timer = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        busy = busy || r.main->downloads()->isBusy();
        timer = timer || r.main->scriptTicker()->isEnabled();
    });
    check.start(1);
    QVERIFY(sendScript(*r.main, 0));
    check.stop();
    QVERIFY(busy);
    QVERIFY(timer);
    QCOMPARE(r.pty->read(2), QByteArray("A\r"));
    QVERIFY(!r.main->downloads()->isBusy());
    QVERIFY(!r.main->scriptTicker()->isEnabled());
    QVERIFY(!r.main->globals().AbortFlag);
    // A second start while one runs is ignored.
    r.main->downloads()->setBusy(true);
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    QCOMPARE(r.pty->drain(100), QByteArray());
    r.main->downloads()->setBusy(false);
}

void TestDownload::boardLineChoosesBoard()
{
    Rig r;
    r.load("--<BOARD>370   \r\n--<BOARD>nothing\r\n--<BOARD>\r\nA\r\n");
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.main->globals().CurrentBoardTag, QStringLiteral("370"));
    QCOMPARE(r.main->comSettings().values().ctsValue, 1);
    QCOMPARE(r.pty->read(2), QByteArray("A\r"));
}

void TestDownload::setupFieldsRewriteCustomBoard()
{
    Rig r;
    r.load("--<setup><com>2\r\n--<setup><baud>19200\r\n--<setup><par>Even\r\n--<setup><dbit>7\r\n"
           "--<setup><sbit>2\r\n--<setup><cts>yes\r\n--<setup><dtr>No\r\n--<setup><Rbuf>2048\r\n"
           "--<setup><Tbuf>OFF\r\n--<setup><rcvNull>YES\r\n--<setup><reset>...\r\n--<setup><delay>off\r\n"
           "--<setup><autoCR>No\r\n--<setup><addr>03\r\n--<setup><bogus>1\r\n");
    QVERIFY(sendScript(*r.main, 0));
    const BoardEntry &custom = r.main->globals().Catalogue[0];
    QCOMPARE(custom.ComPort, QStringLiteral("2"));
    QCOMPARE(custom.Baud, QStringLiteral("19200"));
    QCOMPARE(custom.CtsMode, -1);
    QCOMPARE(custom.DtrMode, 0);
    QCOMPARE(custom.Address, QStringLiteral("03"));
    const ComSettingsValues cs = r.main->comSettings().values();
    QCOMPARE(cs.portSettings(), QStringLiteral("19200,E,7,2"));
    QCOMPARE(cs.portText(), QStringLiteral("2"));
    QCOMPARE(cs.ctsValue, 1);
    QCOMPARE(cs.buffIn, QStringLiteral("2048"));
    QCOMPARE(cs.buffOut, QStringLiteral("OFF"));
    QCOMPARE(cs.rcvNull, 1);
    QCOMPARE(cs.xmtDelay, QStringLiteral("OFF"));
    QVERIFY(!cs.autoCR);
    QCOMPARE(cs.addrText(), QStringLiteral("03"));
    QCOMPARE(r.main->globals().CurrentBoardTag, QStringLiteral("Custom"));
    QCOMPARE(control<QLabel>(r.main->console(), "statusLine")->text(),
             QStringLiteral(" Custom - Com2@19200,E,7,2 CTS/RTS Addr:03"));
}

// A fast rate set by a script reaches the line when the port next opens.
void TestDownload::setupFastRateReachesTheLine()
{
    Rig r;
    r.load("--<setup><baud>115200\r\n--<setup><reset>\r\nAB\r\n");
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.pty->read(3), QByteArray("AB\r"));
    LineSettings line;
    QVERIFY(readLineSettings(r.pty->masterFd(), line));
    QCOMPARE(line.baud, 115200);
    QCOMPARE(r.main->comSettings().values().baudText(), QStringLiteral("115200"));
    QCOMPARE(control<QLabel>(r.main->console(), "statusLine")->text(), QStringLiteral(" Custom - Com1@115200,N,8,1 "));
}

void TestDownload::setupReceiveBuffer_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("reads"); // whether the device's reply reaches the receive window

    QTest::newRow("in range") << QByteArray("2048") << "2048" << true;
    QTest::newRow("above the range") << QByteArray("100000") << "8192" << true;
    // A buffer that holds nothing is OFF, in the caption as in what is read.
    QTest::newRow("negative") << QByteArray("-512") << "OFF" << false;
    QTest::newRow("zero") << QByteArray("0") << "OFF" << false;
    QTest::newRow("off in small letters") << QByteArray("off") << "OFF" << false;
}

// A script's receive buffer as the buffer frame shows it, and what the
// console reads with it.
void TestDownload::setupReceiveBuffer()
{
    QFETCH(QByteArray, written);
    Rig r;
    ReplyingDevice chip(r.pty->masterFd(), "PING\\r|0|PONG\\r");
    r.load("--<setup><rbuf>" + written + "\r\nPING\r\n--<WAIT><PONG><1>\r\n");
    QVERIFY(sendScript(*r.main, 0));
    QTEST(r.main->comSettings().values().buffIn, "caption");
    QTRY_COMPARE(chip.received(), QByteArray("PING\r"));
    QFETCH(bool, reads);
    if (reads)
        QTRY_VERIFY(r.console()->receiveText().contains(QLatin1String("PONG")));
    else
        QVERIFY(!r.console()->receiveText().contains(QLatin1String("PONG")));
}

void TestDownload::capacities()
{
    // A sixth tag is ignored: the branch still asks its question.
    Rig r;
    r.prompts.answers.enqueue(Prompts::Answer::No);
    QByteArray script = "--<BRANCH><a><b><c><d><e><f> go?\r\n";
    // 101 different loop lines, each running its body twice, inside an outer
    // loop that runs twice: the first 100 are put back and run twice again;
    // the 101st is not registered, keeps its spent count and runs once.
    script += "--<MARKER><O>\r\n";
    for (int i = 0; i < 101; ++i) {
        const QByteArray n = QByteArray::number(i);
        script += "--<MARKER><L" + n + ">\r\nL" + n + "\r\n--<LOOP><L" + n + "><1>\r\n";
    }
    script += "--<LOOP><O><1>\r\n";
    r.load(script);
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.prompts.asked.size(), 1);
    QCOMPARE(r.prompts.asked.first().text, QStringLiteral(" go?"));
    const QByteArray wire = r.pty->drain(300);
    QCOMPARE(wire.count("L99\r"), 4);
    QCOMPARE(wire.count("L100\r"), 3);
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
