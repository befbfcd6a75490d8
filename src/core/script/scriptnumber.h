// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Numbers written in scripts: line delays, loop counts and the codes of
// "--<ASCII>" lines. The reading is lenient and never fails; captions of the
// settings are read more strictly (settings/numbertext.h).
//
// Blanks, tabs and line feeds are ignored wherever they stand, so "1 2" reads
// 12. What remains is read from its start:
//   - "&H" (any case) and the hexadecimal digits that follow, "&O" and the
//     octal digits that follow; no digits read 0;
//   - otherwise the longest leading decimal number: an optional sign, digits
//     with an optional decimal point (".5" and "5." count), and an optional
//     exponent "E" or "e" with an optional sign and digits ("2E3", "5e-1");
//     an "E" without digits is not part of the number;
//   - text that begins with nothing of this reads 0.
// The reading is independent of the process locale.

// The value, always finite: beyond the double range it reads as the largest
// finite double of its sign, and below the smallest one as 0.
double scriptValue(const QString &text);

// scriptValue() as the nearest whole number, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4); values beyond the int range are clamped to it.
int scriptInt(const QString &text);

// The code of a square-bracket code: blanks, tabs and line feeds are ignored,
// then the leading hexadecimal digits (0-9, A-F, either case) are read; no
// digits read 0 (so a sign or "&H" reads 0). Values beyond the int range are
// clamped to INT_MAX.
int scriptHexInt(const QString &text);
