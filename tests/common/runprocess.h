// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/log/trafficformat.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QTemporaryDir;

// A program run to its end as a pipeline runs it.
struct RunResult
{
    int status = -1; // the exit status; -1 for a crash or a run that did not end
    QString out;
    QString err;
};
RunResult runProgram(const QString &program, const QStringList &arguments,
                     const QProcessEnvironment &environment = {}, int timeoutMs = 20000,
                     const QString &workingDirectory = {});

// Writes bytes to name in dir; the file's path, empty when it failed.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// Everything a traffic log file holds in one direction, joined: a line and
// its carriage return share a log line only when they went out in the same
// millisecond.
QByteArray loggedBytes(const QString &path, TrafficDirection direction);
