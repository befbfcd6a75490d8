// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Points the program's settings (the user's config folder) and the user's
// data folder at a folder of the test process's own, empty at the start, so
// that a test never reads or changes the settings of the user running it. Call before anything reads
// a setting; later calls do nothing.
void useOwnSettingsFolder();

// The settings file the program writes, in that folder.
QString settingsFilePath();
