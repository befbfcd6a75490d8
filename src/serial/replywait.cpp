// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/replywait.h"

#include "core/script/replybuffer.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

namespace {

// How often the wait looks at the clock while nothing else wakes it (ms):
// a wait runs out at most this late, too little for a user or a device to
// notice, for 50 wake-ups a second.
constexpr int TickMs = 20;

} // namespace

ScriptHost::WaitResult ReplyWait::operator()(const QString &text, qint64 timeoutMs) const
{
    reply.watch(text.toLatin1());
    const auto unwatch = qScopeGuard([this] { reply.unwatch(); });
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(TickMs);
    for (;;) {
        if (takeInput)
            takeInput();
        if (reply.watchedFound())
            return ScriptHost::WaitResult::Found;
        if (stopRequested)
            return ScriptHost::WaitResult::Stopped;
        if (!portOpen())
            return ScriptHost::WaitResult::PortGone;
        if (clock.elapsed() >= timeoutMs)
            return ScriptHost::WaitResult::TimedOut;
        waitForEvents();
    }
}
