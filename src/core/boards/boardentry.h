// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One row of the board catalogue: a supported board/chip combination with the
// serial presets its chip needs. A row whose Caption is "-" is a separator of
// the Board/Chip menu and carries nothing else of meaning.
struct BoardEntry
{
    QString Caption;    // Board/Chip menu text; "-" makes a separator
    QString Tag;        // chip number, "/140" appended with the network chip; "Custom" for row 0
    QString ComPort;    // port number as decimal text
    QString Baud;       // rate as decimal text; a trailing "A" marks adaptive baud
    qint16 CtsMode = 0; // -1 on, 0 off, any other value: greyed (user's choice)
    qint16 DtrMode = 0; // same codes as CtsMode
    QString Parity;     // parity list item to select
    QString DataBits;   // data bits; a trailing "+" lets the user change the format
    QString StopCount;  // stop bits as decimal text
    QString Address;    // network address to select: "None" or "00"
    qint16 ImageHeight = 0; // picture height; only ratios and maxima are used
    qint16 ImageWidth = 0;
    QString TabName;    // folder tab that shows the board: Misc, LCD, LED, Stp2, Step

    bool isSeparator() const { return Caption == QLatin1String("-"); }
};
