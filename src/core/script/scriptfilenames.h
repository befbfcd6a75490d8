// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The rules for the names of script files, as the user gives them: on the
// command line, by a drop, or in the file dialog.

// Position of the last folder separator; "\" and "/" both count. -1 when
// there is none.
qsizetype lastFolderSeparator(const QString &path);

// A name as given on the command line or by a drop: one closing and one
// opening double quote are taken off (in that order, each only when it is
// there), then the blanks before the name.
QString unquotedFileName(const QString &given);

// Where a given file name points: a name with a folder in it names its own
// folder (which becomes the working folder); a bare name is taken to be in
// the working folder. `folder` ends with its separator.
struct ScriptFileLocation
{
    QString path;
    QString folder;
};
ScriptFileLocation scriptFileLocation(const QString &given, const QString &workingFolder);

// The name a save writes: a path without any "." gets the extension of the
// chosen filter (0: ".scp", 1: ".txt", other filters none); a path with a "."
// anywhere is written as typed.
QString withFilterExtension(const QString &path, int filterIndex);
