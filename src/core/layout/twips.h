// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Layout rules are written in twips (1/1440 inch). These convert at the widget
// boundary; at 96 dots per inch one pixel is 15 twips.
inline constexpr double TwipsPerInch = 1440.0;

int twipsToPixels(double twips, double dotsPerInch);
double pixelsToTwips(int pixels, double dotsPerInch);
