// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boards/boardentry.h"

#include <QString>

// What applying a catalogue row does to the communication settings, worked out
// from the row alone. Check-box values: 0 clear, 1 ticked, 2 greyed.
struct BoardPresets
{
    // List entries to select. A list without an equal entry keeps its
    // selection, which is how "Custom" (empty port, parity and stop bits)
    // leaves the user's choices alone.
    QString comPort;
    QString baud;     // numeric part only: "9600A" gives "9600"
    QString parity;
    QString dataBits; // numeric part only: "8+" gives "8"
    QString stopBits;
    QString address;

    // The handshake boxes as the row sets them; these are the board defaults
    // that "Restore Defaults" puts back.
    int ctsValue = 0;
    int dtrValue = 0;

    bool adaptiveBaud = false; // rate ends in "A"
    bool networkChip = false;  // tag ends in "140"
    bool custom = false;       // the "Custom" row

    // Fields the board fixes: drawn greyed and disabled.
    bool baudLocked = false;
    bool parityLocked = false;
    bool dataBitsLocked = false;
    bool stopBitsLocked = false;
    bool addressLocked = false;

    // The handshake boxes once a greyed one has been resolved: on a chip
    // without the network chip a greyed box becomes clear and stays free,
    // any other value is fixed by the board. The network chip fixes both
    // boxes as set; "Custom" leaves both free.
    int ctsFinal = 0;
    int dtrFinal = 0;
    bool ctsLocked = false;
    bool dtrLocked = false;
};

// Check-box value of a catalogue handshake code: -1 ticked, 0 clear, any
// other code greyed (the user's choice).
int handshakeBoxValue(qint16 mode);

BoardPresets boardPresets(const BoardEntry &row);
