// SPDX-License-Identifier: GPL-3.0-or-later
// The port's control lines as a session drives them on ports of every kind:
// over RFC 2217 (a telnet server the test plays, and ser2net), over a raw
// TCP port, and on a pseudo-terminal. The switches and breaks are read on
// the wire; the lamps follow what the server reports.

#include "core/program/globals.h"
#include "core/settings/comsettingsvalues.h"
#include "serial/seriallink.h"
#include "serial/tcpconnection.h"
#include "session/portsession.h"
#include "common/linesettings.h"
#include "common/pty.h"
#include "common/ser2net.h"
#include "common/telnetpeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace telnet;
using Result = ControlLines::Result;

namespace {

// SET-CONTROL, the code both the line switches and the flow control use.
constexpr int SetControl = 5;

QByteArray control(int value)
{
    return comPort(SetControl, QByteArray(1, char(value)));
}

// The SET-CONTROL values in what a client sent, in order.
QList<int> controlValues(const QByteArray &heard)
{
    const QByteArray start = bytes({IAC, SB, ComPort, SetControl});
    QList<int> values;
    for (qsizetype at = heard.indexOf(start); at >= 0 && at + start.size() < heard.size();
         at = heard.indexOf(start, at + 1))
        values.append(quint8(heard.at(at + start.size())));
    return values;
}

int listIndex(const QStringList &items, const char *text)
{
    return int(items.indexOf(QLatin1String(text)));
}

// A session with the settings a run starts with (9600,N,8,1, no handshake)
// on a device of the test's choosing.
struct Session
{
    explicit Session(const QString &device)
    {
        values.comIndex = 0;
        values.baudIndex = listIndex(ComSettingsLists::baudRates(), "9600");
        values.parityIndex = listIndex(ComSettingsLists::parities(), "None");
        values.dataIndex = listIndex(ComSettingsLists::dataBits(), "8");
        values.stopIndex = 0;
        values.addrIndex = 0;
        values.buffIn = QStringLiteral("8192");
        values.buffOut = QStringLiteral("4096");
        values.xmtDelay = QStringLiteral("OFF");
        session.setDevice(device);
    }

    // A step as the rows name it: "DTR on", "RTS off", "break 300" (ms), or
    // "write 2000" (bytes handed to the link, which does not wait for them).
    Result run(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const int number = words.value(1).toInt();
        if (words[0] == QLatin1String("break"))
            return session.sendBreak(number);
        if (words[0] == QLatin1String("write"))
            return session.link().write(QByteArray(number, 'x')) ? Result::Done : Result::Failed;
        const OutputLine line = words[0] == QLatin1String("DTR") ? OutputLine::Dtr : OutputLine::Rts;
        return session.setOutputLine(line, words[1] == QLatin1String("on"), false);
    }

    const ControlLines &lines() const { return session.controlLines(); }

    Globals globals;
    ComSettingsValues values;
    PortSession session{globals, [this] { return values; }, 1 << 16};
};

QString rfc2217(quint16 port)
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
}

// A peer that answers every request as taken, with the value asked for, the
// line switches and the break among them.
void answerAsAsked(TelnetPeer &peer)
{
    peer.answer = takenAsAsked;
}

// Writes a mark after everything sent so far and waits until the peer has
// it: all that came before it has been read then.
bool sendMark(Session &s, TelnetPeer &peer)
{
    if (s.session.write("END\r") != PortSession::WriteResult::Written)
        return false;
    return QTest::qWaitFor([&] { return peer.heard.endsWith("END\r"); }, 10000);
}

} // namespace

class TestRemoteLines : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void switchesOnTheWire_data();
    void switchesOnTheWire();
    void switchesAppliedAtOpen_data();
    void switchesAppliedAtOpen();
    void switchesKeptAcrossAReconnect();
    void lampsFollowTheServer_data();
    void lampsFollowTheServer();
    void portsWithoutLines_data();
    void portsWithoutLines();
    void throughSer2net();
};

// A connection closed in a test says goodbye on its own: it is let finish,
// so that none is left behind when the test program ends.
void TestRemoteLines::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(TcpConnection::closingCount(), 0, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestRemoteLines::switchesOnTheWire_data()
{
    QTest::addColumn<int>("cts"); // the CTS box: 1 the RTS/CTS handshake
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("wire"); // what the server gets, exactly

    QTest::newRow("DTR off") << 0 << QStringList{"DTR off"} << control(9);
    QTest::newRow("DTR on") << 0 << QStringList{"DTR on"} << control(8);
    QTest::newRow("RTS on") << 0 << QStringList{"RTS on"} << control(11);
    QTest::newRow("RTS off") << 0 << QStringList{"RTS off"} << control(12);
    // Not offered as a switch then, but a script that asks for it means it.
    QTest::newRow("RTS off under the RTS/CTS handshake") << 1 << QStringList{"RTS off"} << control(12);
    QTest::newRow("a reset pulse on DTR") << 0 << QStringList{"DTR off", "DTR on"} << control(9) + control(8);
    QTest::newRow("RTS off, then DTR off") << 0 << QStringList{"RTS off", "DTR off"} << control(12) + control(9);
    QTest::newRow("a break") << 0 << QStringList{"break 300"} << control(5) + control(6);
    // At 9600 baud the line takes about a second for it: the break waits.
    QTest::newRow("a break after a long write: the data goes first")
        << 0 << QStringList{"write 2000", "break 100"} << QByteArray(2000, 'x') + control(5) + control(6);
}

// Each switch and each break is its SET-CONTROL request on the wire, in the
// order given, and a break ends (6) no sooner than its time after it began.
void TestRemoteLines::switchesOnTheWire()
{
    QFETCH(int, cts);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, wire);
    TelnetPeer peer;
    answerAsAsked(peer);
    QElapsedTimer clock;
    QMap<int, qint64> heardAt; // SET-CONTROL value: when the peer read it
    const auto asAsked = peer.answer;
    peer.answer = [&](int code, const QByteArray &value) {
        if (code == SetControl && !value.isEmpty() && clock.isValid())
            heardAt[quint8(value.at(0))] = clock.elapsed();
        return asAsked(code, value);
    };
    Session s(rfc2217(peer.port()));
    s.values.ctsValue = cts;
    QVERIFY(s.session.open());
    const qsizetype mark = peer.heard.size();

    clock.start();
    qint64 breakStart = -1;
    int breakMs = 0;
    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith(QLatin1String("break"))) {
            breakStart = clock.elapsed();
            breakMs = step.section(QLatin1Char(' '), 1).toInt();
        }
        QCOMPARE(s.run(step), Result::Done);
    }
    QVERIFY(sendMark(s, peer));
    QCOMPARE(peer.heard.mid(mark), wire + "END\r");
    if (breakStart >= 0) {
        QVERIFY(heardAt.contains(5) && heardAt.contains(6));
        QVERIFY2(heardAt[6] - breakStart >= breakMs,
                 qPrintable(QStringLiteral("the break ended %1 ms after it began").arg(heardAt[6] - breakStart)));
        QVERIFY(!s.session.breakRunning());
    }
    QVERIFY(s.session.isOpen());
}

void TestRemoteLines::switchesAppliedAtOpen_data()
{
    QTest::addColumn<int>("cts");        // the CTS box: 1 the RTS/CTS handshake
    QTest::addColumn<int>("dtrBox");     // the DTR box: 1 the DTR/DSR handshake
    QTest::addColumn<QStringList>("steps"); // while the port is closed
    QTest::addColumn<QList<int>>("atOpen"); // SET-CONTROL values after the settings

    QTest::newRow("nothing switched: nothing sent") << 0 << 0 << QStringList() << QList<int>();
    QTest::newRow("DTR off") << 0 << 0 << QStringList{"DTR off"} << QList<int>{9};
    QTest::newRow("RTS off") << 0 << 0 << QStringList{"RTS off"} << QList<int>{12};
    QTest::newRow("both off") << 0 << 0 << QStringList{"RTS off", "DTR off"} << QList<int>{9, 12};
    // Every port raises both lines as it opens.
    QTest::newRow("off, then on again: nothing sent") << 0 << 0 << QStringList{"DTR off", "DTR on", "RTS on"}
                                                      << QList<int>();
    QTest::newRow("RTS off under the RTS/CTS handshake: left on")
        << 1 << 0 << QStringList{"RTS off"} << QList<int>();
    QTest::newRow("DTR off under RTS/CTS: put off") << 1 << 0 << QStringList{"DTR off", "RTS off"} << QList<int>{9};
    QTest::newRow("DTR off with the DTR box ticked: left on") << 0 << 1 << QStringList{"DTR off"} << QList<int>();
}

// A switch set while the port is closed is kept, and goes to the server at
// each open once the settings are agreed; a switch that is on, or a line
// the handshake drives, sends nothing.
void TestRemoteLines::switchesAppliedAtOpen()
{
    QFETCH(int, cts);
    QFETCH(int, dtrBox);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, atOpen);
    TelnetPeer peer;
    answerAsAsked(peer);
    Session s(rfc2217(peer.port()));
    s.values.ctsValue = cts;
    s.values.dtrValue = dtrBox;
    for (const QString &step : std::as_const(steps))
        QCOMPARE(s.run(step), Result::Kept);

    // The flow control setting comes first: it is the last of the settings.
    const QList<int> expected = QList<int>{cts == 1 ? 3 : 1} + atOpen;
    for (int open = 1; open <= 2; ++open) {
        const qsizetype mark = peer.heard.size();
        QVERIFY2(s.session.open(), qPrintable(s.session.link().errorString()));
        QVERIFY(sendMark(s, peer));
        QCOMPARE(controlValues(peer.heard.mid(mark)), expected);
        s.session.close();
        QTRY_COMPARE(peer.socket->state(), QAbstractSocket::UnconnectedState);
    }
}

// The server drops the connection and takes the next: once the port is
// back, the switches that are off are put off again on the new connection,
// after its settings, and the lamps show what it reports.
void TestRemoteLines::switchesKeptAcrossAReconnect()
{
    TelnetPeer peer;
    answerAsAsked(peer);
    Session s(rfc2217(peer.port()));
    QCOMPARE(s.run(QStringLiteral("DTR off")), Result::Kept);
    QVERIFY(s.session.open());
    QCOMPARE(s.run(QStringLiteral("RTS off")), Result::Done);

    const qsizetype mark = peer.heard.size();
    peer.socket->disconnectFromHost();
    QTRY_VERIFY(!s.session.isOpen());
    QVERIFY(!s.lines().inputsAvailable());
    // Back once the new connection has stayed up a while.
    QTRY_VERIFY_WITH_TIMEOUT(s.session.isOpen(), 15000);
    QVERIFY(sendMark(s, peer));
    QCOMPARE(controlValues(peer.heard.mid(mark)), (QList<int>{1, 9, 12}));
    QVERIFY(s.lines().inputsAvailable());
    peer.socket->write(comPort(107, QByteArray(1, char(0x10))));
    QTRY_COMPARE(int(s.lines().inputs()), int(InputLines::ClearToSend));
}

void TestRemoteLines::lampsFollowTheServer_data()
{
    QTest::addColumn<int>("atOpen");          // the state reported while the port opens; -1: none
    QTest::addColumn<QList<int>>("reported"); // NOTIFY-MODEMSTATE values, one after the other
    QTest::addColumn<QList<int>>("lamps");    // InputLines bits after each

    using namespace InputLines;
    QTest::newRow("CTS on and off") << -1 << QList<int>{0x10, 0x00} << QList<int>{ClearToSend, 0};
    QTest::newRow("each line, then all")
        << -1 << QList<int>{0x20, 0x80, 0x40, 0xF0}
        << QList<int>{DataSetReady, CarrierDetect, RingIndicator, All};
    // The low bits tell of changes since the last report, not of lines.
    QTest::newRow("change bits light no lamp") << -1 << QList<int>{0x1F, 0x0F} << QList<int>{ClearToSend, 0};
    QTest::newRow("reported while the port opens")
        << 0x30 << QList<int>{0x00} << QList<int>{0};
}

// NOTIFY-MODEMSTATE from the server turns the lamps on and off as it comes,
// without polling, with changed() for each change; closing the port puts
// them out and says why.
void TestRemoteLines::lampsFollowTheServer()
{
    QFETCH(int, atOpen);
    QFETCH(QList<int>, reported);
    QFETCH(QList<int>, lamps);
    const auto modemState = [](int bits) { return comPort(107, QByteArray(1, char(bits))); };
    TelnetPeer peer;
    peer.answer = [&](int code, const QByteArray &value) {
        // The first report follows the client's mask, before the open ends.
        if (code == 11 && atOpen >= 0)
            return modemState(atOpen);
        return takenAsAsked(code, value);
    };
    Session s(rfc2217(peer.port()));
    QVERIFY(s.session.open());
    QVERIFY(s.lines().inputsAvailable());
    QCOMPARE(s.lines().unavailableReason(), QString());
    QCOMPARE(int(s.lines().inputs()), qMax(0, atOpen));

    QSignalSpy changed(&s.lines(), &ControlLines::changed);
    int changes = 0;
    int shown = qMax(0, atOpen);
    for (qsizetype i = 0; i < reported.size(); ++i) {
        peer.socket->write(modemState(reported[i]));
        changes += lamps[i] != shown ? 1 : 0;
        shown = lamps[i];
        QTRY_COMPARE(changed.count(), changes);
        QCOMPARE(int(s.lines().inputs()), lamps[i]);
    }
    // Data after the last report: once it is in, the report has been taken,
    // and no further change was told.
    QByteArray got;
    connect(&s.session, &PortSession::received, this, [&got](const QByteArray &bytes) { got += bytes; });
    peer.socket->write("PAST\r");
    QTRY_COMPARE(got, QByteArray("PAST\r"));
    QCOMPARE(changed.count(), changes);

    s.session.close();
    QVERIFY(!s.lines().inputsAvailable());
    QCOMPARE(int(s.lines().inputs()), 0);
    QCOMPARE(s.lines().unavailableReason(), QStringLiteral("The port is closed."));
}

void TestRemoteLines::portsWithoutLines_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason");
    QTest::newRow("tcp://") << "tcp"
                            << "A tcp:// port carries data only, no control lines; a port its server offers as "
                               "rfc2217:// has them.";
    QTest::newRow("a pseudo-terminal") << "pty" << "A pseudo-terminal has no control lines.";
}

// A port without control lines shows the lamps as not available and says
// why; the switches and the break come back Unavailable (the switch keeps
// the wish), nothing goes to the far side for them, and data still flows.
void TestRemoteLines::portsWithoutLines()
{
    QFETCH(QString, port);
    QFETCH(QString, reason);
    TelnetPeer server; // a plain TCP server here: it greets with nothing
    server.greeting.clear();
    Pty pty;
    const bool tcp = port == QLatin1String("tcp");
    Session s(tcp ? QStringLiteral("tcp://127.0.0.1:%1").arg(server.port()) : pty.slavePath());
    QVERIFY2(s.session.open(), qPrintable(s.session.link().errorString()));

    QVERIFY(!s.lines().inputsAvailable());
    QCOMPARE(s.lines().unavailableReason(), reason);
    QCOMPARE(int(s.lines().inputs()), 0);
    for (const char *step : {"DTR off", "RTS off", "DTR on", "break 100"})
        QCOMPARE(s.run(QLatin1String(step)), Result::Unavailable);
    QVERIFY(!s.lines().isOn(OutputLine::Rts));

    QCOMPARE(s.session.write("AFTER\r"), PortSession::WriteResult::Written);
    QVERIFY(s.session.isOpen());
    if (tcp)
        QTRY_COMPARE(server.heard, QByteArray("AFTER\r"));
    else
        QCOMPARE(pty.read(6), QByteArray("AFTER\r"));
}

// Against ser2net: the switches and a break go through its RFC 2217 port
// without ending the connection, and its answers to them (ser2net 4 answers
// a break on and off alike with SET-CONTROL 5, and says nothing to a line it
// cannot set) leave the next open's settings alone. (ser2net serves a
// pseudo-terminal, which has no lines: what they do there cannot be seen,
// only that all else goes on.)
void TestRemoteLines::throughSer2net()
{
    if (ser2netExecutable().isEmpty())
        QSKIP(qPrintable(ser2netMissing()));
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    Pty &line = server.telnetLine();
    Session s(rfc2217(server.telnetPort()));
    QCOMPARE(s.run(QStringLiteral("DTR off")), Result::Kept); // sent at the open
    QVERIFY2(s.session.open(), qPrintable(s.session.link().errorString()));

    for (const char *step : {"RTS off", "break 100", "DTR on", "RTS on", "DTR off"})
        QCOMPARE(s.run(QLatin1String(step)), Result::Done);
    QCOMPARE(s.session.write("AFTER\r"), PortSession::WriteResult::Written);
    QCOMPARE(line.read(6), QByteArray("AFTER\r"));
    QByteArray got;
    connect(&s.session, &PortSession::received, this, [&got](const QByteArray &bytes) { got += bytes; });
    QVERIFY(line.write("BACK\r"));
    QTRY_COMPARE(got, QByteArray("BACK\r"));
    QVERIFY(s.session.isOpen());

    // Reopened at another rate, DTR still off: the settings are taken.
    s.session.close();
    s.values.baudIndex = listIndex(ComSettingsLists::baudRates(), "19200");
    QVERIFY2(s.session.open(), qPrintable(s.session.link().errorString()));
    QCOMPARE(s.session.sendBreak(50), Result::Done);
    LineSettings far;
    QVERIFY(readLineSettings(line.masterFd(), far));
    QCOMPARE(far.baud, 19200);
    QCOMPARE(s.session.write("AGAIN\r"), PortSession::WriteResult::Written);
    QCOMPARE(line.read(6), QByteArray("AGAIN\r"));
}

QTEST_GUILESS_MAIN(TestRemoteLines)
#include "tst_remotelines.moc"
