// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boards/boardentry.h"

#include <array>

// The catalogue always has 26 rows; rows 0 to LastBoardIndex are in use and the
// rest stay empty. One index space: a row's index is also the index of its
// Board/Chip menu item, its folder thumbnail and its picture.
inline constexpr int BoardCatalogueSize = 26;
inline constexpr qint16 CatalogueLastBoardIndex = 19;

using BoardCatalogue = std::array<BoardEntry, BoardCatalogueSize>;

// The fixed catalogue as the program ships it (rows 20 to 25 empty).
BoardCatalogue buildBoardCatalogue();
