// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// The control of a window that has the given object name, found the way a
// user finds it: by what it is, not by a member of the window's class. A
// missing control ends the test run at once, naming it.
template <typename T>
T *control(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}
