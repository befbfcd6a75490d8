// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt headers the rules tests read, compiled once for all of them (a
// precompiled header shared by the tests linked against the core only).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
