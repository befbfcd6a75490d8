// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/layout/callouts.h"

#include <iterator>

// The positions below are drawn for the artwork in assets/boards: each arrow
// ('<', '>', '^', 'v') ends at the part its text names. Moving a part in a
// picture means moving its label here too.

namespace {

// VQB021 display boards, 438 x 157 pixels. The texts of the '^' arrows sit to
// the right of their arrows and wrap onto a second line where they are long.
constexpr Callout Lcd[] = {
    {0, "< Com cable", "ML", 270, 495, 1140, 195},
    {1, "Reset Switch to H, right position >", "MR", 3210, 1050, 2880, 195},
    {2, "^", "TC", 585, 1860, 150, 195},
    {3, "Set Com Switch to 370, center position  ", "-", 735, 1860, 1875, 390},
    {4, "^", "TC", 2865, 1860, 150, 195},
    {5, "Set Tx switch  ", "-", 3015, 1860, 1155, 195},
    {6, "Adjust contrast dial >", "MR", 4185, 1395, 1980, 195},
};

constexpr Callout Lcd140[] = {
    {0, "< Com cable", "ML", 270, 495, 1140, 195},
    {1, "Reset Switch to H, right position >", "MR", 3210, 1050, 2880, 195},
    {2, "^", "TC", 585, 1860, 150, 195},
    {3, "Set Com Switch to 140, right position  ", "-", 735, 1860, 1875, 390},
    {4, "^", "TC", 2865, 1860, 150, 195},
    {5, "Set Tx switch  ", "-", 3015, 1860, 1155, 195},
    {6, "^", "TC", 4335, 1860, 150, 195},
    {7, "Set VQ140 Address to 00 (first switch)  ", "-", 4485, 1860, 1980, 390},
    {8, "Adjust contrast dial >", "MR", 4185, 1395, 1980, 195},
};

// VQB260 display boards, 443 x 126 pixels. The parts sit along the bottom
// edge; each text stands above the 'v' that points down at its part. The
// jumper text is narrow on purpose so that it wraps into four lines:
// "Set Com", "Jumpers", "= for DB25", "|| for DB9".
constexpr Callout Led[] = {
    {0, " v", "BC", 810, 1440, 150, 195},
    {1, "Com cable ", "-", 420, 1245, 975, 195},
    {2, " v", "BC", 1890, 1410, 150, 195},
    {3, "Set Com Jumpers    = for DB25          || for DB9", "-", 1560, 630, 840, 780},
    {4, "   v", "BC", 5550, 1425, 255, 195},
    {5, "Tie pin15 to Ground ", "-", 4860, 1230, 1740, 195},
};

constexpr Callout Led140[] = {
    {0, " v", "BC", 810, 1440, 150, 195},
    {1, "Com cable ", "-", 420, 1245, 975, 195},
    {2, " v", "BC", 1890, 1410, 150, 195},
    {3, "Set Com Jumpers    = for DB25          || for DB9", "-", 1560, 630, 840, 780},
    {4, "   v", "BC", 3330, 1335, 255, 195},
    {5, "Set VQ140 Address to 00 (first switch)  ", "-", 2520, 945, 1980, 390},
    {6, "   v", "BC", 5550, 1425, 255, 195},
    {7, "Do not Ground pin15 when VQ140 is used", "-", 4845, 1035, 1770, 390},
};

// VQB140 network board, 436 x 265 pixels. The com jumper text wraps into
// four lines left of its '>' arrow; the address and mode texts wrap under
// their '^' arrows as their blanks intend.
constexpr Callout Network[] = {
    {9, "< drive VQ140 Ack, inner pair", "ML", 900, 1620, 2505, 195},
    {8, "< use '373 latch, 2 jumpers ", "ML", 900, 1920, 2340, 195},
    {0, "< Com cable ", "ML", 240, 2895, 1140, 195},
    {1, "  >", "BR", 2535, 3315, 255, 195},
    {2, " Set Com     Jumpers:    || for DB25  = for DB9", "-", 1635, 2730, 900, 780},
    {3, "^", "TC", 2925, 3540, 150, 195},
    {4, "  also connect last pair if DB9", "-", 3075, 3540, 2475, 195},
    {5, "^ Set VQ140 Address to    00 (first jumper A-B)  ", "TL", 2220, 540, 2070, 390},
    {6, "^  Modes: Adaptive,n,8,1,     1 of 8 addr, Echo             invalid messages.", "TL", 4350, 540,
     1995, 585},
    {7, "< use LEDs (two sets)", "ML", 4590, 2265, 1875, 195},
};

// VQB610 stepper boards, 429 x 265 pixels; the three share one layout.
constexpr Callout Stepper610[] = {
    {0, "< Com cable", "ML", 240, 2700, 1140, 195},
    {1, "< Set VQ140 address to 00 (first switch)", "ML", 1750, 1620, 3390, 195},
    {2, "< Sw 6 closed, others open", "ML", 4100, 1230, 2340, 195},
    {3, "^ Set 4 jumpers to VQ610", "TL", 3800, 600, 2175, 195},
};

constexpr Callout Stepper630[] = {
    {0, "< Com cable ", "ML", 240, 2700, 1140, 195},
    {1, "< Set VQ140 address to 00 (first switch)", "ML", 1750, 1620, 3390, 195},
    {2, "< Sw 6 closed, others open", "ML", 4100, 1230, 2340, 195},
    {3, "^ Set 4 jumpers to VQ630", "TL", 3800, 600, 2175, 195},
};

constexpr Callout Stepper640[] = {
    {0, "< Com cable ", "ML", 240, 2700, 1140, 195},
    {1, "< Set VQ140 address to 00 (first switch)", "ML", 1750, 1620, 3390, 195},
    {2, "< Sw 6 closed, others open", "ML", 4100, 1230, 2340, 195},
    {3, "^ Set 4 jumpers to VQ640", "TL", 3800, 600, 2175, 195},
};

// Stepper boards with the VQ870 or VQ890, 419 x 265 pixels. The com switch
// label sits level with the knob's position in each picture.
constexpr Callout Stepper870[] = {
    {0, "< Com cable", "ML", 240, 3195, 1140, 195},
    {1, "^ Reset Board", "TL", 705, 2175, 1215, 195},
    {2, "< Set Com Switch to 870, center position", "ML", 900, 510, 3465, 195},
    {3, "< Jog switch up (disabled)", "ML", 2400, 3015, 2220, 195},
};

constexpr Callout Stepper890[] = {
    {0, "< Com cable", "ML", 240, 3195, 1140, 195},
    {1, "^ Reset Board", "TL", 705, 2175, 1215, 195},
    {2, "< Set Com Switch to 890, bottom position", "ML", 900, 720, 3510, 195},
    {3, "< Jog switch up (disabled)", "ML", 2400, 3015, 2220, 195},
};

constexpr Callout StepperWith140[] = {
    {0, "< Com cable", "ML", 240, 3195, 1140, 195},
    {1, "< Set VQ140 Address to 00 (first switch)", "ML", 1050, 1305, 3405, 195},
    {2, "< Jog switch up (disabled)", "ML", 2400, 3015, 2220, 195},
    {3, "< Set Com Switch to 140, top position", "ML", 900, 300, 3195, 195},
    {4, "< Reset Board", "ML", 900, 1920, 1230, 195},
};

template <std::size_t N>
QList<Callout> list(const Callout (&labels)[N])
{
    return QList<Callout>(std::begin(labels), std::end(labels));
}

} // namespace

QList<Callout> boardCallouts(int row)
{
    switch (row) {
    case 2:
    case 4:
        return list(Lcd);
    case 3:
    case 5:
        return list(Lcd140);
    case 7:
        return list(Led);
    case 8:
        return list(Led140);
    case 10:
        return list(Network);
    case 12:
        return list(Stepper610);
    case 13:
        return list(Stepper630);
    case 14:
        return list(Stepper640);
    case 16:
        return list(Stepper870);
    case 17:
    case 19:
        return list(StepperWith140);
    case 18:
        return list(Stepper890);
    default:
        return {};
    }
}

QSize boardPictureSize(int row)
{
    switch (row) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
        return {438, 157};
    case 7:
    case 8:
        return {443, 126};
    case 10:
        return {436, 265};
    case 12:
    case 13:
    case 14:
        return {429, 265};
    case 16:
    case 17:
    case 18:
    case 19:
        return {419, 265};
    default:
        return {};
    }
}
