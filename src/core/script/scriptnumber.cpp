// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/scriptnumber.h"

#include "core/settings/numbertext.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double LargestDouble = std::numeric_limits<double>::max();

QString withoutBlanks(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            kept.append(c);
    }
    return kept;
}

// Only the ASCII digits and letters count, whatever Unicode thinks of others.
int digitValue(QChar c, int radix)
{
    const char16_t u = c.unicode();
    int value = radix;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'A' && u <= u'Z')
        value = u - u'A' + 10;
    else if (u >= u'a' && u <= u'z')
        value = u - u'a' + 10;
    return value < radix ? value : -1;
}

double finiteOrLargest(double value)
{
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, -LargestDouble, LargestDouble);
}

// Leading digits of text from index i. A double holds every whole number up
// to 2^53 exactly, far beyond the int range the callers clamp to; a very long
// run of digits ends as infinity, which finiteOrLargest() then caps.
double readDigits(const QString &text, qsizetype i, int radix)
{
    double value = 0.0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text.at(i), radix);
        if (digit < 0)
            break;
        value = value * radix + digit;
    }
    return value;
}

double readDecimal(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }

    QByteArray digits; // integer and fraction digits, without the point
    while (i < n && digitValue(text.at(i), 10) >= 0)
        digits.append(char(text.at(i++).unicode()));
    const qsizetype integerDigits = digits.size();
    if (i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        while (j < n && digitValue(text.at(j), 10) >= 0)
            digits.append(char(text.at(j++).unicode()));
        if (digits.size() > 0)
            i = j;
    }
    if (digits.isEmpty())
        return 0.0;

    // The exponent saturates far beyond any double, so that a long run of
    // exponent digits cannot overflow the arithmetic below.
    constexpr qint64 ExponentLimit = 1'000'000'000;
    qint64 exponent = 0;
    if (i < n && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            negativeExponent = text.at(j) == QLatin1Char('-');
            ++j;
        }
        int digit = 0;
        qint64 magnitude = 0;
        const qsizetype first = j;
        while (j < n && (digit = digitValue(text.at(j), 10)) >= 0) {
            magnitude = std::min(magnitude * 10 + digit, ExponentLimit);
            ++j;
        }
        if (j > first)
            exponent = negativeExponent ? -magnitude : magnitude;
    }

    // Written as 0.<significant digits> x 10^scale. Values far outside the
    // double range are settled without converting, so the conversion never
    // sees an exponent of any size; near the edges it decides, and an overflow
    // it reports reads as the largest double, an underflow as 0.
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == '0')
        ++first;
    if (first == digits.size())
        return 0.0;
    qsizetype last = digits.size();
    while (digits.at(last - 1) == '0')
        --last;
    const qint64 scale = qint64(integerDigits) - qint64(first) + exponent;

    double magnitude = 0.0;
    if (scale > 400) {
        magnitude = LargestDouble;
    } else if (scale >= -400) {
        const QByteArray number = "0." + digits.mid(first, last - first) + 'e' + QByteArray::number(scale);
        bool ok = false;
        magnitude = QLocale::c().toDouble(QLatin1StringView(number), &ok);
        if (!ok)
            magnitude = scale > 0 ? LargestDouble : 0.0;
    }
    magnitude = finiteOrLargest(magnitude);
    return negative ? -magnitude : magnitude;
}

} // namespace

double scriptValue(const QString &text)
{
    const QString kept = withoutBlanks(text);
    if (kept.size() >= 2 && kept.at(0) == QLatin1Char('&')) {
        const QChar radix = kept.at(1);
        if (radix == QLatin1Char('H') || radix == QLatin1Char('h'))
            return finiteOrLargest(readDigits(kept, 2, 16));
        if (radix == QLatin1Char('O') || radix == QLatin1Char('o'))
            return finiteOrLargest(readDigits(kept, 2, 8));
    }
    return readDecimal(kept);
}

int scriptInt(const QString &text)
{
    return roundHalfEven(scriptValue(text));
}

int scriptHexInt(const QString &text)
{
    return roundHalfEven(finiteOrLargest(readDigits(withoutBlanks(text), 0, 16)));
}
