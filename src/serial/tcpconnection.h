// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/latestjob.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;

// One TCP connection, on the operating system's sockets and the event loop
// (QtCore only: the program needs no network library to start).
//
// Everything is asynchronous: connectToHost() returns at once and ends in
// connected() or failed(); a host name is looked up on the application's
// thread pool, so a name server that does not answer never holds up the
// event loop.
// What write() is given goes out as the peer takes it. The system's send
// buffer is kept small (SendBufferBytes): the peer is a serial line, and
// what the system holds is counted as not yet delivered.
class TcpConnection : public QObject
{
    Q_OBJECT
public:
    enum class State { Unconnected, Connecting, Connected };
    enum class Failure { None, HostNotFound, Refused, Other };

    // Asked of the system for each socket (it may round it up).
    static constexpr int SendBufferBytes = 16 * 1024;

    explicit TcpConnection(QObject *parent = nullptr);
    ~TcpConnection() override;

    // Looks the host up (a name or an IPv4/IPv6 address) and connects to
    // its addresses in turn. Whatever was going on before is dropped.
    void connectToHost(const QString &host, quint16 port);
    State state() const { return m_state; }
    // Why the last connectToHost() failed or the connection ended; None
    // when the peer simply closed it.
    Failure error() const { return m_failure; }
    QString errorString() const { return m_errorString; }

    // Received bytes not yet read, and taking them. At most MaxInput wait
    // here: past that the connection stops reading until the reader takes
    // them, and the peer is held back by TCP itself.
    static constexpr qsizetype MaxInput = qsizetype(1) << 20;
    qint64 bytesAvailable() const { return m_input.size(); }
    QByteArray readAll();
    // Queues bytes for the peer; false when not connected.
    bool write(const QByteArray &bytes);
    // Bytes queued and not yet handed to the system.
    qint64 bytesToWrite() const { return m_output.size() - m_sent; }
    // Bytes written and not known to have reached the peer: queued here,
    // or with the system unsent or unacknowledged. Once the connection has
    // ended (the peer closed it or it broke), those that had not reached
    // the peer by then; 0 after abort().
    qint64 bytesUnacknowledged() const;

    // Drops the connection at once, and whatever was queued; no signals.
    void abort();
    // Lets what was written go out, then closes and deletes the connection
    // (it leaves its parent at once). Gives up after graceMs. No signals.
    void closeWhenSent(int graceMs);
    // Connections left to close alone by closeWhenSent() that have not yet
    // gone: a program about to end lets them finish first.
    static int closingCount();

signals:
    void connected();
    // connectToHost() did not lead to a connection: see error().
    void failed();
    void readyRead();
    // Some queued bytes went out; emitted from the event loop, never from
    // inside write().
    void bytesWritten();
    // The peer closed the connection or it broke; the connection is
    // unconnected now. Data received before was offered through readyRead().
    void disconnected();

private:
    struct Address;
    struct Answer;

    static Answer lookUp(const QByteArray &host, quint16 port, int flags);
    void lookedUp(Answer answer);
    void tryNextAddress();
    void onConnectDone();
    void onReadable();
    void onWritable();
    void flush();
    void fail(Failure failure, const QString &text);
    void established();
    void broke(int error);
    void closeSocket();
    void finishClosing();

    State m_state = State::Unconnected;
    Failure m_failure = Failure::None;
    QString m_errorString;
    int m_fd = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    LatestJob<Answer> m_lookup; // a name lookup running for this connection
    std::vector<Address> m_addresses; // still to try
    bool m_refused = false;           // an address of this host refused
    QByteArray m_input;
    QByteArray m_output;
    qsizetype m_sent = 0;          // of m_output, handed to the system already
    qint64 m_dropped = 0;          // queued, then dropped by a failed send
    qint64 m_unacknowledgedAtEnd = 0;
    quint64 m_generation = 0;      // counts sockets closed: tells a socket from its successor
    bool m_writtenPending = false; // a bytesWritten() is on its way
    bool m_closing = false;        // closeWhenSent(): going once the output is out
};
