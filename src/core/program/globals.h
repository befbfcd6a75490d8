// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boards/boardcatalogue.h"

#include <QString>

// The program-wide variables, in one place. One instance lives as long as the
// main window, which hands it to every child window. Values written "(set
// during start-up)" get their final value in ComMain::MDIForm_Load.
struct Globals
{
    // The stop request for a running transmission, wait or download. A level:
    // it stays set until a writer clears it.
    bool AbortFlag = false;
    // The next text sent begins a new line, so the network-address prefix is due.
    bool AtLineStart = true;
    // Carriage return + line feed: ends script lines and joins message lines.
    QString LineEnd = QStringLiteral("\r\n");
    // The working folder, always ending in one separator (set during start-up).
    QString AppFolder;
    // Full path of the current script file; empty when never saved or opened.
    QString ScriptFileName;
    // The current board talks at an adaptive baud rate.
    bool AdaptiveBaud = false;
    // The main window's close was accepted; child windows may really close.
    bool AppClosing = false;
    // The script text has changes not yet saved.
    bool ScriptChanged = false;
    // Layout limits in twips (set during start-up).
    qint16 MinFolderWidth = 870;
    qint16 MinConsoleWidth = 870;
    qint16 MinConsoleHeight = 0;
    // Program-control items under the Edit menu (indexes 1 to InsertItemCount).
    qint16 InsertItemCount = 24;
    // Largest board-picture size among the catalogue rows.
    qint16 MaxImageWidth = 0;
    qint16 MaxImageHeight = 0;
    // Catalogue row whose Board/Chip menu item is checked at start-up.
    qint16 StartBoard = 0;
    // Board defaults that "Restore Defaults" brings back (list positions and
    // check-box states), overwritten each time a board is opened.
    qint16 SavedComIndex = 0;
    qint16 SavedBaudIndex = 5;
    qint16 SavedCtsValue = 0;
    qint16 SavedDtrValue = 0;
    qint16 SavedParityIndex = 4;
    qint16 SavedDataIndex = 1;
    qint16 SavedStopIndex = 0;
    qint16 SavedAddrIndex = 0;
    // Received data is being discarded (closed by the user, or an overflow).
    bool ReceiverClosed = false;
    // Index of the last catalogue row in use.
    qint16 LastBoardIndex = CatalogueLastBoardIndex;
    // Tag of the board chosen in the Board/Chip menu ("Custom" included).
    QString CurrentBoardTag;
    // Catalogue index of the board whose picture is shown.
    qint16 CurrentImageIndex = 0;
    // The board catalogue; filled by ComMain::LoadBoardIni.
    BoardCatalogue Catalogue{};
};
