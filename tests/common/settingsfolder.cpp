// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/settingsfolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void useOwnSettingsFolder()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("XDG_CONFIG_HOME", folder().path().toLocal8Bit());
    // The user's data folder (the lines sent from the input line) too.
    qputenv("XDG_DATA_HOME", folder().filePath(QStringLiteral("data")).toLocal8Bit());
    // As the program names itself, so that the file is where it would be.
    QCoreApplication::setOrganizationName(QStringLiteral("Quellith"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
}

QString settingsFilePath()
{
    return folder().filePath(QStringLiteral("Quellith/Vantor.conf"));
}
