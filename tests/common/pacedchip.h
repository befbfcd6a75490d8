// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// The chip's side of a pseudo-terminal, played by a thread: it reads what
// the program sends no faster than a line of the given rate would carry it,
// as a board does, so the program's writes must wait for it. It can also
// stall (a held line) and flood the program with bytes while it reads.
class PacedChip
{
public:
    PacedChip(int masterFd, int bytesPerSecond);
    ~PacedChip();
    PacedChip(const PacedChip &) = delete;
    PacedChip &operator=(const PacedChip &) = delete;

    void setStalled(bool stalled) { m_stalled = stalled; }
    void setFlooding(bool flooding) { m_flooding = flooding; }

    // Everything read so far.
    QByteArray received() const;
    qint64 receivedCount() const { return m_count; }
    qint64 floodedCount() const { return m_flooded; }

    // Waits (running the program's events) until count bytes have been read.
    bool waitFor(qint64 count, int timeoutMs);
    // Stops the thread; the master stays open.
    void stop();

private:
    void run();

    const int m_fd;
    const int m_bytesPerSecond;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_flooding{false};
    std::atomic<qint64> m_count{0};
    std::atomic<qint64> m_flooded{0};
    mutable std::mutex m_lock;
    QByteArray m_received;
    std::thread m_thread;
};
