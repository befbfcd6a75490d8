// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;

// Chooses a menu item as a user does: its menu opens (so it prepares its
// items, as it does on screen) and the item is clicked. Returns false, and
// closes the menu having chosen nothing, when the item is disabled or hidden
// once the menu is open.
bool chooseMenuItem(QAction *item);

// Opens the menu as a user does, so that it prepares its items, and closes
// it again without choosing anything.
void openAndCloseMenu(QMenu *menu);
