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
// a script cannot set a buffer the port refuses, or a delay of days.
QString clampedBufferCaption(const QString &caption, XferRange range);
QString clampedDelayCaption(const QString &caption);
