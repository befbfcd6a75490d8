#include "serial/replywait.h"

#include "core/script/replybuffer.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

ScriptHost::WaitResult ReplyWait::operator()(const QString &text, qint64 timeoutMs) const
{
    reply.watch(text.toLatin1());
    const auto unwatch = qScopeGuard([this] { reply.unwatch(); });
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(20);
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
