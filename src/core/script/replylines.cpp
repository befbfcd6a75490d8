// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/replylines.h"

#include "core/script/expandcodes.h"

#include <QRegularExpression>

TextAndTag parseTextAndTag(const QString &argument)
{
    TextAndTag parsed;
    QString arg = argument;
    while (arg.endsWith(QLatin1Char(' ')))
        arg.chop(1);
    // The last tag is the last "<" to the closing ">" at the end; the text
    // runs from the first "<" to the ">" just before it, so it may hold
    // codes such as <13> of its own.
    const qsizetype open = arg.lastIndexOf(QLatin1Char('<'));
    if (!arg.startsWith(QLatin1Char('<')) || !arg.endsWith(QLatin1Char('>')) || open < 2
        || arg.at(open - 1) != QLatin1Char('>'))
        return parsed;
    parsed.ok = true;
    parsed.written = arg.mid(1, open - 2);
    parsed.text = ExpandCodes(parsed.written, ExpandMode::Ascii);
    parsed.tag = arg.mid(open + 1, arg.size() - open - 2);
    return parsed;
}

double waitSeconds(const QString &tag)
{
    static const QRegularExpression number(QStringLiteral("^ *([0-9]+\\.?[0-9]*|\\.[0-9]+) *$"));
    const QRegularExpressionMatch m = number.match(tag);
    if (!m.hasMatch())
        return -1;
    const double seconds = m.captured(1).toDouble();
    return seconds <= 86400 ? seconds : -1;
}

bool replyHolds(const QString &reply, const QString &text)
{
    return text.isEmpty() ? !reply.isEmpty() : reply.contains(text);
}

QString replyText(const QString &reply)
{
    const auto lineEnd = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    qsizetype from = 0;
    qsizetype to = reply.size();
    while (from < to && lineEnd(reply.at(from)))
        ++from;
    while (to > from && lineEnd(reply.at(to - 1)))
        --to;
    return reply.mid(from, to - from);
}

QString withReply(const QString &text, const QString &reply)
{
    QString out = text;
    out.replace(QLatin1String("<REPLY>"), reply, Qt::CaseInsensitive);
    return out;
}
