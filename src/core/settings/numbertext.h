// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Numbers that the settings hold as text (list items, label captions, control
// tags). The script language reads numbers more leniently; see scriptnumber.h.

// Value of a caption: leading blanks are skipped and the longest leading
// decimal number (optional sign, digits, optional fraction) is taken. A text
// without one, such as "OFF", reads 0.
double captionValue(const QString &text);

// captionValue() as a whole number: halves go to the even neighbour, values
// beyond the int range are clamped.
int captionInt(const QString &text);

// Nearest whole number, halves to the even neighbour, clamped to the int range
// (NaN reads 0).
int roundHalfEven(double value);

// The signed decimal format with a leading blank for zero and above:
// 5 -> " 5", 0 -> " 0", -1 -> "-1".
QString signedDecimal(qint64 value);
