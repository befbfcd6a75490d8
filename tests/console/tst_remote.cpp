// SPDX-License-Identifier: GPL-3.0-or-later
// A board on another machine behind ser2net: typing, receiving, the line's
// rate, the server going away and coming back, a host that does not answer
// and a connection lost in the middle of a download, all as a user meets
// them in the console.

#include "ui/main/commain.h"
#include "common/numberedscript.h"
#include "common/controls.h"
#include "common/linesettings.h"
#include "common/menus.h"
#include "common/pacedchip.h"
#include "common/programrig.h"
#include "common/ser2net.h"
#include "common/settingsedit.h"
#include "core/settings/comsettingsvalues.h"
#include "serial/seriallink.h"
#include "ui/console/console.h"
#include "ui/console/statuslight.h"
#include "ui/script/downloadcontroller.h"
#include "ui/windows/folder.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <memory>

class TestRemote : public QObject
{
    Q_OBJECT
private slots:
    void typingAndReceiving_data();
    void typingAndReceiving();
    void serverGoneAndBack();
    void hostThatDoesNotAnswer();
    void connectionLostDuringDownload();
    void escStopsWhatTheServerHolds();
    void serverKilledWhileADownloadWaits();
};

namespace {

struct Rig : ProgramRig
{
    Console *console = ProgramRig::console();
    QLineEdit *input = control<QLineEdit>(console, "inputLine");

    void useDevice(const QString &device) { qputenv("VANTOR_COM1", device.toLocal8Bit()); }
    void send(const QString &line)
    {
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }
    QString portState() const { return control<QAbstractButton>(main->statusBar(), "portState")->text(); }
};

QString address(const char *scheme, quint16 port)
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
}

int baudIndex(const QString &rate)
{
    return int(ComSettingsLists::baudRates().indexOf(rate));
}

// A board at 9600 baud (960 bytes a second) behind ser2net, with a long
// script loaded.
struct SlowBoard
{
    Ser2net server;
    std::unique_ptr<PacedChip> chip;
    QByteArray script = numberedScript(2000);

    bool start(Rig &r)
    {
        if (!server.start())
            return false;
        r.useDevice(address("rfc2217", server.telnetPort()));
        changeSettings(r.cs(), [](ComSettingsValues &v) { v.baudIndex = baudIndex(QStringLiteral("9600")); });
        r.folder()->setScriptText(QString::fromLatin1(script));
        r.g().ScriptChanged = false;
        chip = std::make_unique<PacedChip>(server.telnetLine().masterFd(), 960);
        return true;
    }
};

} // namespace

void TestRemote::typingAndReceiving_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("farBaud"); // the far line's rate once Vantor has opened at 115200
    QTest::newRow("RFC 2217: the rate is sent") << "rfc2217" << 115200;
    QTest::newRow("raw TCP: the line keeps ser2net's rate") << "tcp" << 9600;
}

void TestRemote::typingAndReceiving()
{
    QFETCH(QString, scheme);
    QFETCH(int, farBaud);
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    const bool telnet = scheme == QLatin1String("rfc2217");
    Pty &line = telnet ? server.telnetLine() : server.rawLine();
    Rig r;
    r.useDevice(address(qPrintable(scheme), telnet ? server.telnetPort() : server.rawPort()));
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.baudIndex = baudIndex(QStringLiteral("115200")); });

    r.send(QStringLiteral("? P"));
    QCOMPARE(line.read(4, 5000), QByteArray("? P\r"));
    QVERIFY(r.console->isPortOpen());
    QCOMPARE(r.portState(), QStringLiteral("COM1: 127.0.0.1:%1 open").arg(telnet ? server.telnetPort() : server.rawPort()));
    LineSettings settings;
    QVERIFY(readLineSettings(line.masterFd(), settings));
    QCOMPARE(settings.baud, farBaud);

    // Every byte from the board, 0xFF (the telnet escape) among them.
    QVERIFY(line.write(QByteArray("P=100\r\xff\x01", 8)));
    QTRY_VERIFY2(r.console->receiveText().contains(QLatin1String("P=100<13>")), qPrintable(r.console->receiveText()));
    QTRY_VERIFY2(r.console->receiveText().contains(QChar(0xFF) + QLatin1String("<1>")), qPrintable(r.console->receiveText()));
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestRemote::serverGoneAndBack()
{
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    Rig r;
    r.useDevice(address("rfc2217", server.telnetPort()));
    r.send(QStringLiteral("one"));
    QCOMPARE(server.telnetLine().read(4, 5000), QByteArray("one\r"));

    server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(r.console->receiveText().endsWith(QLatin1String("--<disconnected>--\r\n")), 5000);
    QCOMPARE(r.console->sendLightColor(), StatusLight::Closed);
    QVERIFY(r.portState().endsWith(QLatin1String(" disconnected")));

    QVERIFY2(server.start(), qPrintable(server.problem()));
    QTRY_VERIFY_WITH_TIMEOUT(r.console->receiveText().endsWith(QLatin1String("--<reconnected>--\r\n")), 5000);
    QVERIFY(r.portState().endsWith(QLatin1String(" open")));
    // What the board says now shows without typing first.
    QVERIFY(server.telnetLine().write("ready\r"));
    QTRY_VERIFY(r.console->receiveText().contains(QLatin1String("--<reconnected>--\r\nready<13>")));
    QVERIFY(r.prompts.asked.isEmpty());
}

// A server that takes the connection and never speaks: the open error comes
// within about 5 seconds, and the window goes on painting meanwhile.
void TestRemote::hostThatDoesNotAnswer()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    Rig r;
    r.useDevice(address("rfc2217", silent.serverPort()));
    int ticks = 0;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
    painter.start(100);
    QElapsedTimer clock;
    clock.start();
    r.send(QStringLiteral("hello"));
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QCOMPARE(r.prompts.asked.size(), 1);
    QVERIFY(r.prompts.asked.constFirst().title.startsWith(QLatin1String("Com Error")));
    QVERIFY2(r.prompts.asked.constFirst().text.contains(QLatin1String("5 s")) ||
                 r.prompts.asked.constFirst().text.contains(QLatin1String("answer")),
             qPrintable(r.prompts.asked.constFirst().text));
    QVERIFY(!r.console->isPortOpen());
    QVERIFY(r.console->transmitText().isEmpty());
}

// The connection drops while a script goes out: the download ends with the
// open error, what the board said before stays in the receive window, and
// the transmit window shows what went out up to the loss.
void TestRemote::connectionLostDuringDownload()
{
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    Rig r;
    r.useDevice(address("rfc2217", server.telnetPort()));
    QByteArray script;
    for (int i = 0; i < 400; ++i)
        script += "line " + QByteArray::number(i) + "\r\n--<DELAY>10\r\n";
    r.folder()->setScriptText(QString::fromLatin1(script));
    r.g().ScriptChanged = false;

    // The board answers the first line; once that is shown, its server goes
    // away.
    QByteArray heard;
    bool answered = false;
    QTimer board;
    QObject::connect(&board, &QTimer::timeout, [&] {
        heard += server.telnetLine().drain(0);
        if (!answered && heard.startsWith("line 0\r")) {
            answered = true;
            server.telnetLine().write("OK 0\r");
        } else if (answered && r.console->receiveText().contains(QLatin1String("OK 0<13>"))) {
            board.stop();
            server.kill();
        }
    });
    board.start(20);
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    QTRY_VERIFY_WITH_TIMEOUT(!r.main->downloads()->isBusy(), 20000);

    QVERIFY(r.console->receiveText().contains(QLatin1String("OK 0<13>")));
    QVERIFY(r.console->receiveText().contains(QLatin1String("--<disconnected>--")));
    QVERIFY(r.console->transmitText().startsWith(QLatin1String("line 0<cr>")));
    QVERIFY(!r.console->transmitText().contains(QLatin1String("line 399")));
    QVERIFY(!r.prompts.titles().isEmpty());
    QVERIFY(r.prompts.titles().constLast().startsWith(QLatin1String("Com Error")));
}

// Esc during a download to a slow board: the download ends, and the board
// gets little more than it had (the lead allowed to the line, 1 KiB at
// 9600 baud); the next line typed follows at once.
void TestRemote::escStopsWhatTheServerHolds()
{
    Rig r;
    SlowBoard board;
    QVERIFY2(board.start(r), qPrintable(board.server.problem()));
    qint64 atEsc = -1;
    qint64 shownAhead = -1; // what the window counts as sent beyond what the board had
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, r.console, [&] {
        if (board.chip->receivedCount() < 2000)
            return;
        watch.stop();
        atEsc = board.chip->receivedCount();
        shownAhead = r.console->session().link().bytesTaken() - atEsc;
        QTest::keyClick(r.input, Qt::Key_Escape);
    });
    watch.start(10);
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    QVERIFY(atEsc > 0);
    QVERIFY(!r.main->downloads()->isBusy());

    r.send(QStringLiteral("next"));
    QTRY_VERIFY_WITH_TIMEOUT(board.chip->received().endsWith("next\r"), 20000);
    board.chip->stop();
    const QByteArray before = board.chip->received().chopped(5);
    QCOMPARE(before, scriptOnWire(board.script).left(before.size()));
    const qint64 afterEsc = before.size() - atEsc;
    qInfo("at Esc the window counted %lld bytes more than the board had; %lld reached it after Esc",
          shownAhead, afterEsc);
    QVERIFY2(shownAhead <= 4096, qPrintable(QString::number(shownAhead)));
    QVERIFY2(afterEsc <= 2048, qPrintable(QString::number(afterEsc)));
}

// ser2net killed while a download waits for a slow board: the write error
// is marked in the transmit window, and what the window counts as sent is
// what the board got, give or take what the server held when it died.
void TestRemote::serverKilledWhileADownloadWaits()
{
    Rig r;
    SlowBoard board;
    QVERIFY2(board.start(r), qPrintable(board.server.problem()));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, r.console, [&] {
        if (board.chip->receivedCount() < 2000)
            return;
        watch.stop();
        board.server.kill();
    });
    watch.start(10);
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    QVERIFY(!r.main->downloads()->isBusy());

    const QString sent = r.console->transmitText();
    QVERIFY2(sent.contains(QLatin1String("\r\n[Write Error] ")), qPrintable(sent.right(200)));
    QVERIFY(!sent.contains(QLatin1String("line 01999")));
    // The board reads what was already on its line; what is left over was
    // lost in the server.
    const qint64 taken = r.console->session().link().bytesTaken();
    QTRY_VERIFY_WITH_TIMEOUT(taken - board.chip->receivedCount() <= 2048, 20000);
    qInfo("counted as sent: %lld; the board got %lld", taken, board.chip->receivedCount());
    QVERIFY(board.chip->receivedCount() <= taken);
}

QTEST_MAIN(TestRemote)
#include "tst_remote.moc"
