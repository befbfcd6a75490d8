// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptyport.h"

#include "linerate.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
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
    m_paceTimer = new QTimer(this);
    m_paceTimer->setSingleShot(true);
    m_paceTimer->setTimerType(Qt::PreciseTimer);
    connect(m_paceTimer, &QTimer::timeout, this, [this] {
        if (m_connected)
            m_readNotifier->setEnabled(true);
        readMaster();
    });
    m_paceClock.start();
    return true;
}

void PtyPort::setPace(Pace pace, int baud)
{
    m_pace = pace;
    m_fixedBaud = baud;
}

// Bytes a second the board takes; 0 for no limit.
double PtyPort::bytesPerSecond() const
{
    switch (m_pace) {
    case Pace::Unpaced:
        return 0;
    case Pace::Fixed:
        return m_fixedBaud / 10.0;
    case Pace::LineRate:
        break;
    }
    // A rate that cannot be read (or B0) sets no limit.
    return lineBaud(m_master) / 10.0;
}

namespace {

// The board reads in chunks of 20 ms of the line (at least a byte), and may
// fall behind by two chunks or a UART's 16-byte receive FIFO, whichever is
// more, before the line's time is lost: a late wake-up then still reads what
// the line carried meanwhile, and the average stays at the line's rate.
double chunkBytes(double rate) { return std::max(1.0, rate / 50.0); }
double backlogBytes(double rate) { return std::max(16.0, 2 * chunkBytes(rate)); }

} // namespace

// How many bytes the board may read now, at most wanted.
qsizetype PtyPort::readAllowance(qsizetype wanted)
{
    const double rate = bytesPerSecond();
    if (rate <= 0) {
        m_credit = 0;
        return wanted;
    }
    m_credit = std::min(backlogBytes(rate), m_credit + double(m_paceClock.nsecsElapsed()) * rate / 1e9);
    m_paceClock.restart();
    return std::min(wanted, qsizetype(std::floor(m_credit)));
}

// The board has read all the line carried so far: it reads again when a
// chunk's worth has come in.
void PtyPort::waitForLine()
{
    const double rate = bytesPerSecond();
    const int ms = std::max(1, int(std::ceil((chunkBytes(rate) - m_credit) * 1000.0 / rate)));
    m_readNotifier->setEnabled(false);
    m_paceTimer->start(ms);
}

void PtyPort::readMaster()
{
    char buffer[4096];
    for (;;) {
        const qsizetype allowed = readAllowance(qsizetype(sizeof buffer));
        if (allowed < 1) {
            waitForLine();
            return;
        }
        const ssize_t n = ::read(m_master, buffer, size_t(allowed));
        if (n > 0) {
            m_credit -= double(n);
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
