// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
const QByteArray raiseReply = QByteArrayLiteral("raised\n");
// Longer than any request; a peer that sends more without a line end is not
// one of ours.
constexpr qint64 maxRequestLength = 64;
// A later start sends its request at once: a peer silent for longer is
// dropped, so that idle connections cannot pile up.
constexpr int peerPatienceMs = 1000;
// Peers served at once. More wait in the listen queue (a start retries for
// two seconds), so a flood of connections never takes the descriptors the
// port and the files need.
constexpr std::size_t maxPeers = 16;
// How long accepting pauses when the process is out of descriptors.
constexpr int acceptPauseMs = 250;

// The socket address of a path; false when the path is too long for one.
bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

} // namespace

// A later start that has connected: what it has sent so far.
struct SingleInstance::Peer
{
    QSocketNotifier *notifier = nullptr;
    QByteArray received;
    quint64 serial = 0; // tells a peer from a later one on the same descriptor
};

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_lock(name + QStringLiteral(".lock"))
    , m_socketName(name + QStringLiteral(".socket"))
{
}

SingleInstance::~SingleInstance()
{
    // The socket file is removed by path. That must happen while the lock is
    // still held, or it could remove the socket of a copy that took the lock
    // in between.
    stopListening();
    m_lock.release();
}

bool SingleInstance::tryAcquire()
{
    switch (m_lock.acquire()) {
    case ProcessLock::Result::Taken:
        m_folder = m_lock.folder();
        return true;
    case ProcessLock::Result::HeldByLiveCopy:
        m_folder = m_lock.folder();
        m_runningPid = m_lock.holderPid();
        return false;
    case ProcessLock::Result::NoFolder:
        break;
    }
    qWarning("Vantor: no private folder could hold the single-instance lock; "
             "a second copy of the program will not be stopped.");
    return true;
}

void SingleInstance::listen()
{
    if (!m_lock.isHeld() || m_listenFd >= 0)
        return;
    const QString path = m_folder + QLatin1Char('/') + m_socketName;
    const auto cannotListen = [&path](const char *why) {
        qWarning("Vantor: cannot listen at %s (%s); a second start will not bring this window forward.",
                 qPrintable(QDir::toNativeSeparators(path)), why);
    };
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        cannotListen("the path is too long for a socket");
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        cannotListen(std::strerror(errno));
        return;
    }
    // Whatever is at the path was left by an earlier copy: the lock is ours.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        cannotListen(std::strerror(errno));
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_socketPath = path;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
}

void SingleInstance::stopListening()
{
    for (auto &[fd, peer] : m_peers) {
        delete peer->notifier;
        ::close(fd);
    }
    m_peers.clear();
    if (m_listenFd < 0)
        return;
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    QFile::remove(m_socketPath);
}

void SingleInstance::acceptPeers()
{
    while (m_peers.size() < maxPeers) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors, the connection stays queued and the
            // notifier would fire again at once: pause rather than spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting(acceptPauseMs);
            else
                m_listenNotifier->setEnabled(true); // nothing more waiting (EAGAIN), or a peer gone already
            return;
        }
        auto peer = std::make_unique<Peer>();
        peer->serial = ++m_peerSerial;
        peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(peer->notifier, &QSocketNotifier::activated, this, [this, fd] { readPeer(fd); });
        QTimer::singleShot(peerPatienceMs, this, [this, fd, serial = peer->serial] {
            const auto it = m_peers.find(fd);
            if (it != m_peers.end() && it->second->serial == serial)
                dropPeer(fd);
        });
        m_peers[fd] = std::move(peer);
    }
    // Full: the rest wait in the queue until a peer is done.
    m_listenNotifier->setEnabled(false);
}

void SingleInstance::pauseAccepting(int ms)
{
    m_listenNotifier->setEnabled(false);
    QTimer::singleShot(ms, this, [this] {
        if (m_listenNotifier && m_peers.size() < maxPeers)
            m_listenNotifier->setEnabled(true);
    });
}

// A peer may send its request in pieces; it is answered once a whole line
// has come, and dropped when it sends anything else.
void SingleInstance::readPeer(int fd)
{
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    Peer &peer = *it->second;
    char buffer[maxRequestLength + 1];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        dropPeer(fd);
        return;
    }
    peer.received.append(buffer, n);
    const qsizetype end = peer.received.indexOf('\n');
    if (end < 0) {
        if (peer.received.size() > maxRequestLength)
            dropPeer(fd);
        return;
    }
    if (peer.received.left(end + 1) == raiseRequest) {
        emit raiseRequested();
        // The reply is a few bytes into an empty socket buffer: it fits.
        (void)!::write(fd, raiseReply.constData(), size_t(raiseReply.size()));
    }
    dropPeer(fd);
}

void SingleInstance::dropPeer(int fd)
{
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    // Called from the notifier's own signal: it goes once that has returned.
    it->second->notifier->setEnabled(false);
    it->second->notifier->deleteLater();
    m_peers.erase(it);
    ::close(fd);
    if (m_listenNotifier && !m_listenNotifier->isEnabled() && m_peers.size() < maxPeers)
        acceptPeers();
}

bool SingleInstance::raiseRunning(int timeoutMs)
{
    if (m_folder.isEmpty())
        return false;
    sockaddr_un address;
    if (!socketAddress(m_folder + QLatin1Char('/') + m_socketName, address))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const auto waitFor = [&deadline](int fd, short events) {
        for (;;) {
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
            if (n < 0 && errno == EINTR)
                continue;
            return n > 0 && (p.revents & events);
        }
    };
    // The running copy takes the lock a moment before it starts listening.
    int fd = -1;
    for (;;) {
        // Non-blocking from the start: a connect to a listener whose queue is
        // full fails at once (EAGAIN) and is tried again, never waits
        // without a deadline.
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            break;
        ::close(fd);
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMin<qint64>(50, deadline.remainingTime()));
    }
    bool raised = false;
    if (waitFor(fd, POLLOUT) && ::write(fd, raiseRequest.constData(), size_t(raiseRequest.size())) == raiseRequest.size()) {
        QByteArray reply;
        while (!reply.contains('\n') && reply.size() <= maxRequestLength && waitFor(fd, POLLIN)) {
            char buffer[maxRequestLength + 1];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, n);
        }
        raised = reply == raiseReply;
    }
    ::close(fd);
    return raised;
}
