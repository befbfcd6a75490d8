// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/layout/layout.h"

#include <QByteArray>

// Derives the panes from two positions. vbar.left splits the folder from the right column, and
// hotSpotTop splits the console from the boards. A vbar at 0 hides the folder, and a vbar at W -
// vbar.width (far right) hides the whole right column.
void placeBars(Layout &l)
{
    l.vbar.height = l.H;
    if (l.vbar.left != 0) {
        // A folder narrower than its minimum is widened to it.
        if (l.vbar.left < l.minFolderWidth)
            l.vbar.left = l.minFolderWidth;
        l.folder.width = l.vbar.left;
        l.folderVisible = true;
    } else {
        l.folderVisible = false;
    }

    if (l.W - l.vbar.width != l.vbar.left) {
        // A console no wider than minConsoleWidth pushes the bar left until it is exactly that
        // wide. With W 1000, bar 60, minimum 300 and left 700, the right side is 240, so left
        // becomes 640.
        if (!(l.W - l.vbar.left - l.vbar.width > l.minConsoleWidth))
            l.vbar.left = l.W - l.minConsoleWidth - l.vbar.width;
        if (l.folderVisible)
            l.folder.width = l.vbar.left;
        l.console.left = l.vbar.width + l.vbar.left;
        l.console.width = l.W - l.vbar.left - l.vbar.width;
        l.consoleVisible = true;
    } else {
        l.consoleVisible = false;
        l.boardsVisible = false;
    }

    l.hbar.left = l.vbar.width + l.vbar.left;
    l.hbar.width = l.W - l.hbar.left;
    l.hbar.top = l.hotSpotTop;

    // A bar at the very top hides the console. Anywhere else, it is held at least minConsoleHeight
    // down.
    if (l.hbar.top != 0) {
        if (l.hbar.top < l.minConsoleHeight)
            l.hbar.top = l.minConsoleHeight;
        l.console.height = l.hbar.top;
        l.hotSpotTop = l.hbar.top;
        l.console.left = l.hbar.left;
        l.console.width = l.hbar.width;
        // The console shows again only if the right column is not collapsed.
        if (l.W - l.vbar.width > l.vbar.left)
            l.consoleVisible = true;
    } else {
        l.consoleVisible = false;
    }

    // The boards need room below the bar. With H 800, hbar.height 60 and top 740, 740 > 740 fails
    // and they are hidden.
    if (l.H - l.hbar.height > l.hbar.top) {
        l.boards.left = l.hbar.left;
        l.boards.width = l.hbar.width;
        l.boards.top = l.hbar.height + l.hbar.top;
        l.boards.height = l.H - l.boards.top;
        if (l.W - l.vbar.width > l.vbar.left)
            l.boardsVisible = true;
    } else {
        l.boardsVisible = false;
    }
}

// Adds the pointer's offset from the drag start to the bars' current positions. Only the bars
// move; the panes wait for placeBars. Any source but Hbar moves the vertical bar and any but Vbar
// moves the horizontal one, so a source that is neither moves both.
void moveBars(Layout &l, double startX, double startY, double x, double y, BarSource source)
{
    if (source != BarSource::Hbar) {
        l.vbar.left += x - startX;
        if (l.vbar.left < 0)
            l.vbar.left = 0;
        // The two limits are the collapsed positions that placeBars reads as a hidden folder or a
        // hidden right column.
        if (l.vbar.left > l.W - l.vbar.width)
            l.vbar.left = l.W - l.vbar.width;
    }
    if (source != BarSource::Vbar) {
        l.hotSpotTop += y - startY;
        if (l.hotSpotTop < 0)
            l.hotSpotTop = 0;
        if (l.hotSpotTop > l.vbar.height - l.hotSpotHeight)
            l.hotSpotTop = l.vbar.height - l.hotSpotHeight;
    }
    l.hbar.top = l.hotSpotTop;
    l.hbar.left = l.vbar.width + l.vbar.left;
    l.hbar.width = l.W - l.hbar.left;
}

// The narrowest window that fits the bar, the folder and the console at their minimums side by
// side.
double minimumClientWidth(const Layout &l)
{
    return l.vbar.width + l.minFolderWidth + l.minConsoleWidth;
}

double minimumClientHeight(const Layout &l)
{
    return l.hbar.height + l.minConsoleHeight;
}

void mainResize(Layout &l, ResizeMemory &previous)
{
    // The first call has no earlier size, so it stores the current one and both ratios come out 1.
    if (!previous.width)
        previous.width = l.W;
    if (!previous.height)
        previous.height = l.H;
    // A window narrower than a bar gives no ratio; the columns then keep their sizes.
    const double oldW = *previous.width - l.vbar.width;
    const double oldH = *previous.height - l.hbar.height;
    // Ratios exclude the bar. A previous width of 1060 with a 60 bar, resized to 2060, gives
    // 2000/1000 = 2, so a 300 folder becomes 600.
    const double ratioX = oldW > 0 ? (l.W - l.vbar.width) / oldW : 1.0;
    const double ratioY = oldH > 0 ? (l.H - l.hbar.height) / oldH : 1.0;
    previous.width = l.W;
    previous.height = l.H;

    l.folder.left = 0;
    l.folder.top = 0;
    l.vbar.top = 0;
    l.vbar.height = l.H;

    if (l.folderVisible) {
        double width = ratioX * l.folder.width;
        if (width < l.minFolderWidth)
            width = l.minFolderWidth;
        l.folder.width = width;
        l.folder.height = l.H;
        l.vbar.left = l.folder.width;
        l.hbar.left = l.vbar.width + l.vbar.left;
        const double right = l.W - l.vbar.left - l.vbar.width;
        if (l.consoleVisible) {
            l.console.left = l.hbar.left;
            // If the folder now fills the window, the right panes keep their old widths.
            if (right > 0) {
                l.hbar.width = right;
                l.console.width = l.hbar.width;
            }
        }
        if (l.boardsVisible) {
            l.boards.left = l.hbar.left;
            if (right > 0) {
                l.hbar.width = right;
                l.boards.width = l.hbar.width;
            }
        }
    } else {
        l.folder.height = l.H;
        l.hbar.left = l.vbar.width;
        l.hbar.width = l.W - l.vbar.width;
        if (l.boardsVisible) {
            l.boards.left = l.hbar.left;
            l.boards.width = l.hbar.width;
        }
        if (l.consoleVisible) {
            l.console.left = l.hbar.left;
            l.console.width = l.hbar.width;
        }
    }

    // With both panes shown, the console scales by ratioY but stays at least minConsoleHeight, and
    // the boards take what is left below. A console alone reaches down to a bar at the bottom.
    // Without a console the bar goes to the top.
    if (l.consoleVisible) {
        if (l.boardsVisible) {
            l.console.top = 0;
            const double height = ratioY * l.hbar.top;
            l.console.height = height > l.minConsoleHeight ? height : l.minConsoleHeight;
            l.hbar.top = l.console.height;
            l.boards.top = l.hbar.height + l.hbar.top;
            if (l.H - l.boards.top > 0)
                l.boards.height = l.H - l.boards.top;
        } else {
            l.console.top = 0;
            l.hbar.top = l.H - l.hbar.height;
            l.console.height = l.hbar.top;
        }
    } else {
        l.hbar.top = 0;
        l.boards.top = l.hbar.height + l.hbar.top;
        l.boards.height = l.H - l.boards.top;
    }
    l.hotSpotTop = l.hbar.top;
    // A bar resting on the bottom edge leaves no room, so the boards count as closed.
    if (l.hbar.height + l.hbar.top == l.H)
        l.boardsVisible = false;
}

// Sizes the boards so the picture keeps its aspect inside the frame. With a 900 pane, a 20 frame
// width and a 400 x 100 picture, the height is 100 * 880 / 400 = 220 plus the frame height. The
// boards dock at the bottom, and placeBars may still clamp the result.
void fitBoardsToPicture(Layout &l, double pictureWidth, double pictureHeight)
{
    l.boards.width = l.W - l.vbar.width - l.vbar.left;
    const double clientWidth = l.boards.width - l.boardsFrameWidth;
    // A zero picture width keeps the previous height.
    if (pictureWidth > 0)
        l.boards.height = pictureHeight * clientWidth / pictureWidth + l.boardsFrameHeight;
    l.boards.top = l.H - l.boards.height;
    l.hotSpotTop = l.boards.top - l.hbar.height;
    placeBars(l);
}

// The default arrangement: the folder takes 28% of the width at full height, and the boards sit at
// the bottom, fitted to the picture or 2000 tall. The console fills the space above the bar.
void restoreLayout(Layout &l, bool picture, double pictureWidth, double pictureHeight)
{
    l.folder = {0, 0, 0.28 * l.W, l.H};
    l.folderVisible = true;
    l.vbar.height = l.H;
    l.vbar.left = l.folder.width;
    l.vbar.top = 0;
    l.hbar.left = l.vbar.width + l.vbar.left;
    l.hbar.width = l.W - l.hbar.left;
    l.boards.left = l.vbar.width + l.vbar.left;
    if (picture) {
        fitBoardsToPicture(l, pictureWidth, pictureHeight);
    } else {
        l.boards.width = l.hbar.width;
        l.boards.height = 2000;
    }
    // These lines set the boards and bars again after the fit. folder.height is H here.
    l.boards.top = l.folder.height - l.boards.height;
    l.boardsVisible = true;
    l.hbar.top = l.boards.top - l.hbar.height;
    l.hotSpotTop = l.hbar.top;
    l.console = {l.vbar.width + l.vbar.left, l.folder.top, l.hbar.width, l.hbar.top};
    l.consoleVisible = true;
}

void showConsole(Layout &l)
{
    // If the right column is open, the console takes half the height. If it is collapsed, the bar
    // returns to 28% of the width and the console keeps its stored height.
    if (l.W - l.vbar.width != l.vbar.left)
        l.console.height = 0.5 * l.H;
    else
        l.vbar.left = 0.28 * l.W;
    l.consoleVisible = true;
    l.hotSpotTop = l.console.height;
    placeBars(l);
}

void showFolder(Layout &l)
{
    l.folder.width = 0.28 * l.W;
    l.folderVisible = true;
    l.vbar.left = l.folder.width;
    placeBars(l);
}

void showBoards(Layout &l, bool picture, double pictureWidth, double pictureHeight)
{
    l.boardsVisible = true;
    // A collapsed right column is only reopened at 28%, and the boards keep their stored top.
    // Otherwise they are refitted to the pane width and docked at the bottom.
    if (l.W - l.vbar.width == l.vbar.left) {
        l.vbar.left = 0.28 * l.W;
    } else {
        l.boards.width = l.W - l.vbar.width - l.vbar.left;
        if (picture && pictureWidth > 0)
            l.boards.height = l.boardsFrameHeight + (l.boards.width - l.boardsFrameWidth) * pictureHeight / pictureWidth;
        l.boards.top = l.H - l.boards.height;
    }
    l.hotSpotTop = l.boards.top - l.hbar.height;
    placeBars(l);
}

void closeConsole(Layout &l)
{
    l.consoleVisible = false;
    // With the boards also gone, the whole right column collapses. hotSpotTop 0 tells placeBars to
    // hide the console.
    if (!l.boardsVisible)
        l.vbar.left = l.W - l.vbar.width;
    l.hotSpotTop = 0;
    placeBars(l);
}

void closeFolder(Layout &l)
{
    l.folderVisible = false;
    l.vbar.left = 0;
    placeBars(l);
}

void closeBoards(Layout &l)
{
    l.boardsVisible = false;
    // Putting the bar on the bottom edge is what makes placeBars find no room for the boards.
    l.hotSpotTop = l.H - l.hbar.height;
    if (!l.consoleVisible)
        l.vbar.left = l.W - l.vbar.width;
    placeBars(l);
}

// The comparisons are strict, so clicks on either bar or exactly on an edge give None.
BackgroundClick backgroundClick(const Layout &l, double x, double y)
{
    const double right = l.vbar.left + l.vbar.width;
    if (x > right && 0 < y && y < l.hbar.top)
        return BackgroundClick::Console;
    if (x > right && y > l.hbar.top + l.hbar.height)
        return BackgroundClick::Boards;
    if (0 < x && x < l.vbar.left)
        return BackgroundClick::Folder;
    return BackgroundClick::None;
}

// Only label positions scale; widths and heights keep their twips. With a picture 6570 wide shown
// at 13140, sx is 2. An 'R' label at left 3210 and width 2880 has its right edge moved from 6090
// to 12180, so its left becomes 9300.
QList<TwipRect> fitCallouts(const QList<Callout> &callouts, double ownWidth, double ownHeight, double pictureWidth,
                            double pictureHeight)
{
    const double sx = ownWidth > 0 ? pictureWidth / ownWidth : 1.0;
    const double sy = ownHeight > 0 ? pictureHeight / ownHeight : 1.0;
    QList<TwipRect> placed;
    placed.reserve(callouts.size());
    double dx = 0;
    double dy = 0;
    for (const Callout &c : callouts) {
        TwipRect r{double(c.left), double(c.top), double(c.width), double(c.height)};
        const QByteArray code(c.anchor);
        // A follower takes the shift of the last anchored label. If it comes first in the list, it
        // gets no shift.
        if (code == "-") {
            r.left += dx;
            r.top += dy;
        } else {
            // The first character sets the vertical point and the last the horizontal one. An
            // empty or unknown letter leaves that coordinate unscaled.
            const char horizontal = code.isEmpty() ? ' ' : code.back();
            const char vertical = code.isEmpty() ? ' ' : code.front();
            if (horizontal == 'L')
                r.left = r.left * sx;
            else if (horizontal == 'R')
                r.left = (r.left + r.width) * sx - r.width;
            else if (horizontal == 'C')
                r.left = (r.left + r.width / 2) * sx - r.width / 2;
            if (vertical == 'B')
                r.top = (r.top + r.height) * sy - r.height;
            else if (vertical == 'M')
                r.top = (r.top + r.height / 2) * sy - r.height / 2;
            else if (vertical == 'T')
                r.top = r.top * sy;
            // Records how far this label moved, for the followers after it.
            dx = r.left - c.left;
            dy = r.top - c.top;
        }
        placed.append(r);
    }
    return placed;
}
