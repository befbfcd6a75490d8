// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line settings a program set on a terminal, read from either side of a
// pseudo-terminal pair (both sides share them).
struct LineSettings
{
    int baud = 0;     // the rate as a number, standard or not
    int dataBits = 0; // 5 to 8
    char parity = 'N'; // N, E, O, M or S
    int stopBits = 0; // 1 or 2
    bool rtsCts = false;
};

// False when fd is no terminal.
bool readLineSettings(int fd, LineSettings &settings);
