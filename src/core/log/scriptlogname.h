// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The file a script's "--<SETUP><LOG>name" writes to, inside the folder of
// Vantor's own logs. A script is outside input: its name may not lead
// anywhere else, nor pass for another kind of file. The name is trimmed and
// must be a plain file name of printable characters, not starting with a
// dot, at most MaxLength characters; it always ends in ".log" (added
// when it does not: "run1" and "run1.txt" become "run1.log" and
// "run1.txt.log").
struct ScriptLogName
{
    static constexpr qsizetype MaxLength = 120;

    QString fileName; // empty when refused
    QString refusal;  // why, for the user
};
ScriptLogName scriptLogName(const QString &value);
