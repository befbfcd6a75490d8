// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The ranges of the buffer frame's bars: what a user can choose for the
// receive and transmit buffers and the character delay, and what a script's
// set-up line is held to.
struct XferRange
{
    int minimum;
    int maximum;
};

inline constexpr XferRange ReceiveBufferRange{0, 8192};
inline constexpr XferRange TransmitBufferRange{0, 4096};
inline constexpr XferRange CharacterDelayRange{-1, 25};

// A caption a script writes into the buffer frame, held to the bar's range:
// "OFF", and any text whose number lies in the range, stay as written; a
// number beyond it becomes the nearest end, written as the bar would write
// it (buffers in plain decimal, the delay in the signed decimal format). So
// a script cannot set a buffer the port refuses, or a delay of days. A
// buffer's "off" in any letters becomes "OFF".
QString clampedBufferCaption(const QString &caption, XferRange range);
// The receive buffer's caption from a script. A receive buffer of size 0
// holds nothing, so every byte received would be dropped while the caption
// said it was on: a caption whose size reads below 1 ("0", "-512", "off", a
// text without a number) becomes "OFF", as the bar's left end shows. Above
// the range as clampedBufferCaption().
QString clampedReceiveBufferCaption(const QString &caption);
QString clampedDelayCaption(const QString &caption);
