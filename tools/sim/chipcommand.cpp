// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipcommand.h"

ChipCommand ChipCommand::parse(QByteArrayView line)
{
    ChipCommand cmd;
    // Blanks around the line are ignored, and blanks may follow the slash, as in "/ B 0".
    QByteArrayView rest = line.trimmed();
    if (rest.startsWith('/')) {
        cmd.inverted = true;
        rest = rest.sliced(1).trimmed();
    }
    // A blank line, or one holding only "/", gives letter 0 and an empty argument.
    if (rest.isEmpty())
        return cmd;
    cmd.letter = rest.front();
    cmd.argument = rest.sliced(1).trimmed().toByteArray();
    return cmd;
}

bool ChipCommand::numbers(QList<qint64> *values) const
{
    QList<qint64> found;
    if (!argument.isEmpty()) {
        // Any empty item, as in "1,,2" or "5,", fails in parseNumber, so the whole list is
        // refused.
        for (const QByteArray &item : argument.split(',')) {
            qint64 v = 0;
            if (!parseNumber(item, &v))
                return false;
            found.append(v);
        }
    }
    *values = found;
    return true;
}

bool ChipCommand::number(qint64 *value) const
{
    QList<qint64> values;
    // An empty argument yields zero numbers and so fails here.
    if (!numbers(&values) || values.size() != 1)
        return false;
    *value = values.front();
    return true;
}

bool ChipCommand::parseNumber(QByteArrayView text, qint64 *value)
{
    QByteArrayView t = text.trimmed();
    int base = 10;
    // A sign is accepted only for decimal, so "-10h" fails: '-' is not a hex digit.
    if (t.endsWith('h') || t.endsWith('H')) {
        base = 16;
        t.chop(1);
    }
    bool negative = false;
    if (base == 10 && (t.startsWith('-') || t.startsWith('+'))) {
        negative = t.startsWith('-');
        t = t.sliced(1);
    }
    // At most 12 digits, which keeps the loop below free of overflow. "0A0h" becomes 0, then 10,
    // then 160.
    if (t.isEmpty() || t.size() > 12)
        return false;
    qint64 v = 0;
    for (char c : t) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return false;
        v = v * base + digit; // at most 12 hex digits: no overflow
    }
    // The limit is checked before the sign is applied, so it bounds negative numbers the same way.
    if (v > MaxMagnitude)
        return false;
    *value = negative ? -v : v;
    return true;
}
