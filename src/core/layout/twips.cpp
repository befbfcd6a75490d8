// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/layout/twips.h"

#include <cmath>

// Rounds to the nearest pixel: at 96 dpi, 100 twips are 6.67 pixels and become 7.
int twipsToPixels(double twips, double dotsPerInch)
{
    return static_cast<int>(std::lround(twips * dotsPerInch / TwipsPerInch));
}

double pixelsToTwips(int pixels, double dotsPerInch)
{
    return pixels * TwipsPerInch / dotsPerInch;
}
