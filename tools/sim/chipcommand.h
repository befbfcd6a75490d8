// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One command line as the Quellith chips read it: an optional "/" (the
// inverted form of an output command, "/B 0"), one command character, then
// blanks and an argument. Numbers in the argument are decimal, or
// hexadecimal with a trailing "h" ("81h", "0A0h"); several are separated by
// commas ("70,40,110,20").
class ChipCommand
{
public:
    // Numbers beyond this are refused: positions are answered in eight digits.
    static constexpr qint64 MaxMagnitude = 99'999'999;

    static ChipCommand parse(QByteArrayView line);

    bool inverted = false;
    char letter = 0; // 0 for a blank line
    QByteArray argument; // the trimmed text after the command character

    // The argument as a comma-separated list of numbers. False (and *values
    // untouched) unless every item is a number within MaxMagnitude; an empty
    // argument gives an empty list.
    bool numbers(QList<qint64> *values) const;
    // The argument as exactly one number.
    bool number(qint64 *value) const;

    static bool parseNumber(QByteArrayView text, qint64 *value);
};
