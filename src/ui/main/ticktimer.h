#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// A tick counter driven by a QTimer: the program's Timer1 (100 ms, script
// delays) and Timer2 (1 ms, the per-character transmit delay). The counter
// wraps to 0 above 30000, but never while a wait runs (Tag "Busy"), so a wait
// never sees it jump backwards.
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

    int TickCount = 0;
    int DelayStart = 0;
    QString Tag;

private:
    QTimer *m_timer = nullptr;
};
