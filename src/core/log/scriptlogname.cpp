// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/log/scriptlogname.h"

ScriptLogName scriptLogName(const QString &value)
{
    // Trimming comes first, so a name of blanks only is refused as empty and surrounding blanks
    // never reach the file name.
    const QString name = value.trimmed();
    ScriptLogName result;
    // The refused result keeps fileName empty; only the reason is filled in.
    auto refusal = [&](const QString &why) {
        result.refusal = why;
        return result;
    };
    if (name.isEmpty())
        return refusal(QStringLiteral("a log needs a name"));
    for (const QChar c : name) {
        if (!c.isPrint())
            return refusal(QStringLiteral("a log's name holds printable characters only"));
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return refusal(QStringLiteral("a script names its log by a file name only, without a folder"));
    }
    // The dot test sees the trimmed name, so " .x" is refused as well.
    if (name.startsWith(QLatin1Char('.')))
        return refusal(QStringLiteral("a log's name does not start with a dot"));
    QString file = name;
    if (!file.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
        file += QStringLiteral(".log");
    // The limit counts the added extension: a 118-character name without ".log" becomes 122
    // characters and is refused.
    if (file.size() > ScriptLogName::MaxLength)
        return refusal(QStringLiteral("a log's name is at most %1 characters long").arg(ScriptLogName::MaxLength));
    result.fileName = file;
    return result;
}
