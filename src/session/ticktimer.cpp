// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ticktimer.h"

#include "session/doevents.h"

#include <QTimer>

TickTimer::TickTimer(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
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
    if (m_count > 30000 && !m_waiting)
        m_count = 0;
    ++m_count;
}

void TickTimer::wait(double n, const std::function<bool()> &stopEarly)
{
    m_waiting = true;
    m_delayStart = m_count;
    while (m_delayStart + n > m_count) {
        // A running timer brings the next tick, so sleeping until an event
        // arrives is safe; a stopped one would never wake us.
        if (isEnabled())
            WaitForEvents();
        else
            DoEvents();
        if (stopEarly && stopEarly())
            break;
    }
    m_waiting = false;
}

void TickTimer::waitUnlessAborted(double n, const bool &abortFlag)
{
    wait(n, [this, &abortFlag] { return abortFlag || !isEnabled(); });
}
