// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/settings/comsettings.h"

// Changes the communication settings the way the program's own code does:
// reads them, lets change edit the copy, and writes it back.
//     changeSettings(r.cs(), [](ComSettingsValues &v) { v.baudIndex = 3; });
template <typename Change>
void changeSettings(ComSettings &settings, Change change)
{
    ComSettingsValues v = settings.values();
    change(v);
    settings.setValues(v);
}
