// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/pacedchip.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>

#include <poll.h>
#include <unistd.h>

PacedChip::PacedChip(int masterFd, int bytesPerSecond)
    : m_fd(masterFd)
    , m_bytesPerSecond(bytesPerSecond)
    , m_thread([this] { run(); })
{
}

PacedChip::~PacedChip()
{
    stop();
}

void PacedChip::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray PacedChip::received() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

bool PacedChip::waitFor(qint64 count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_count < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_count >= count;
}

// Reads in steps of a few milliseconds, each taking what the line carried
// since the start of the run (a stall stops the line's clock). While the
// program does not hold the port open the master reports a hang-up; the
// chip just waits for it.
void PacedChip::run()
{
    using Clock = std::chrono::steady_clock;
    const QByteArray flood(4096, 'F');
    double carried = 0; // bytes the line has carried so far
    Clock::time_point last = Clock::now();
    char buffer[4096];
    while (!m_stop) {
        const Clock::time_point now = Clock::now();
        if (!m_stalled)
            carried += std::chrono::duration<double>(now - last).count() * m_bytesPerSecond;
        last = now;
        const qint64 allowed = std::min<qint64>(qint64(carried) - m_count, qint64(sizeof buffer));
        const bool reading = !m_stalled && allowed >= 1;
        pollfd p{m_fd, short((reading ? POLLIN : 0) | (m_flooding ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 2) < 0 || (p.revents & POLLNVAL))
            break;
        if (p.revents & (POLLHUP | POLLERR)) {
            ::usleep(2000);
            continue;
        }
        if (p.revents & POLLOUT) {
            const ssize_t n = ::write(m_fd, flood.constData(), size_t(flood.size()));
            if (n > 0)
                m_flooded += n;
        }
        if (!(p.revents & POLLIN)) {
            // A line carries bytes only while some wait: an idle line
            // builds up no credit beyond a 16-byte receive FIFO.
            if (reading)
                carried = std::min<double>(carried, double(m_count) + 16);
            continue;
        }
        const ssize_t n = ::read(m_fd, buffer, size_t(allowed));
        if (n > 0) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_received.append(buffer, n);
            m_count += n;
        }
    }
}
