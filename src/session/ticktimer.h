// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// A tick counter driven by a QTimer: the program's script-delay ticker
// (100 ms) and the per-character transmit delay (1 ms). The counter wraps to
// 0 above 30000, but never while a wait runs (Waiting), so a wait never sees
// it jump backwards.
class TickTimer : public QObject
{
    Q_OBJECT
public:
    explicit TickTimer(int intervalMs, QObject *parent = nullptr);

    void setEnabled(bool on);
    bool isEnabled() const;

    // One tick: what the timer does each interval. Public so that tests can
    // advance the counter without waiting.
    void tick();

    // Waits until n ticks have passed since the call, letting events run.
    // After every pass stopEarly (if given) may end the wait.
    void wait(double n, const std::function<bool()> &stopEarly = {});
    // A script delay: waits n ticks, ending early once abortFlag is set or
    // the timer is stopped.
    void waitUnlessAborted(double n, const bool &abortFlag);

    // The counter, in ticks.
    int count() const { return m_count; }
    // Puts the counter at a value (tests of its wrapping).
    void setCount(int count) { m_count = count; }
    // Whether a wait runs.
    bool isWaiting() const { return m_waiting; }

private:
    QTimer *m_timer = nullptr;
    int m_count = 0;
    int m_delayStart = 0;
    bool m_waiting = false;
};
