// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/dialogplacement.h"

#include "core/settings/numbertext.h"

namespace {

// The size converted to the nearest whole number, then halved with the
// remainder dropped.
double half(double size)
{
    // The integer division drops the remainder after rounding: 7.5 rounds to 8 and halves to 4,
    // while 5 halves to 2.
    return double(roundHalfEven(size) / 2);
}

double centred(double mainStart, double mainSize, double size, double screenSize)
{
    double start = mainStart + half(mainSize) - half(size);
    // The right-edge check runs last, so it wins when the dialog is larger than the screen, which
    // leaves the start negative.
    if (start < 0)
        start = 0;
    if (start + size > screenSize)
        start = screenSize - size;
    return start;
}

} // namespace

DialogRect placeDialog(double mainLeft, double mainTop, double mainWidth, double mainHeight, double overheadW,
                       double overheadH, double frameW, double frameH, double screenW, double screenH)
{
    DialogRect r;
    r.width = overheadW + frameW;
    r.height = overheadH + frameH;
    r.left = centred(mainLeft, mainWidth, r.width, screenW);
    r.top = centred(mainTop, mainHeight, r.height, screenH);
    return r;
}
