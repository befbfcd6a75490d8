// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/layout/callouts.h"

#include <QList>

#include <optional>

// The arrangement of the main window's content, as numbers: the folder on
// the left, the console above the board image window on the right, and the
// two splitter bars between them. All values are twips in the main window's
// client area; rectangles are the windows' outer rectangles. The windows
// read their places from here and apply them; every rule can be tested on
// numbers alone.
struct TwipRect
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct Layout
{
    double W = 0; // main window's client width
    double H = 0; // and height
    TwipRect folder, console, boards, vbar, hbar;
    double hotSpotTop = 0;     // the split marker on the vertical bar: the horizontal split
    double hotSpotHeight = 90;
    // Visibility, which the View menu's check marks mirror.
    bool folderVisible = true;
    bool consoleVisible = true;
    bool boardsVisible = true;
    double minFolderWidth = 870;
    double minConsoleWidth = 870;
    double minConsoleHeight = 0;
    // The board image window's border: outer minus client size.
    double boardsFrameWidth = 0;
    double boardsFrameHeight = 0;
};

// Turns the two split positions (vbar.left, hotSpotTop) into every window's
// rectangle and visibility.
void placeBars(Layout &l);

enum class BarSource { Vbar, HotSpot, Hbar };
// Live feedback while a bar is dragged: moves the bars only. x, y and the
// start point are in the dragged element's own coordinates.
void moveBars(Layout &l, double startX, double startY, double x, double y, BarSource source);

// The previous client size seen by a resize; empty before the first one.
struct ResizeMemory
{
    std::optional<double> width;
    std::optional<double> height;
};
// The main window's client area was resized to l.W x l.H: the columns keep
// their shares of the size.
void mainResize(Layout &l, ResizeMemory &previous);
// The smallest client size the main window may take.
double minimumClientWidth(const Layout &l);
double minimumClientHeight(const Layout &l);

// Restore Layout, once the main window has its size. The image window is
// sized to the picture of the board on show (pictureWidth/Height of its
// catalogue row) or, with no board picture, is 2000 high.
void restoreLayout(Layout &l, bool picture, double pictureWidth, double pictureHeight);
// The image window sized to its picture's proportions at the full width of
// the right-hand column, sitting at the bottom.
void fitBoardsToPicture(Layout &l, double pictureWidth, double pictureHeight);

// The View menu's commands that show a window, and the close boxes that hide one.
void showConsole(Layout &l);
void showFolder(Layout &l);
void showBoards(Layout &l, bool picture, double pictureWidth, double pictureHeight);
void closeConsole(Layout &l);
void closeFolder(Layout &l);
void closeBoards(Layout &l);

// Which hidden window a click on the exposed background brings back.
enum class BackgroundClick { None, Console, Boards, Folder };
BackgroundClick backgroundClick(const Layout &l, double x, double y);

// The callouts of a board picture stretched from its own size to
// pictureWidth x pictureHeight (both in twips): each anchored label keeps its
// anchor point at the same relative place on the picture and its own size; a
// follower moves by the same amounts as the anchored label before it.
QList<TwipRect> fitCallouts(const QList<Callout> &callouts, double ownWidth, double ownHeight, double pictureWidth,
                            double pictureHeight);
