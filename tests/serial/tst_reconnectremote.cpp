// SPDX-License-Identifier: GPL-3.0-or-later
// A port on another machine that goes away: how often the link tries to
// reach it again, and when it counts it as back. Against a server the test
// plays (one that takes each connection and hangs up) and against ser2net
// with two clients taking its port from each other.

#include "serial/seriallink.h"
#include "common/ser2net.h"
#include "common/telnetpeer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace telnet;

namespace {

// A plain TCP server that holds its connections, or hangs up on each
// hangUpAfterMs after it took it; it can greet each with a few bytes.
class HangingUpServer
{
public:
    HangingUpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->write(greeting);
                if (hangUp) {
                    QTimer::singleShot(hangUpAfterMs, socket, [socket] { socket->disconnectFromHost(); });
                    continue;
                }
                m_held = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { heard += socket->readAll(); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Ends the connection it holds, as a server going down would.
    void dropClient()
    {
        if (m_held)
            m_held->disconnectFromHost();
    }

    bool hangUp = false;
    int hangUpAfterMs = 0;
    QByteArray greeting;
    int connections = 0;
    QByteArray heard;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_held;
};

SerialLink::Settings lineAt9600()
{
    SerialLink::Settings s;
    s.portNumber = 1;
    s.settings = QStringLiteral("9600,N,8,1");
    return s;
}

void useDevice(const QString &scheme, quint16 port)
{
    qputenv("VANTOR_COM1", QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port).toLatin1());
}

} // namespace

class TestReconnectRemote : public QObject
{
    Q_OBJECT
private slots:
    void serverThatHangsUpIsTriedLessOften_data();
    void serverThatHangsUpIsTriedLessOften();
    void openDuringTheTrialTakesItsConnection();
    void twoClientsOfOnePortSettle();
};

void TestReconnectRemote::serverThatHangsUpIsTriedLessOften_data()
{
    QTest::addColumn<bool>("telnet");
    QTest::addColumn<int>("hangUpAfterMs");
    QTest::addColumn<int>("most"); // connections (raw) or complete opens (RFC 2217) in 8 s
    // Each try is a look (connected and dropped at once) and an open: at
    // 0.5, 1.5, 3.5 and 7.5 s at most, with room for one more.
    QTest::newRow("raw TCP: takes the connection, hangs up at once") << false << 0 << 10;
    QTest::newRow("raw TCP: hangs up a moment later") << false << 300 << 10;
    QTest::newRow("RFC 2217: answers every setting, hangs up a moment later") << true << 300 << 5;
}

// The connection is lost, and from then on the server takes every new one
// and hangs up: each try waits twice as long as the one before, and none
// counts as the port being back, so the window gets one note that it went.
// When the server keeps a connection again, the port is back with one note,
// and what the device said on connecting is offered after it.
void TestReconnectRemote::serverThatHangsUpIsTriedLessOften()
{
    QFETCH(bool, telnet);
    QFETCH(int, hangUpAfterMs);
    QFETCH(int, most);
    HangingUpServer raw;
    TelnetPeer peer;
    bool peerHangsUp = false;
    QByteArray peerGreeting;
    peer.answer = [&](int code, const QByteArray &value) {
        if (code > 5)
            return QByteArray();
        // SET-CONTROL is the last setting a client sends.
        if (code == 5 && peerHangsUp) {
            QPointer<QTcpSocket> socket = peer.socket;
            QTimer::singleShot(hangUpAfterMs, socket, [socket] { socket->disconnectFromHost(); });
        }
        return comPort(code + 100, value) + (code == 5 ? peerGreeting : QByteArray());
    };
    useDevice(telnet ? QStringLiteral("rfc2217") : QStringLiteral("tcp"), telnet ? peer.port() : raw.port());
    const auto tries = [&] { return telnet ? int(peer.requestCodes.count(5)) : raw.connections; };

    SerialLink link;
    QSignalSpy vanished(&link, &SerialLink::vanished);
    QSignalSpy reconnected(&link, &SerialLink::reconnected);
    QVERIFY2(link.open(lineAt9600()), qPrintable(link.errorString()));

    raw.hangUp = true;
    raw.hangUpAfterMs = hangUpAfterMs;
    peerHangsUp = true;
    if (telnet)
        peer.socket->disconnectFromHost();
    else
        raw.dropClient();
    QTRY_COMPARE_WITH_TIMEOUT(vanished.count(), 1, 5000);
    const int before = tries();
    QTest::qWait(8000);
    const int during = tries() - before;
    QVERIFY2(during >= 1, "not tried at all");
    QVERIFY2(during <= most, qPrintable(QString::number(during)));
    QCOMPARE(vanished.count(), 1);
    QCOMPARE(reconnected.count(), 0);
    QVERIFY(!link.isOpen());
    QVERIFY(link.isAwaitingDevice());

    // Kept again, and the device greets at once.
    raw.hangUp = false;
    raw.greeting = "boot\r";
    peerHangsUp = false;
    peerGreeting = "boot\r";
    QStringList order;
    connect(&link, &SerialLink::reconnected, &link, [&] { order << QStringLiteral("reconnected"); });
    connect(&link, &SerialLink::received, &link, [&] { order << QStringLiteral("received"); });
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 20000);
    QVERIFY(link.isOpen());
    QVERIFY(!link.isAwaitingDevice());
    QTRY_VERIFY(order.contains(QStringLiteral("received")));
    QCOMPARE(order.constFirst(), QStringLiteral("reconnected"));
    QCOMPARE(link.takeAll(), QByteArray("boot\r"));
    QVERIFY(link.write("up\r"));
    QTRY_VERIFY((telnet ? peer.heard : raw.heard).endsWith("up\r"));
    QCOMPARE(vanished.count(), 1);
}

// A line typed while the port is connected again but not yet counted as
// back: the open takes that connection as it is (no new one), and what the
// device said on it is offered.
void TestReconnectRemote::openDuringTheTrialTakesItsConnection()
{
    HangingUpServer server;
    useDevice(QStringLiteral("tcp"), server.port());
    SerialLink link;
    QSignalSpy vanished(&link, &SerialLink::vanished);
    QVERIFY2(link.open(lineAt9600()), qPrintable(link.errorString()));
    server.greeting = "boot\r";
    const int before = server.connections;
    server.dropClient();
    QTRY_COMPARE_WITH_TIMEOUT(vanished.count(), 1, 5000);
    // A look and an open: the port is on trial.
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, before + 2, 5000);
    QVERIFY(!link.isOpen());
    QVERIFY(link.isAwaitingDevice());

    QSignalSpy received(&link, &SerialLink::received);
    QVERIFY2(link.open(lineAt9600()), qPrintable(link.errorString()));
    QVERIFY(link.isOpen());
    QVERIFY(!link.isAwaitingDevice());
    QTRY_VERIFY(received.count() > 0);
    QCOMPARE(link.takeAll(), QByteArray("boot\r"));
    QVERIFY(link.write("typed\r"));
    QTRY_VERIFY(server.heard.endsWith("typed\r"));
    QCOMPARE(server.connections, before + 2);
}

// Two clients of one ser2net port that gives it to the newest client
// (kickolduser): each takes it from the other when it tries again. The tries
// slow down, each client adds at most one note pair per time it really had
// the port, and once one of them closes, the other gets the port back.
void TestReconnectRemote::twoClientsOfOnePortSettle()
{
    Ser2net server;
    QVERIFY2(server.start(), qPrintable(server.problem()));
    useDevice(QStringLiteral("rfc2217"), server.telnetPort());
    SerialLink first;
    SerialLink second;
    QSignalSpy firstGone(&first, &SerialLink::vanished);
    QSignalSpy firstBack(&first, &SerialLink::reconnected);
    QSignalSpy secondGone(&second, &SerialLink::vanished);
    QSignalSpy secondBack(&second, &SerialLink::reconnected);
    QVERIFY2(first.open(lineAt9600()), qPrintable(first.errorString()));
    QVERIFY2(second.open(lineAt9600()), qPrintable(second.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(firstGone.count(), 1, 5000);

    // Tries at 0.5, 1.5, 3.5, 7.5 and 15.5 s at most, each a note pair at
    // most; a client that passes to and fro adds one every half second.
    QTest::qWait(20000);
    QVERIFY2(firstGone.count() <= 5, qPrintable(QString::number(firstGone.count())));
    QVERIFY2(secondGone.count() <= 5, qPrintable(QString::number(secondGone.count())));
    // Notes in pairs: gone, back, gone, ...
    QVERIFY(firstBack.count() <= firstGone.count() && firstGone.count() <= firstBack.count() + 1);
    QVERIFY(secondBack.count() <= secondGone.count() && secondGone.count() <= secondBack.count() + 1);

    second.close();
    QTRY_VERIFY_WITH_TIMEOUT(first.isOpen(), 20000);
    QVERIFY(first.write("first\r"));
    QByteArray heard;
    QTRY_VERIFY((heard += server.telnetLine().drain(50)).contains("first\r"));
}

QTEST_GUILESS_MAIN(TestReconnectRemote)
#include "tst_reconnectremote.moc"
