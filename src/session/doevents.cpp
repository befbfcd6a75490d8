// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/doevents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

QElapsedTimer &lastPass()
{
    // Invalid until the first pass, so the first DoEventsOnSlice() always runs events.
    static QElapsedTimer clock;
    return clock;
}

constexpr qint64 SliceNs = 2'000'000;

} // namespace

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPass().start();
}

void DoEventsOnSlice()
{
    // Skips while the last pass was under 2,000,000 ns ago.
    if (lastPass().isValid() && lastPass().nsecsElapsed() < SliceNs)
        return;
    DoEvents();
}

void WaitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Restarting the clock after a wait lets a slice call right after it skip its pass.
    lastPass().start();
}
