// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/menustates.h"

FileMenuItems fileMenuItems(bool downloading, bool scriptEmpty, bool hasSelection)
{
    FileMenuItems items;
    items.open = !downloading;
    items.newScript = !downloading;
    // A running download owns the script: it is neither saved nor sent again.
    const bool hasScript = !downloading && !scriptEmpty;
    items.save = hasScript;
    items.send = hasScript;
    items.sendSelection = hasScript && hasSelection;
    return items;
}
