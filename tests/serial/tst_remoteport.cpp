// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/remoteport.h"
#include "serial/devices.h"
#include "common/linesettings.h"
#include "common/pty.h"
#include "common/ser2net.h"
#include "common/telnetpeer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using Kind = RemotePort::Address::Kind;
using namespace telnet;

namespace {

QByteArray everyByteValue()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    return all;
}

// Everything the port delivers until at least n bytes have come.
QByteArray receive(RemotePort &port, qsizetype n, int timeoutMs = 10000)
{
    QByteArray got = port.readAll();
    QSignalSpy arrived(&port, &RemotePort::readyRead);
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < n && !deadline.hasExpired()) {
        arrived.wait(100);
        got += port.readAll();
    }
    return got;
}

// Whether this kernel keeps data bits and parity on a pseudo-terminal:
// recent ones hold it at 8 bits without parity, whatever is set.
bool ptyKeepsLineFormat()
{
    Pty pty;
    const int slave = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (slave < 0)
        return false;
    termios t{};
    tcgetattr(slave, &t);
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE)) | CS7 | PARENB;
    tcsetattr(slave, TCSANOW, &t);
    LineSettings kept;
    readLineSettings(pty.masterFd(), kept);
    ::close(slave);
    return kept.dataBits == 7 && kept.parity == 'E';
}

RemotePort::Address local(Kind kind, quint16 port)
{
    return {kind, QStringLiteral("127.0.0.1"), port};
}

RemotePort::Address addressOf(const Ser2net &server, Kind kind)
{
    return local(kind, kind == Kind::Raw ? server.rawPort() : server.telnetPort());
}

Pty &lineOf(Ser2net &server, Kind kind)
{
    return kind == Kind::Raw ? server.rawLine() : server.telnetLine();
}

RemotePort::Address addressOf(const TelnetPeer &peer, Kind kind = Kind::Rfc2217)
{
    return local(kind, peer.port());
}

} // namespace

class TestRemotePort : public QObject
{
    Q_OBJECT
private slots:
    void parseAddress_data();
    void parseAddress();
    void bytesPassBothWays_data();
    void bytesPassBothWays();
    void settingsReachTheLine_data();
    void settingsReachTheLine();
    void rawPortSendsNoControl();
    void settingsOnTheWire_data();
    void settingsOnTheWire();
    void settingsRefusedOrUnanswered_data();
    void settingsRefusedOrUnanswered();
    void telnetCommandsSplitAcrossReads();
    void openFailsClearly_data();
    void openFailsClearly();
    void closeDeliversWhatWasWritten();
    void serverGoesAwayAndComesBack_data();
    void serverGoesAwayAndComesBack();
};

void TestRemotePort::parseAddress_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<DeviceForm>("form");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const auto remote = DeviceForm::Remote;
    const auto bad = DeviceForm::BadAddress;
    const auto path = DeviceForm::Path;
    QTest::newRow("rfc2217, a name") << "rfc2217://lab-pi.local:2000" << remote << true << "lab-pi.local" << 2000;
    QTest::newRow("tcp, an address") << "tcp://192.168.1.20:4001" << remote << false << "192.168.1.20" << 4001;
    QTest::newRow("scheme in capitals") << "RFC2217://host:1" << remote << true << "host" << 1;
    QTest::newRow("tcp in capitals") << "TCP://host:2000" << remote << false << "host" << 2000;
    QTest::newRow("mixed-case tcp, top port") << "Tcp://host:65535" << remote << false << "host" << 65535;
    QTest::newRow("IPv6 in brackets") << "rfc2217://[fe80::1]:3000" << remote << true << "fe80::1" << 3000;
    QTest::newRow("IPv6 loopback") << "tcp://[::1]:7" << remote << false << "::1" << 7;
    QTest::newRow("port 0") << "tcp://host:0" << bad << false << "" << 0;
    QTest::newRow("port too high") << "tcp://host:65536" << bad << false << "" << 0;
    QTest::newRow("port far too long") << "tcp://host:0000002000" << bad << false << "" << 0;
    QTest::newRow("no port") << "rfc2217://host" << bad << false << "" << 0;
    QTest::newRow("tcp, no port") << "tcp://host" << bad << false << "" << 0;
    QTest::newRow("empty port") << "rfc2217://host:" << bad << false << "" << 0;
    QTest::newRow("port with a sign") << "tcp://host:+80" << bad << false << "" << 0;
    QTest::newRow("port with letters") << "tcp://host:80x" << bad << false << "" << 0;
    QTest::newRow("no host") << "tcp://:2000" << bad << false << "" << 0;
    QTest::newRow("IPv6 without brackets") << "tcp://::1:2000" << bad << false << "" << 0;
    QTest::newRow("brackets around a name") << "tcp://[host]:2000" << bad << false << "" << 0;
    QTest::newRow("a path after the port") << "tcp://host:2000/dev" << bad << false << "" << 0;
    QTest::newRow("telnet") << "telnet://host:23" << bad << false << "" << 0;
    QTest::newRow("telnet in capitals") << "TELNET://host:23" << bad << false << "" << 0;
    QTest::newRow("one slash") << "tcp:/host:2000" << path << false << "" << 0;
    QTest::newRow("host and port, no scheme") << "host:2000" << path << false << "" << 0;
    QTest::newRow("empty") << "" << path << false << "" << 0;
    QTest::newRow("a device path") << "/dev/ttyUSB0" << path << false << "" << 0;
    QTest::newRow("a device name") << "ttyACM0" << path << false << "" << 0;
    QTest::newRow("a path with a colon") << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0" << path << false << ""
                                         << 0;
}

// One test of what names a port on another machine: the address the
// device list calls remote is the one the link opens as remote, and the
// other way round.
void TestRemotePort::parseAddress()
{
    QFETCH(QString, device);
    QFETCH(DeviceForm, form);
    QFETCH(bool, rfc2217);
    QFETCH(QString, host);
    QFETCH(int, port);
    QCOMPARE(deviceForm(device), form);
    const auto address = RemotePort::parseAddress(device);
    QCOMPARE(address.has_value(), form == DeviceForm::Remote);
    QCOMPARE(isRemoteDevice(device), address.has_value());
    if (!address)
        return;
    QCOMPARE(address->kind, rfc2217 ? Kind::Rfc2217 : Kind::Raw);
    QCOMPARE(address->host, host);
    QCOMPARE(int(address->port), port);
}

void TestRemotePort::bytesPassBothWays_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("rfc2217") << Kind::Rfc2217;
    QTest::newRow("raw") << Kind::Raw;
}

// Every byte value, 0xFF among them (the telnet escape), whole and at the
// edges of writes, arrives unchanged in both directions.
void TestRemotePort::bytesPassBothWays()
{
    QFETCH(Kind, kind);
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    RemotePort port;
    QVERIFY2(port.open(addressOf(server, kind), 5000), qPrintable(port.errorString()));
    Pty &line = lineOf(server, kind);

    const QByteArray block = everyByteValue().repeated(64);
    const QList<QByteArray> writes{block, bytes({0xFF}), bytes({0xFF, 0x00, 'x', 0xFF}), bytes({0xFF, 0xFF})};
    QByteArray sent;
    for (const QByteArray &w : writes) {
        QVERIFY(port.write(w));
        sent += w;
    }
    QCOMPARE(line.read(int(sent.size()), 10000), sent);
    QTRY_COMPARE(port.bytesToWrite(), 0);

    for (const QByteArray &w : writes)
        QVERIFY(line.write(w));
    QCOMPARE(receive(port, sent.size()), sent);
}

void TestRemotePort::settingsReachTheLine_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<bool>("rtsCts");

    QTest::newRow("115200 N81") << 115200 << QChar('N') << 8 << "1" << false;
    QTest::newRow("921600 N82, RTS/CTS") << 921600 << QChar('N') << 8 << "2" << true;
    QTest::newRow("a rate off the list, 7E1") << 250000 << QChar('E') << 7 << "1" << false;
    QTest::newRow("300 O72, RTS/CTS") << 300 << QChar('O') << 7 << "2" << true;
    QTest::newRow("mark") << 19200 << QChar('M') << 8 << "1" << false;
    QTest::newRow("space, 5 bits") << 19200 << QChar('S') << 5 << "1" << false;
    // Sent as 00 01 FF FF: escaped inside the subnegotiation.
    QTest::newRow("a rate with 0xFF bytes") << 0x1FFFF << QChar('N') << 8 << "1" << false;
}

// What applySettings() reports as taken is what the far line runs at.
void TestRemotePort::settingsReachTheLine()
{
    QFETCH(int, baud);
    QFETCH(QChar, parity);
    QFETCH(int, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(bool, rtsCts);
    // A fresh server each time: ser2net (4.3) never clears mark or space
    // parity once set, so odd or even after it would come back as mark or space.
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    RemotePort port;
    QVERIFY2(port.open(addressOf(server, Kind::Rfc2217), 5000), qPrintable(port.errorString()));
    QVERIFY2(port.applySettings(baud, parity, dataBits, stopBits, rtsCts), qPrintable(port.errorString()));

    Pty &line = server.telnetLine();
    LineSettings far;
    QVERIFY(readLineSettings(line.masterFd(), far));
    QCOMPARE(far.baud, baud);
    QCOMPARE(far.stopBits, stopBits.toInt());
    QCOMPARE(far.rtsCts, rtsCts);
    if (ptyKeepsLineFormat()) {
        QCOMPARE(far.dataBits, dataBits);
        QCOMPARE(QChar(far.parity), parity);
    }
    // Data still passes, with nothing of the settings in it.
    QVERIFY(port.write("AB\r"));
    QCOMPARE(line.read(3), QByteArray("AB\r"));
}

// A raw port has no control channel: settings are taken without a word to
// the server, and nothing of them reaches the line.
void TestRemotePort::rawPortSendsNoControl()
{
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    RemotePort port;
    QVERIFY2(port.open(addressOf(server, Kind::Raw), 5000), qPrintable(port.errorString()));
    QVERIFY2(port.applySettings(115200, QChar('E'), 7, QStringLiteral("2"), true), qPrintable(port.errorString()));
    QVERIFY(port.write("mark"));
    QCOMPARE(server.rawLine().read(4), QByteArray("mark"));
    LineSettings far;
    QVERIFY(readLineSettings(server.rawLine().masterFd(), far));
    QCOMPARE(far.baud, 9600);
}

void TestRemotePort::settingsOnTheWire_data()
{
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<QByteArray>("values"); // data size, parity, stop size, control

    QTest::newRow("N,8,1") << QChar('N') << 8 << "1" << false << QByteArray::fromHex("08010101");
    QTest::newRow("O,7,2, RTS/CTS") << QChar('O') << 7 << "2" << true << QByteArray::fromHex("07020203");
    QTest::newRow("E,6,1.5") << QChar('E') << 6 << "1.5" << false << QByteArray::fromHex("06030301");
    QTest::newRow("M,5,1") << QChar('M') << 5 << "1" << false << QByteArray::fromHex("05040101");
    QTest::newRow("S,8,2") << QChar('S') << 8 << "2" << false << QByteArray::fromHex("08050201");
}

// The codes RFC 2217 gives each setting. (The pseudo-terminals behind
// ser2net keep no parity on recent kernels, so only here is a wrong parity
// code seen.)
void TestRemotePort::settingsOnTheWire()
{
    QFETCH(QChar, parity);
    QFETCH(int, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(bool, rtsCts);
    QFETCH(QByteArray, values);
    TelnetPeer peer;
    peer.answer = takenAsAsked;
    RemotePort port;
    QVERIFY2(port.open(addressOf(peer), 5000), qPrintable(port.errorString()));
    QVERIFY2(port.applySettings(115200, parity, dataBits, stopBits, rtsCts), qPrintable(port.errorString()));
    QCOMPARE(peer.requests.value(1), QByteArray::fromHex("0001c200"));
    for (int code = 2; code <= 5; ++code)
        QCOMPARE(peer.requests.value(code), values.mid(code - 2, 1));
}

void TestRemotePort::settingsRefusedOrUnanswered_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("atLeastMs"); // the wait for a missing answer
    QTest::addColumn<int>("withinMs");

    const int wait = RemotePort::SettingsTimeoutMs;
    QTest::newRow("all taken") << "as asked" << "" << 0 << 1000;
    QTest::newRow("rate refused")
        << "keeps 9600" << "The remote port refused the rate 115200 baud (it runs at 9600)." << 0 << 1000;
    QTest::newRow("parity refused") << "no parity" << "The remote port refused the format E,7,1." << 0 << 1000;
    QTest::newRow("handshake refused") << "no handshake" << "The remote port refused the RTS/CTS handshake." << 0
                                       << 1000;
    // ser2net's answer to 1.5 stop bits, which it cannot set: none at all.
    QTest::newRow("stop size unanswered")
        << "silent on the stop size" << "The remote port did not take the format E,7,1 (no answer within 2 s)."
        << wait << wait + 1000;
    QTest::newRow("nothing answered")
        << "silent" << "The remote port did not take the rate 115200 baud (no answer within 2 s)." << wait
        << wait + 1000;
    QTest::newRow("server hangs up") << "closes" << "The connection to 127.0.0.1:%1 was lost." << 0 << 1000;
}

// A refusal names what was refused; a missing answer ends the wait in time.
void TestRemotePort::settingsRefusedOrUnanswered()
{
    QFETCH(QString, server);
    QFETCH(QString, result);
    QFETCH(int, atLeastMs);
    QFETCH(int, withinMs);
    TelnetPeer peer;
    peer.closeOnRequest = server == QLatin1String("closes");
    peer.answer = [&](int code, const QByteArray &value) {
        QByteArray reply = value;
        if (server == QLatin1String("silent") || code > 5 || (server.contains(QLatin1String("stop")) && code == 4))
            return QByteArray();
        if (server == QLatin1String("keeps 9600") && code == 1)
            reply = bytes({0, 0, 0x25, 0x80});
        if (server == QLatin1String("no parity") && code == 3)
            reply = bytes({1});
        if (server == QLatin1String("no handshake") && code == 5)
            reply = bytes({1});
        return comPort(code + 100, reply);
    };
    RemotePort port;
    QVERIFY2(port.open(addressOf(peer), 5000), qPrintable(port.errorString()));
    QElapsedTimer clock;
    clock.start();
    const bool taken = port.applySettings(115200, QChar('E'), 7, QStringLiteral("1"), true);
    const QString expected = result.contains(QLatin1String("%1")) ? result.arg(peer.port()) : result;
    QCOMPARE(taken, expected.isEmpty());
    QCOMPARE(port.errorString(), expected);
    QVERIFY2(clock.elapsed() >= atLeastMs && clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
}

// Telnet commands and subnegotiations are taken out of the data wherever
// the network splits them; unknown options are refused once, and no
// request is answered twice.
void TestRemotePort::telnetCommandsSplitAcrossReads()
{
    TelnetPeer peer;
    RemotePort port;
    QVERIFY2(port.open(addressOf(peer), 5000), qPrintable(port.errorString()));
    QSignalSpy modem(&port, &RemotePort::modemStateChanged);
    QSignalSpy lineState(&port, &RemotePort::lineStateChanged);

    QByteArray stream;
    stream += "a" + bytes({IAC, IAC}) + "b";
    stream += bytes({0xFF, 241});                     // NOP
    stream += bytes({IAC, WILL, 99});              // unknown, offered by the server
    stream += comPort(107, bytes({0xFF}));            // all modem lines, the value escaped
    stream += "c";
    stream += bytes({IAC, DO, 98});                // unknown, asked of us
    stream += comPort(106, bytes({0x10}));            // a break
    stream += comPort(100, QByteArray("ser2net"));    // a signature
    stream += bytes({IAC, WILL, 1, IAC, DONT, 1}); // echo offered, and echo from us declined
    stream += bytes({IAC, WILL, 99, IAC, DO, 98}); // asked again
    stream += bytes({IAC, DO, ComPort, IAC, WILL, 0, IAC, WILL, 3}); // agreed already
    stream += comPort(107, bytes({0xB0}));
    stream += "d" + bytes({IAC, IAC});
    peer.trickle(stream);

    const QByteArray expected = "a" + bytes({0xFF}) + "bcd" + bytes({0xFF});
    QCOMPARE(receive(port, expected.size()), expected);
    QCOMPARE(port.modemState(), quint8(0xB0));
    QCOMPARE(port.lineState(), quint8(0x10));
    QCOMPARE(modem.count(), 2);
    QCOMPARE(lineState.count(), 1);

    // What went back: each refusal once, each of our offers once, no answer
    // to what was agreed already, nothing about an echo we never did.
    QTRY_COMPARE(peer.count(bytes({IAC, DONT, 99})), 1);
    QCOMPARE(peer.count(bytes({IAC, WONT, 98})), 1);
    QCOMPARE(peer.count(bytes({IAC, DONT, 1})), 1);
    QCOMPARE(peer.count(bytes({IAC, WONT, 1})), 0);
    QCOMPARE(peer.count(bytes({IAC, WILL, ComPort})), 1);
    QCOMPARE(peer.count(bytes({IAC, DO, 0})), 1);
    QCOMPARE(peer.count(bytes({IAC, DO, 3})), 1);
    // The server is asked to report the modem and line states.
    QVERIFY(peer.requestCodes.contains(10));
    QVERIFY(peer.requestCodes.contains(11));
}

void TestRemotePort::openFailsClearly_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("reason"); // %1: host:port

    QTest::newRow("nothing listens") << "none" << 5000 << "%1 refused the connection: nothing listens on that port.";
    QTest::newRow("unknown host") << "unknown host" << 5000 << "The host nosuchhost.invalid was not found.";
    // Its queue of connections is full: the connection is never answered.
    QTest::newRow("no answer") << "full" << 5000 << "%1 did not answer within 5 s.";
    QTest::newRow("a raw port named rfc2217")
        << "silent" << 1500
        << "%1 did not agree to serial port control (RFC 2217) within 1.5 s; for a plain TCP port use tcp://%1.";
    QTest::newRow("RFC 2217 refused")
        << "refuses" << 5000
        << "%1 does not offer serial port control (RFC 2217); for a plain TCP port use tcp://%1.";
    QTest::newRow("server says why and hangs up")
        << "busy" << 5000 << "%1 closed the connection: Port already in use";
    QTest::newRow("agrees, then never answers") << "mute" << 1500
                                                << "%1 did not answer about its serial port within 1.5 s.";
    // ser2net agrees first, then finds the device missing; its words follow
    // (their end depends on its version).
    QTest::newRow("ser2net without its device")
        << "ser2net" << 5000 << "%1 closed the connection: Device open failure";
}

void TestRemotePort::openFailsClearly()
{
    QFETCH(QString, server);
    QFETCH(int, timeoutMs);
    QFETCH(QString, reason);

    TelnetPeer peer;
    Ser2net ser2net;
    RemotePort::Address address = addressOf(peer);
    int listener = -1;
    int queued = -1;
    const auto cleanup = qScopeGuard([&] {
        if (queued >= 0)
            ::close(queued);
        if (listener >= 0)
            ::close(listener);
    });
    if (server == QLatin1String("none")) {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        address.port = gone.serverPort();
    } else if (server == QLatin1String("unknown host")) {
        address.host = QStringLiteral("nosuchhost.invalid");
    } else if (server == QLatin1String("full")) {
        // A queue of one, taken by a connection nobody accepts.
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&at), size) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &size) == 0);
        queued = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(::connect(queued, reinterpret_cast<sockaddr *>(&at), size) == 0);
        address.port = ntohs(at.sin_port);
    } else if (server == QLatin1String("silent")) {
        peer.greeting.clear();
    } else if (server == QLatin1String("refuses")) {
        peer.greeting.clear();
        peer.refuseComPort = true;
    } else if (server == QLatin1String("mute")) {
        peer.answerRateQuery = false;
    } else if (server == QLatin1String("ser2net")) {
        QVERIFY2(ser2net.start(), qPrintable(ser2net.problem()));
        address = local(Kind::Rfc2217, ser2net.missingDevicePort());
    } else if (server == QLatin1String("busy")) {
        // ser2net's words when another client has the line.
        peer.greeting = "Port already in use\r\n";
        peer.hangUpAfterGreeting = true;
    }

    RemotePort port;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!port.open(address, timeoutMs));
    const QString error = port.errorString();
    QVERIFY2(clock.elapsed() < timeoutMs + 1000, qPrintable(QString::number(clock.elapsed())));
    const QString expected = reason.contains(QLatin1String("%1")) ? reason.arg(address.hostPort()) : reason;
    QCOMPARE(server == QLatin1String("ser2net") ? error.left(expected.size()) : error, expected);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.write("x"));
}

// Closing, and destroying the port right after, still sends what was
// written: the last command typed before closing reaches the board. (Seen
// at the server: ser2net itself may drop what it has not passed on to the
// line when the client hangs up.)
void TestRemotePort::closeDeliversWhatWasWritten()
{
    TelnetPeer peer;
    peer.greeting.clear();
    auto port = std::make_unique<RemotePort>();
    QVERIFY2(port->open(addressOf(peer, Kind::Raw), 5000), qPrintable(port->errorString()));
    const QByteArray block = everyByteValue().repeated(4096);
    QVERIFY(port->write(block));
    port->close();
    port.reset();
    QTRY_COMPARE_WITH_TIMEOUT(peer.heard.size(), block.size(), 10000);
    QCOMPARE(peer.heard, block);
}

void TestRemotePort::serverGoesAwayAndComesBack_data()
{
    bytesPassBothWays_data();
}

// The server going away closes the port with a signal; once it is back, a
// new open works.
void TestRemotePort::serverGoesAwayAndComesBack()
{
    QFETCH(Kind, kind);
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    RemotePort port;
    QVERIFY2(port.open(addressOf(server, kind), 5000), qPrintable(port.errorString()));
    QSignalSpy gone(&port, &RemotePort::disconnected);

    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 5000);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.write("lost"));

    QVERIFY2(server.start(), qPrintable(server.problem()));
    QVERIFY2(port.open(addressOf(server, kind), 5000), qPrintable(port.errorString()));
    QVERIFY(port.write("back"));
    QCOMPARE(lineOf(server, kind).read(4), QByteArray("back"));
    QVERIFY(lineOf(server, kind).write("again"));
    QCOMPARE(receive(port, 5), QByteArray("again"));
    QCOMPARE(gone.count(), 1);
}

QTEST_GUILESS_MAIN(TestRemotePort)
#include "tst_remoteport.moc"
