// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boards/boardpresets.h"

#include "core/settings/numbertext.h"

namespace {

// A catalogue value read as a number and written back without blanks:
// "9600A" -> "9600", "8+" -> "8".
QString numericText(const QString &value)
{
    return QString::number(captionValue(value));
}

} // namespace

// Example: row 18's DtrMode 1 falls into the last case and gives 2, the greyed box.
int handshakeBoxValue(qint16 mode)
{
    return mode == -1 ? 1 : (mode == 0 ? 0 : 2);
}

BoardPresets boardPresets(const BoardEntry &row)
{
    BoardPresets p;
    p.comPort = row.ComPort;
    p.baud = numericText(row.Baud);
    p.parity = row.Parity;
    p.dataBits = numericText(row.DataBits);
    p.stopBits = row.StopCount;
    p.address = row.Address;
    p.ctsValue = handshakeBoxValue(row.CtsMode);
    p.dtrValue = handshakeBoxValue(row.DtrMode);

    p.custom = row.Tag == QLatin1String("Custom");
    p.adaptiveBaud = row.Baud.endsWith(QLatin1Char('A'));
    // right(3) also matches the plain "140" tag, so that row counts as a network chip and keeps
    // its address unlocked.
    p.networkChip = row.Tag.right(3) == QLatin1String("140");

    // Example: Baud "9600A" sets adaptiveBaud and leaves the rate free, while "9600" on a
    // non-Custom row locks it.
    p.baudLocked = !p.adaptiveBaud && !p.custom;
    const bool formatFree = row.DataBits.endsWith(QLatin1Char('+')) || p.custom;
    p.parityLocked = !formatFree;
    p.dataBitsLocked = !formatFree;
    // A free format still keeps the board's stop bits, except for "Custom".
    p.stopBitsLocked = !p.custom;
    p.addressLocked = !p.networkChip && !p.custom;

    p.ctsFinal = p.ctsValue;
    p.dtrFinal = p.dtrValue;
    // Example: row 18 (tag "890", cts -1, dtr 1) gives ctsValue 1 locked and dtrValue 2, which
    // becomes dtrFinal 0 and stays unlocked.
    if (!p.networkChip && !p.custom) {
        p.ctsLocked = p.ctsValue != 2;
        p.dtrLocked = p.dtrValue != 2;
        if (p.ctsValue == 2)
            p.ctsFinal = 0;
        if (p.dtrValue == 2)
            p.dtrFinal = 0;
    } else {
        // Custom is not a network chip, so this branch leaves both boxes unlocked for it.
        p.ctsLocked = p.networkChip;
        p.dtrLocked = p.networkChip;
    }
    return p;
}
