// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/goldenfiles.h"

#include <QFile>

namespace {

QString iconName(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Question: return QStringLiteral("question");
    case Prompts::Icon::Information: return QStringLiteral("information");
    case Prompts::Icon::Warning: return QStringLiteral("warning");
    case Prompts::Icon::Critical: return QStringLiteral("critical");
    // Any icon not listed above is written as "none".
    default: return QStringLiteral("none");
    }
}

} // namespace

QByteArray readGoldenFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file and an empty one both give empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString goldenEscaped(const QByteArray &bytes)
{
    QString out;
    for (const char ch : bytes) {
        // Taken as unsigned so bytes from 128 up compare as large values and are escaped, instead
        // of being read as negative.
        const uchar c = uchar(ch);
        if (c == '\r')
            out += QStringLiteral("\\r");
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (c < 32 || c >= 127)
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(char(c));
    }
    // For example the bytes A, tab, CR, LF give "A\x09\r\n" with each backslash written out.
    return out;
}

void loadGoldenAnswers(const QString &path, ScriptedPrompts &prompts)
{
    const QString answers = QString::fromLatin1(readGoldenFile(path));
    // Lines are split on LF and trimmed, so files with CR LF line ends read the same; any word
    // other than OK, Yes or No queues Cancel.
    for (const QString &line : answers.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString a = line.trimmed();
        if (a.startsWith(QLatin1String("input:")))
            prompts.inputs.enqueue(a.mid(6));
        else
            prompts.answers.enqueue(a == QLatin1String("OK")    ? Prompts::Answer::OK
                                    : a == QLatin1String("Yes") ? Prompts::Answer::Yes
                                    : a == QLatin1String("No")  ? Prompts::Answer::No
                                                                : Prompts::Answer::Cancel);
    }
}

QString goldenQuestion(const ScriptedPrompts::Asked &a)
{
    // For example a message titled T with the Warning icon and text "Hi" then CR LF gives "ask:
    // message T warning: Hi\r\n" with the escapes written out, then a real newline.
    QString out = QStringLiteral("ask: ") + a.kind + QLatin1Char(' ') + a.title;
    if (a.kind == QLatin1String("message"))
        out += QLatin1Char(' ') + iconName(a.icon);
    // toLatin1 turns characters outside Latin-1 into '?' before they are escaped.
    return out + QStringLiteral(": ") + goldenEscaped(a.text.toLatin1()) + QLatin1Char('\n');
}

QString goldenQuestions(const ScriptedPrompts &prompts)
{
    QString out;
    for (const ScriptedPrompts::Asked &a : prompts.asked)
        out += goldenQuestion(a);
    return out;
}
