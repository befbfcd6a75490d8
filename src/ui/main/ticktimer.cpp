/*
 * Counts ticks from a QTimer and blocks callers for a number of ticks while events keep running.
 * tick() advances TickCount, and wait() compares it against DelayStart.
 */
#include "ui/main/ticktimer.h"

#include "ui/main/doevents.h"

#include <QTimer>

TickTimer::TickTimer(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
    // A precise timer keeps short intervals, such as the 1 ms one, close to their requested
    // length.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TickTimer::tick);
}

void TickTimer::setEnabled(bool on)
{
    if (on == m_timer->isActive())
        return;
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

bool TickTimer::isEnabled() const
{
    return m_timer->isActive();
}

void TickTimer::tick()
{
    if (TickCount > 30000 && !Waiting)
        TickCount = 0;
    ++TickCount;
}

void TickTimer::wait(double n, const std::function<bool()> &stopEarly)
{
    Waiting = true;
    DelayStart = TickCount;
    // n may be fractional. With DelayStart 10 and n 2.5, the loop keeps going at TickCount 12
    // (12.5 > 12) and ends at 13.
    while (DelayStart + n > TickCount) {
        // A running timer brings the next tick, so sleeping until an event
        // arrives is safe; a stopped one would never wake us.
        if (isEnabled())
            WaitForEvents();
        else
            DoEvents();
        if (stopEarly && stopEarly())
            break;
    }
    Waiting = false;
}

void TickTimer::waitUnlessAborted(double n, const bool &abortFlag)
{
    // abortFlag is read by reference on every pass, so a change made by an event handler ends the
    // wait.
    wait(n, [this, &abortFlag] { return abortFlag || !isEnabled(); });
}
