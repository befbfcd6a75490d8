// SPDX-License-Identifier: GPL-3.0-or-later
// What goes out to a port on another machine: no faster than its line
// carries it, counted as sent once the server has it, stopped on request;
// and a server that asks and never reads cannot make it pile up.

#include "serial/remoteport.h"
#include "serial/seriallink.h"
#include "common/pacedchip.h"
#include "common/ser2net.h"
#include "common/telnetpeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using Kind = RemotePort::Address::Kind;
using namespace telnet;

namespace {

RemotePort::Address local(Kind kind, quint16 port)
{
    return {kind, QStringLiteral("127.0.0.1"), port};
}

// Text as a script sends it: 21 bytes a line.
QByteArray lines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "line " + QByteArray::number(i).rightJustified(5, '0') + " abcdefghi\r";
    return text;
}

// The most this system's TCP buffers hold for one loopback connection: a
// receiver's buffer grows (up to the third figure of tcp_rmem) while the
// receiver reads fast, and the sender's up to that of tcp_wmem.
qint64 mostTcpHolds()
{
    qint64 total = 0;
    for (const char *name : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        QFile file(QString::fromLatin1(name));
        const QList<QByteArray> figures = file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ')
                                                                          : QList<QByteArray>();
        total += figures.size() == 3 ? figures.at(2).toLongLong() : qint64(8) << 20;
    }
    return total;
}

// What the port counts as taken by the server, from what it still holds.
qint64 taken(const RemotePort &port, qint64 written)
{
    return written - port.bytesToWrite();
}

// IAC DO BINARY, IAC DONT BINARY, over and over: each pair asks for a
// change, and each change is answered.
QByteArray toggles(qsizetype bytes)
{
    return telnet::bytes({IAC, DO, 0, IAC, DONT, 0}).repeated(bytes / 6);
}

} // namespace

class TestRemoteOutput : public QObject
{
    Q_OBJECT
private slots:
    void slowLineTakesNoMoreThanItCarries();
    void stopLeavesLittleBehind();
    void stopAsksTheServerToPurge_data();
    void stopAsksTheServerToPurge();
    void serverThatNeverReads();
    void serverThatNeverReadsClosesTheLink();
    void floodWhileTheReaderIsBusy();
};

// A device behind ser2net that reads at the line's rate: the port never
// counts as taken much more than the device has read, so a window that
// shows what was sent shows what the board got, give or take what a local
// port's driver would hold.
void TestRemoteOutput::slowLineTakesNoMoreThanItCarries()
{
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    RemotePort port;
    QVERIFY2(port.open(local(Kind::Rfc2217, server.telnetPort()), 5000), qPrintable(port.errorString()));
    QVERIFY2(port.applySettings(19200, QChar('N'), 8, QStringLiteral("1"), false), qPrintable(port.errorString()));
    PacedChip chip(server.telnetLine().masterFd(), 1920);

    const QByteArray text = lines(500); // about 5 s of the line
    qint64 mostAhead = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        mostAhead = qMax(mostAhead, taken(port, text.size()) - chip.receivedCount());
    });
    watch.start(10);
    QVERIFY(port.write(text));
    QVERIFY(chip.waitFor(text.size(), 30000));
    watch.stop();
    chip.stop();
    QCOMPARE(chip.received(), text);
    QTRY_COMPARE(port.bytesToWrite(), 0);
    // A lead of a quarter second of the line (at least 1 KiB) when the
    // network keeps up; the rest is room for a busy machine.
    QVERIFY2(mostAhead <= 4096, qPrintable(QString::number(mostAhead)));
}

// A stop while a long text goes out to a device at the line's rate: what
// is written next follows at once, and before it the device gets only what
// was on its way when the stop came (the lead the port allows the line,
// 1 KiB at 9600 baud; ser2net cannot take back what it has passed to a
// pseudo-terminal).
void TestRemoteOutput::stopLeavesLittleBehind()
{
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    RemotePort port;
    QVERIFY2(port.open(local(Kind::Rfc2217, server.telnetPort()), 5000), qPrintable(port.errorString()));
    QVERIFY2(port.applySettings(9600, QChar('N'), 8, QStringLiteral("1"), false), qPrintable(port.errorString()));
    PacedChip chip(server.telnetLine().masterFd(), 960);

    const QByteArray text = lines(400);
    QVERIFY(port.write(text));
    QVERIFY(chip.waitFor(1500, 30000));
    const qint64 atStop = chip.receivedCount();
    port.discardOutput();
    QVERIFY(port.write("next\r"));
    QElapsedTimer clock;
    clock.start();
    while (!chip.received().endsWith("next\r") && clock.elapsed() < 30000)
        QTest::qWait(10);
    chip.stop();
    const QByteArray got = chip.received();
    QVERIFY(got.endsWith("next\r"));
    const QByteArray before = got.chopped(5);
    QCOMPARE(before, text.left(before.size()));
    const qint64 afterStop = before.size() - atStop;
    qInfo("bytes that reached the device after the stop: %lld", afterStop);
    QVERIFY2(afterStop <= 2048, qPrintable(QString::number(afterStop)));
}

void TestRemoteOutput::stopAsksTheServerToPurge_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("purges");
    QTest::newRow("rfc2217: its transmit buffer") << Kind::Rfc2217 << 1;
    QTest::newRow("raw: no control channel") << Kind::Raw << 0;
}

// On a stop the server is asked to drop what it holds for the line
// (PURGE-DATA, value 2: the access server's transmit buffer), after
// whatever was already on its way.
void TestRemoteOutput::stopAsksTheServerToPurge()
{
    QFETCH(Kind, kind);
    QFETCH(int, purges);
    TelnetPeer peer;
    if (kind == Kind::Raw)
        peer.greeting.clear();
    RemotePort port;
    QVERIFY2(port.open(local(kind, peer.port()), 5000), qPrintable(port.errorString()));
    QVERIFY(port.write("abc"));
    port.discardOutput();
    QVERIFY(port.write("next"));
    QTRY_VERIFY(peer.heard.endsWith("next"));
    QCOMPARE(int(peer.requestCodes.count(12)), purges);
    if (purges) {
        QCOMPARE(peer.requests.value(12), bytes({2}));
        QVERIFY(peer.heard.indexOf(comPort(12, bytes({2}))) > peer.heard.indexOf("abc"));
    }
}

// A server that floods telnet requests and never reads the answers: what
// waits to go to it stays within MaxQueued, and the port closes, saying why.
void TestRemoteOutput::serverThatNeverReads()
{
    TelnetPeer peer;
    RemotePort port;
    QVERIFY2(port.open(local(Kind::Rfc2217, peer.port()), 5000), qPrintable(port.errorString()));
    QSignalSpy gone(&port, &RemotePort::disconnected);
    peer.stopReading();

    qint64 mostQueued = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { mostQueued = qMax(mostQueued, port.queuedForServer()); });
    watch.start(1);
    peer.socket->write(toggles(8 << 20));
    QVERIFY(gone.wait(30000));
    watch.stop();
    QVERIFY(!port.isOpen());
    QVERIFY2(mostQueued <= RemotePort::MaxQueued, qPrintable(QString::number(mostQueued)));
    QCOMPARE(port.closeReason(), QStringLiteral("127.0.0.1:%1 sent more telnet requests than it reads; "
                                                "the connection was closed.").arg(peer.port()));
}

// The same server behind a link: the link treats it as the device going
// away, and tells why.
void TestRemoteOutput::serverThatNeverReadsClosesTheLink()
{
    TelnetPeer peer;
    peer.answer = takenAsAsked;
    const QByteArray device = "rfc2217://127.0.0.1:" + QByteArray::number(peer.port());
    qputenv("VANTOR_COM1", device);
    SerialLink link;
    SerialLink::Settings settings;
    settings.settings = QStringLiteral("9600,N,8,1");
    QVERIFY2(link.open(settings), qPrintable(link.errorString()));
    QSignalSpy gone(&link, &SerialLink::vanished);
    peer.stopReading();
    peer.socket->write(toggles(8 << 20));
    QVERIFY(gone.wait(30000));
    link.close();
    QVERIFY2(link.errorString().contains(QLatin1String("sent more telnet requests than it reads")),
             qPrintable(link.errorString()));
}

// A server that sends without pause while nobody reads the port: what
// waits in the program stays bounded (the rest is held back by TCP), and
// once read, every byte is there, in order.
void TestRemoteOutput::floodWhileTheReaderIsBusy()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    RemotePort port;
    QVERIFY2(port.open(local(Kind::Raw, server.serverPort()), 5000), qPrintable(port.errorString()));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    // More than TCP can hold, so that the server must be held back.
    const qint64 size = mostTcpHolds() + (8 << 20);
    QByteArray flood;
    for (int i = 0; flood.size() < size; ++i)
        flood += "reading " + QByteArray::number(i) + "\r\n";
    qsizetype sent = 0;
    // The server writes as fast as the connection takes it; nobody reads.
    const auto feed = [&] {
        while (sent < flood.size() && peer->bytesToWrite() < (1 << 20))
            sent += peer->write(flood.mid(sent, 1 << 16));
    };
    connect(peer.get(), &QTcpSocket::bytesWritten, this, feed);
    feed();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        QTest::qWait(50);
        QVERIFY2(port.bytesAvailable() <= RemotePort::MaxInput + (1 << 20),
                 qPrintable(QString::number(port.bytesAvailable())));
    }
    QVERIFY(sent < flood.size()); // held back, not taken in
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += port.readAll()).size() >= flood.size(), 30000);
    QCOMPARE(got.size(), flood.size());
    QVERIFY(got == flood);
    // The server hangs up; the port sees it and lets its connection go.
    peer->close();
    QTRY_VERIFY(!port.isOpen());
}

QTEST_GUILESS_MAIN(TestRemoteOutput)
#include "tst_remoteoutput.moc"
