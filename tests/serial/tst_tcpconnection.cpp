// SPDX-License-Identifier: GPL-3.0-or-later
// The TCP connection under the remote ports: what RemotePort's tests cannot
// easily reach (a host name looked up on its thread, the connection going
// away while a lookup or a connect is still running, a reader closing it
// from its own signal, a resolver that fails with the system's reason).

#include "serial/tcpconnection.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <netdb.h>

namespace {

// A name the resolver below fails for as the system's resolver does when a
// system call under it fails: EAI_SYSTEM, the reason in errno. Asked as an
// address (AI_NUMERICHOST), it is no address, as for any name.
constexpr char FailingName[] = "resolver-fails.test";
constexpr int FailingErrno = EACCES;

} // namespace

// Takes the place of the C library's resolver in this test program; every
// name but FailingName is passed on to it.
extern "C" int getaddrinfo(const char *name, const char *service, const addrinfo *hints, addrinfo **found)
{
    if (name && std::strcmp(name, FailingName) == 0) {
        if (hints && (hints->ai_flags & AI_NUMERICHOST))
            return EAI_NONAME;
        errno = FailingErrno;
        return EAI_SYSTEM;
    }
    using Resolver = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto next = reinterpret_cast<Resolver>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(name, service, hints, found);
}

class TestTcpConnection : public QObject
{
    Q_OBJECT
private slots:
    void connectsByNameOrAddress_data();
    void connectsByNameOrAddress();
    void goesAwayWhileConnecting_data();
    void goesAwayWhileConnecting();
    void readerClosesFromItsSignal();
    void unacknowledgedUntilThePeerHasIt();
    void lookupFailureKeepsItsReason();
};

void TestTcpConnection::connectsByNameOrAddress_data()
{
    QTest::addColumn<QString>("host");
    // "localhost" may stand for ::1 first, where nothing listens: the next
    // address is tried.
    QTest::newRow("name") << "localhost";
    QTest::newRow("IPv4 address") << "127.0.0.1";
}

void TestTcpConnection::connectsByNameOrAddress()
{
    QFETCH(QString, host);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    TcpConnection connection;
    QSignalSpy connected(&connection, &TcpConnection::connected);
    connection.connectToHost(host, server.serverPort());
    QCOMPARE(connection.state(), TcpConnection::State::Connecting);
    QVERIFY(connected.wait(5000));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    // A block larger than the system takes at once, both ways.
    QByteArray block(4 << 20, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + i / 251);
    QVERIFY(connection.write(block));
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += peer->readAll()).size() >= block.size(), 10000);
    QCOMPARE(heard, block);
    QCOMPARE(connection.bytesToWrite(), 0);

    peer->write("back");
    QByteArray back;
    QTRY_COMPARE((back += connection.readAll()), QByteArray("back"));

    QSignalSpy gone(&connection, &TcpConnection::disconnected);
    peer->close();
    QVERIFY(gone.wait(5000));
    QCOMPARE(connection.state(), TcpConnection::State::Unconnected);
    QVERIFY(!connection.write("x"));
}

void TestTcpConnection::goesAwayWhileConnecting_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reconnect"); // else destroyed
    QTest::newRow("destroyed during a name lookup") << "localhost" << false;
    QTest::newRow("destroyed during a connect") << "127.0.0.1" << false;
    QTest::newRow("made anew during a name lookup") << "localhost" << true;
}

// Whatever was under way must not reach a connection that is gone or has
// moved on (under the sanitizers, a late answer would be a use after free).
void TestTcpConnection::goesAwayWhileConnecting()
{
    QFETCH(QString, host);
    QFETCH(bool, reconnect);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    auto connection = std::make_unique<TcpConnection>();
    QSignalSpy connected(connection.get(), &TcpConnection::connected);
    QSignalSpy failed(connection.get(), &TcpConnection::failed);
    connection->connectToHost(host, server.serverPort());
    if (reconnect) {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        connection->connectToHost(QStringLiteral("127.0.0.1"), other.serverPort());
        QVERIFY(connected.wait(5000));
        QTRY_VERIFY(other.hasPendingConnections());
        // The first lookup's answer comes meanwhile and is not taken.
        QTest::qWait(300);
        QCOMPARE(connected.count(), 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!server.hasPendingConnections());
        QCOMPARE(connection->state(), TcpConnection::State::Connected);
        return;
    }
    connection.reset();
    QTest::qWait(300);
}

// A reader may close the connection from readyRead(), even as the peer
// hangs up after its last bytes: nothing more is emitted, and the
// connection can be used again.
void TestTcpConnection::readerClosesFromItsSignal()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TcpConnection connection;
    QSignalSpy connected(&connection, &TcpConnection::connected);
    QSignalSpy gone(&connection, &TcpConnection::disconnected);
    connection.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(connected.wait(5000));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    QByteArray read;
    const auto reader = connect(&connection, &TcpConnection::readyRead, this, [&] {
        read += connection.readAll();
        connection.abort();
    });
    peer->write("last words");
    peer->flush();
    peer->close();
    QTRY_COMPARE(read, QByteArray("last words"));
    QTest::qWait(100);
    QCOMPARE(gone.count(), 0);
    QCOMPARE(connection.state(), TcpConnection::State::Unconnected);

    disconnect(reader);
    connection.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(connected.wait(5000));
    QTRY_VERIFY(server.hasPendingConnections());
}

// What the peer's system has not acknowledged counts as not delivered: all
// of it while the peer reads nothing, none once it has read everything, and
// what was still out when the connection broke stays counted afterwards.
void TestTcpConnection::unacknowledgedUntilThePeerHasIt()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TcpConnection connection;
    QSignalSpy connected(&connection, &TcpConnection::connected);
    QSignalSpy gone(&connection, &TcpConnection::disconnected);
    connection.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(connected.wait(5000));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    QVERIFY(connection.write(QByteArray(1000, 'a')));
    QByteArray heard;
    QTRY_VERIFY((heard += peer->readAll()).size() == 1000);
    QTRY_COMPARE(connection.bytesUnacknowledged(), 0);

    // A peer that stops reading: its system fills, then ours.
    peer->setReadBufferSize(1);
    const QByteArray block(8 << 20, 'b');
    QVERIFY(connection.write(block));
    QTRY_VERIFY(connection.bytesToWrite() > 0);
    const qint64 outstanding = connection.bytesUnacknowledged();
    QVERIFY2(outstanding > connection.bytesToWrite() && outstanding <= block.size(),
             qPrintable(QString::number(outstanding)));

    // Closed with unread data, the peer resets the connection.
    peer->abort();
    QVERIFY(gone.wait(5000));
    QCOMPARE(connection.bytesUnacknowledged(), outstanding);
    connection.abort();
    QCOMPARE(connection.bytesUnacknowledged(), 0);
}

// With EAI_SYSTEM the reason is the errno of the pool's thread that looked
// the name up, read there at once: the event loop's thread has its own.
void TestTcpConnection::lookupFailureKeepsItsReason()
{
    TcpConnection connection;
    QSignalSpy failed(&connection, &TcpConnection::failed);
    connection.connectToHost(QLatin1String(FailingName), 1);
    QVERIFY(failed.wait(10000));
    QCOMPARE(connection.state(), TcpConnection::State::Unconnected);
    QCOMPARE(connection.errorString(), QString::fromLocal8Bit(std::strerror(FailingErrno)));
}

QTEST_GUILESS_MAIN(TestTcpConnection)
#include "tst_tcpconnection.moc"
