// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/replyingdevice.h"

#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace {

QByteArray unescaped(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\\' || i + 1 >= text.size()) {
            out += text.at(i);
            continue;
        }
        const char c = text.at(++i);
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

} // namespace

QList<DeviceRule> parseDeviceRules(const QByteArray &rules)
{
    QList<DeviceRule> parsed;
    for (const QByteArray &line : rules.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> fields = trimmed.split('|');
        DeviceRule rule;
        rule.trigger = unescaped(fields.value(0));
        for (qsizetype i = 1; i + 1 < fields.size(); i += 2)
            rule.pieces.append({fields.at(i).toInt(), unescaped(fields.at(i + 1))});
        parsed.append(rule);
    }
    return parsed;
}

ReplyingDevice::ReplyingDevice(int masterFd, const QByteArray &rules)
    : m_fd(masterFd)
    , m_rules(parseDeviceRules(rules))
{
    m_thread = std::thread([this] { run(); });
}

ReplyingDevice::~ReplyingDevice()
{
    m_stop = true;
    m_thread.join();
}

QByteArray ReplyingDevice::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void ReplyingDevice::run()
{
    using Clock = std::chrono::steady_clock;
    qsizetype searchFrom = 0; // in what was received: after the last trigger matched
    int rule = 0;
    QList<QPair<Clock::time_point, QByteArray>> due;
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, n);
            }
        }
        if (rule < m_rules.size()) {
            const QByteArray received = this->received();
            const qsizetype at = received.indexOf(m_rules.at(rule).trigger, searchFrom);
            if (at >= 0) {
                searchFrom = at + m_rules.at(rule).trigger.size();
                Clock::time_point when = Clock::now();
                for (const DeviceRule::Piece &piece : m_rules.at(rule).pieces) {
                    when += std::chrono::milliseconds(piece.delayMs);
                    due.append({when, piece.bytes});
                }
                ++rule;
            }
        }
        while (!due.isEmpty() && due.first().first <= Clock::now()) {
            const QByteArray bytes = due.takeFirst().second;
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
        }
    }
}
