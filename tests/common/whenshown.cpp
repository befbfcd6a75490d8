// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/whenshown.h"

#include <QTimer>
#include <QWidget>

void whenShown(QWidget *window, const std::function<void()> &action)
{
    // Parented to the window, so the timer goes with it even if the window never shows.
    auto *timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, action] {
        if (!window->isVisible())
            return;
        timer->stop();
        // Deferred, since the timer is still delivering this very timeout.
        timer->deleteLater();
        action();
    });
    // Polls every 5 ms.
    timer->start(5);
}
