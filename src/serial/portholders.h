// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Who holds a local serial device that this program could not open
// because it is busy or locked: the processes that have it open (as far as
// this user may look at them), else the owner named in the lock file that
// serial programs leave beside a device they use. Read when an open has
// failed, never to decide whether to open.
struct PortHolder
{
    qint64 pid = 0;
    QString program; // the program's file name: "minicom", "vantor-run"
    bool vantor = false;
};

// The holders of device other than this process; empty when none can be
// seen (another user's process, a lock without a live owner).
QList<PortHolder> portHolders(const QString &device);

// "in use by another Vantor window (process 1234)", "in use by another
// Vantor (vantor-run, process 1234)", "in use by another program (minicom,
// process 1234)", or "in use by another program" when no holder can be seen.
QString portHolderText(const QList<PortHolder> &holders);
