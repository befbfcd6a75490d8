// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows are laid out in twips for a narrow sans-serif face of Arial's
// widths; with a wider face the small frames of the settings dialog would
// cut their captions. Uses Liberation Sans when it is installed.
void useProgramFont();
