// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/numbertext.h"

#include <QLocale>

#include <cmath>
#include <limits>

double captionValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only the blank is skipped, so a caption that begins with a tab reads 0.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;

    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    // isDigit also accepts non-ASCII digits, so the code below 128 restricts the run to '0'..'9'.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            ++j;
            ++fraction;
        }
        // The point is taken only when a digit stands on at least one side of it: "5." and ".5"
        // count, but "." alone reads 0.
        if (fraction > 0 || digits > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0.0;

    // The text is a well-formed number here, so the only failure left is one
    // beyond the double range: it reads as an infinity of its sign.
    const QString number = text.mid(start, i - start);
    bool ok = false;
    // The C locale keeps the reading independent of the process locale. The text starts at start,
    // so any sign is included.
    const double value = QLocale::c().toDouble(number, &ok);
    if (ok)
        return value;
    // For example, a "1" followed by 400 zeros reads as HUGE_VAL, and captionInt then clamps it to
    // INT_MAX.
    return number.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
}

int roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Both int bounds are exact as doubles, so a value at or beyond either bound returns that
    // bound before the cast.
    if (value <= lo)
        return std::numeric_limits<int>::min();
    if (value >= hi)
        return std::numeric_limits<int>::max();
    // nearbyint follows the default rounding mode, round-to-nearest-even.
    return static_cast<int>(std::nearbyint(value));
}

int captionInt(const QString &text)
{
    return roundHalfEven(captionValue(text));
}

QString signedDecimal(qint64 value)
{
    const QString digits = QString::number(value);
    // Only zero and above get the leading blank, so 5 gives " 5" while -1 is left as "-1".
    return value >= 0 ? QLatin1Char(' ') + digits : digits;
}
