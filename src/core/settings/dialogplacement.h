// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the pop-up dialog goes, in twips: centred on the main window, then
// moved right of the screen's left edge and then left of its right edge (the
// same for top and bottom).
struct DialogRect
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// main*: the main window's outer rectangle; overheadW/H: the dialog's border
// (outer size minus inner size); frameW/H: the frame to show; screenW/H: the
// screen's size.
DialogRect placeDialog(double mainLeft, double mainTop, double mainWidth, double mainHeight, double overheadW,
                       double overheadH, double frameW, double frameH, double screenW, double screenH);
