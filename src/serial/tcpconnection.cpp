// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/tcpconnection.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

struct TcpConnection::Address
{
    sockaddr_storage address{};
    socklen_t size = 0;
};

// What a lookup found.
struct TcpConnection::Answer
{
    int result = 0;      // getaddrinfo()'s
    int systemError = 0; // with EAI_SYSTEM, the errno of the thread that looked up
    std::vector<Address> addresses;
};

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The most a single wake-up reads before the event loop gets its turn.
constexpr qsizetype ReadSlice = 1 << 20;

} // namespace

TcpConnection::TcpConnection(QObject *parent)
    : QObject(parent)
{
}

namespace {
// Only the thread that owns the connections counts them.
int closingConnections = 0;
} // namespace

TcpConnection::~TcpConnection()
{
    abort();
    if (m_closing)
        --closingConnections;
}

int TcpConnection::closingCount()
{
    return closingConnections;
}

// errno is the calling thread's own: it is read here, right after the
// lookup, and travels with the answer.
TcpConnection::Answer TcpConnection::lookUp(const QByteArray &host, quint16 port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    Answer answer;
    answer.result = ::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found);
    if (answer.result == EAI_SYSTEM)
        answer.systemError = errno;
    if (answer.result != 0)
        return answer;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.size = a->ai_addrlen;
        answer.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return answer;
}

void TcpConnection::connectToHost(const QString &host, quint16 port)
{
    abort();
    m_state = State::Connecting;
    m_failure = Failure::None;
    m_errorString.clear();
    m_refused = false;

    const QByteArray name = host.toUtf8();
    const auto done = [this](Answer answer) { lookedUp(std::move(answer)); };
    // An address needs no lookup. Its outcome still comes from the event
    // loop, like every other.
    Answer numeric = lookUp(name, port, AI_NUMERICHOST);
    if (numeric.result != EAI_NONAME) {
        m_lookup.finish(this, std::move(numeric), done);
        return;
    }
    // A name: a short job, as long as the name servers take at most. The
    // connection may be gone or have moved on when the answer comes: only
    // the answer to the latest connectToHost() is taken.
    m_lookup.start(this, [name, port] { return lookUp(name, port, AI_ADDRCONFIG); }, done);
}

void TcpConnection::lookedUp(Answer answer)
{
    const int result = answer.result;
    std::vector<Address> &addresses = answer.addresses;
    if (result == EAI_NONAME || result == EAI_NODATA || result == EAI_FAIL
        || (result == 0 && addresses.empty())) {
        fail(Failure::HostNotFound, QStringLiteral("Host not found"));
        return;
    }
    if (result == EAI_SYSTEM) {
        fail(Failure::Other, systemError(answer.systemError));
        return;
    }
    if (result != 0) {
        fail(Failure::Other, QString::fromLocal8Bit(::gai_strerror(result)));
        return;
    }
    m_addresses = std::move(addresses);
    tryNextAddress();
}

// The addresses of a host in turn (a name may stand for an IPv6 and an IPv4
// address, and the server listen on only one of them).
void TcpConnection::tryNextAddress()
{
    int lastError = ECONNREFUSED;
    while (!m_addresses.empty()) {
        const Address address = m_addresses.front();
        m_addresses.erase(m_addresses.begin());
        const int fd = ::socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        // Set before connecting, so that the system never grows it.
        const int sendBuffer = SendBufferBytes;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        int result;
        do
            result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address.address), address.size);
        while (result < 0 && errno == EINTR);
        if (result == 0) {
            m_fd = fd;
            established();
            return;
        }
        if (errno == EINPROGRESS) {
            m_fd = fd;
            m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            connect(m_writeNotifier, &QSocketNotifier::activated, this, &TcpConnection::onConnectDone);
            return;
        }
        lastError = errno;
        if (lastError == ECONNREFUSED)
            m_refused = true;
        ::close(fd);
    }
    if (m_refused)
        fail(Failure::Refused, QStringLiteral("Connection refused"));
    else
        fail(Failure::Other, systemError(lastError));
}

void TcpConnection::onConnectDone()
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
    if (error == 0) {
        established();
        return;
    }
    if (error == ECONNREFUSED)
        m_refused = true;
    closeSocket();
    if (m_addresses.empty() && !m_refused) {
        fail(Failure::Other, systemError(error));
        return;
    }
    tryNextAddress();
}

void TcpConnection::established()
{
    if (QSocketNotifier *waiting = std::exchange(m_writeNotifier, nullptr)) {
        waiting->setEnabled(false);
        waiting->disconnect(this);
        waiting->deleteLater();
    }
    m_addresses.clear();
    // Keystrokes go out one by one: no waiting to gather them.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
    m_state = State::Connected;
    emit connected();
}

void TcpConnection::fail(Failure failure, const QString &text)
{
    closeSocket();
    m_addresses.clear();
    m_state = State::Unconnected;
    m_failure = failure;
    m_errorString = text;
    emit failed();
}

QByteArray TcpConnection::readAll()
{
    if (m_readNotifier && !m_readNotifier->isEnabled() && m_state == State::Connected && !m_closing)
        m_readNotifier->setEnabled(true); // room again
    return std::exchange(m_input, QByteArray());
}

void TcpConnection::onReadable()
{
    const quint64 generation = m_generation;
    bool ended = false;
    int error = 0;
    qsizetype got = 0;
    char buffer[65536];
    while (got < ReadSlice && (m_closing || m_input.size() < MaxInput)) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            got += n;
            if (!m_closing)
                m_input.append(buffer, n);
            continue;
        }
        if (n == 0) {
            ended = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            ended = true;
            error = errno;
        }
        break;
    }
    if (m_closing) {
        // Closing: what comes now is not for anyone; the peer's end is
        // the end.
        if (ended) {
            abort();
            deleteLater();
        }
        return;
    }
    if (!ended && m_input.size() >= MaxInput && m_readNotifier)
        m_readNotifier->setEnabled(false); // full: the rest waits with the system until readAll()
    QPointer<TcpConnection> self(this);
    if (got > 0)
        emit readyRead();
    // A reader may have closed this connection, or even made a new one.
    if (!self || !ended || m_generation != generation)
        return;
    broke(error);
}

qint64 TcpConnection::bytesUnacknowledged() const
{
    if (m_fd < 0)
        return m_unacknowledgedAtEnd;
    int inSystem = 0;
    if (::ioctl(m_fd, SIOCOUTQ, &inSystem) != 0)
        inSystem = 0;
    return m_dropped + bytesToWrite() + inSystem;
}

void TcpConnection::broke(int error)
{
    // What the system still held then is lost with the connection.
    m_unacknowledgedAtEnd = bytesUnacknowledged();
    closeSocket();
    m_output.clear();
    m_sent = 0;
    m_state = State::Unconnected;
    m_failure = error ? Failure::Other : Failure::None;
    m_errorString = error ? systemError(error) : QStringLiteral("The remote host closed the connection");
    emit disconnected();
}

bool TcpConnection::write(const QByteArray &bytes)
{
    if (m_state != State::Connected || m_closing)
        return false;
    m_output += bytes;
    flush();
    return true;
}

void TcpConnection::flush()
{
    bool sent = false;
    while (m_sent < m_output.size()) {
        const ssize_t n = ::send(m_fd, m_output.constData() + m_sent, size_t(m_output.size() - m_sent), MSG_NOSIGNAL);
        if (n > 0) {
            m_sent += n;
            sent = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The connection broke: the read side sees it too and reports
            // it from the event loop. Nothing more can go out.
            m_dropped += m_output.size() - m_sent;
            m_output.clear();
            m_sent = 0;
            if (m_readNotifier)
                m_readNotifier->setEnabled(true);
        }
        break;
    }
    if (m_sent == m_output.size()) {
        m_output.clear();
        m_sent = 0;
    } else if (m_sent > m_output.size() / 2) {
        m_output.remove(0, m_sent);
        m_sent = 0;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_output.isEmpty());
    if (sent && !m_writtenPending && !m_closing) {
        m_writtenPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_writtenPending = false;
            if (m_state == State::Connected)
                emit bytesWritten();
        }, Qt::QueuedConnection);
    }
}

void TcpConnection::onWritable()
{
    flush();
    if (m_closing && m_output.isEmpty())
        finishClosing();
}

void TcpConnection::abort()
{
    m_lookup.cancel();
    m_addresses.clear();
    closeSocket();
    m_input.clear();
    m_output.clear();
    m_sent = 0;
    m_dropped = 0;
    m_unacknowledgedAtEnd = 0;
    m_state = State::Unconnected;
}

void TcpConnection::closeSocket()
{
    // May run inside a notifier's own signal: off now, gone later, and
    // always before the descriptor is closed.
    for (QSocketNotifier **notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (QSocketNotifier *n = std::exchange(*notifier, nullptr)) {
            n->setEnabled(false);
            n->disconnect(this);
            n->deleteLater();
        }
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ++m_generation;
    }
}

void TcpConnection::closeWhenSent(int graceMs)
{
    setParent(nullptr);
    if (!m_closing)
        ++closingConnections;
    m_closing = true;
    if (m_state != State::Connected) {
        abort();
        deleteLater();
        return;
    }
    QTimer::singleShot(graceMs, this, [this] {
        abort();
        deleteLater();
    });
    // Reading again if it had stopped for a full input: the peer's end is
    // what ends the connection early.
    if (m_readNotifier)
        m_readNotifier->setEnabled(true);
    if (m_output.isEmpty())
        finishClosing();
}

// Everything written is with the system: the end of our side goes after it,
// and the connection is closed for good when the peer ends its side too
// (closing with unread data would reset the connection and could drop what
// is still on its way).
void TcpConnection::finishClosing()
{
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    ::shutdown(m_fd, SHUT_WR);
}
