// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// A chip that answers, played by a thread on the master side of a
// pseudo-terminal. Its rules, one a line:
//   TRIGGER|MS|BYTES[|MS|BYTES ...]
// When TRIGGER has come from the program (after what the previous rule
// matched), the device waits MS milliseconds and sends BYTES, then the next
// MS and BYTES, and so on: a reply may come in pieces. Rules are used once
// each, in order. In TRIGGER and BYTES, \r, \n, \\ and \xHH stand for bytes.
// Empty lines and lines starting with # are skipped.
struct DeviceRule
{
    struct Piece
    {
        int delayMs = 0;
        QByteArray bytes;
    };
    QByteArray trigger;
    QList<Piece> pieces;
};
QList<DeviceRule> parseDeviceRules(const QByteArray &rules);

class ReplyingDevice
{
public:
    ReplyingDevice(int masterFd, const QByteArray &rules);
    ~ReplyingDevice();
    ReplyingDevice(const ReplyingDevice &) = delete;
    ReplyingDevice &operator=(const ReplyingDevice &) = delete;

    // Everything the program sent so far.
    QByteArray received() const;

private:
    void run();

    const int m_fd;
    QList<DeviceRule> m_rules;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};
