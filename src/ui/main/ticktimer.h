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

    int TickCount = 0;
    int DelayStart = 0;
    bool Waiting = false; // a wait runs

private:
    QTimer *m_timer = nullptr;
};
