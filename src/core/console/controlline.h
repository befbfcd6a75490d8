// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The two output lines a terminal drives.
enum class OutputLine { Dtr, Rts };

// The input lines a port reports, as bits (the modem-state bits of RFC 2217).
namespace InputLines {
enum Bits : quint8 {
    CarrierDetect = 0x80,
    RingIndicator = 0x40,
    DataSetReady = 0x20,
    ClearToSend = 0x10,
    All = 0xF0,
};
} // namespace InputLines
