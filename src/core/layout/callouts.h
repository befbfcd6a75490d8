// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSize>

// One yellow label laid over a board picture, pointing at a part to set.
//
// Positions are twips over the picture at its own size (one picture pixel is
// 15 twips); the image window scales them with the picture. The anchor code
// says which point of the label follows the stretched picture: first
// character vertical ('T' top, 'M' middle, 'B' bottom), last character
// horizontal ('L' left, 'C' centre, 'R' right). "-" marks a follower: it
// moves by the same amounts as the anchored label listed just before it, so
// an arrow and its text stay together at any size.
struct Callout
{
    int index;           // the label's own number on its board
    const char *caption; // Latin-1, shown as is: leading and trailing blanks space the arrows
    const char *anchor;
    int left;
    int top;
    int width;  // wide and tall enough for the caption, wrapped where it has several lines,
    int height; // at the program's 8 pt sans-serif font
};

// The callouts of catalogue row `row`, in the order the image window walks
// them (a follower right after its arrow). This is not always index order:
// the network board lists labels 9 and 8 first. Empty for the "Custom" row,
// separators and rows outside the catalogue.
QList<Callout> boardCallouts(int row);

// Size in pixels of the picture drawn for catalogue row `row`, the size the
// callout positions refer to; invalid for rows without a picture.
QSize boardPictureSize(int row);
