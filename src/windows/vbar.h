#pragma once

#include "windows/childwindow.h"

// The vertical splitter bar between the folder and the right-hand column. Its
// HotSpot marks the height of the horizontal split; PlaceBars turns the two
// split positions into the rectangles, visibility and View-menu check marks
// of every child window.
class Vbar : public ChildWindow
{
    Q_OBJECT
public:
    explicit Vbar(ComMain *main);

    // Top of the split marker in twips: the master value of the horizontal split.
    double HotSpotTop = 0;

    void PlaceBars();
};
