// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/scriptfilenames.h"

qsizetype lastFolderSeparator(const QString &path)
{
    // For "C:\a/b.scp" this gives 4, the "/".
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

QString unquotedFileName(const QString &given)
{
    QString name = given;
    // Trailing blanks after the name are kept.
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    qsizetype blanks = 0;
    while (blanks < name.size() && name.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return name.mid(blanks);
}

ScriptFileLocation scriptFileLocation(const QString &given, const QString &workingFolder)
{
    const QString name = unquotedFileName(given);
    const qsizetype sep = lastFolderSeparator(name);
    // The folder keeps its separator: "scripts\run.scp" gives the folder "scripts\".
    if (sep >= 0)
        return {name, name.left(sep + 1)};
    // The two are joined directly, so this relies on workingFolder ending with its separator.
    return {workingFolder + name, workingFolder};
}

QString withFilterExtension(const QString &path, int filterIndex)
{
    // A dot in a folder name counts too, so "my.dir\run" is kept unchanged.
    if (path.contains(QLatin1Char('.')))
        return path;
    if (filterIndex == 0)
        return path + QStringLiteral(".scp");
    if (filterIndex == 1)
        return path + QStringLiteral(".txt");
    return path;
}
