#include "ptyport.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort(QObject *parent)
    : QObject(parent)
{
}

PtyPort::~PtyPort()
{
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyPort::open(QString *error)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The settings live with the slave and outlast its closing, so raw mode
    // set here holds for every program that opens it later (until one sets
    // its own).
    termios tio {};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    // Only terminal programs hold the slave, so that the master sees when
    // the last one has closed it (EIO).
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slavePath = QString::fromLocal8Bit(name);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyPort::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyPort::writePending);
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(PollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &PtyPort::readMaster);
    m_pollTimer->start();
    return true;
}

void PtyPort::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            setConnected(true);
            emit received(QByteArray(buffer, qsizetype(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            setConnected(true); // the slave is open, just quiet
            return;
        }
        // EIO (or end of file): no program holds the slave open.
        setConnected(false);
        return;
    }
}

void PtyPort::write(const QByteArray &bytes)
{
    if (!m_connected || bytes.isEmpty())
        return;
    const qsizetype room = MaxPending - m_pending.size();
    if (bytes.size() > room) {
        emit note(QStringLiteral("the terminal is not reading: %1 bytes of output lost").arg(bytes.size() - room));
        m_pending += bytes.first(room);
    } else {
        m_pending += bytes;
    }
    writePending();
}

void PtyPort::writePending()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        m_pending.clear(); // the line is gone; the next read notices
        break;
    }
    m_writeNotifier->setEnabled(false);
}

void PtyPort::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    m_readNotifier->setEnabled(connected);
    if (connected) {
        m_pollTimer->stop();
        emit note(QStringLiteral("a terminal opened %1").arg(m_slavePath));
        return;
    }
    m_writeNotifier->setEnabled(false);
    m_pending.clear();
    discardStaleInput();
    m_pollTimer->start();
    emit note(QStringLiteral("the terminal closed %1; waiting for it to be opened again").arg(m_slavePath));
}

// Bytes written to the master stay queued at the slave after the last
// program closed it and would greet the next one. Opening the slave
// briefly is the one way to flush them: the master cannot.
void PtyPort::discardStaleInput()
{
    const QByteArray path = m_slavePath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    ::tcflush(fd, TCIFLUSH);
    ::close(fd);
}
