// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which items of the File menu can be chosen, from the program's state when
// the menu opens. Its other items (Exit) are always enabled.
struct FileMenuItems
{
    bool open = true;           // Open Script
    bool newScript = true;      // New Script
    bool save = false;          // Save and Save As
    bool send = false;          // Download Script
    bool sendSelection = false; // Download Selected
};

// downloading: a script download runs; scriptEmpty: the script box holds
// nothing; hasSelection: part of the script is selected.
FileMenuItems fileMenuItems(bool downloading, bool scriptEmpty, bool hasSelection);

