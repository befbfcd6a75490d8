#include "serial/replywait.h"

#include "core/script/replybuffer.h"

#include <QElapsedTimer>
#include <QTimer>

ScriptHost::WaitResult ReplyWait::operator()(const QString &text, qint64 timeoutMs) const
{
    const QByteArray wanted = text.toLatin1();
    qint64 scanned = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(20);
    for (;;) {
        if (takeInput)
            takeInput();
        if (reply.contains(wanted, scanned))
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
