// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/windows/childwindow.h"

class SplitterFace;

// The horizontal splitter bar between the console and the board image
// window; dragging it moves the horizontal split. The bar only reports the
// drag; whoever owns the layout moves the windows.
class Hbar : public ChildWindow
{
    Q_OBJECT
public:
    Hbar(QWidget *parent, Globals &globals);

signals:
    // The pointer moved from (startX, startY) to (x, y) on the bar, in
    // twips, while the left button is down.
    void dragged(double startX, double startY, double x, double y);
    // The button was let go: the drag is over.
    void dropped();

private:
    SplitterFace *m_face = nullptr;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startY = 0;
};
