#pragma once

#include "ui/windows/childwindow.h"

class SplitterFace;

// The horizontal splitter bar between the console and the board image
// window; dragging it moves the horizontal split.
class Hbar : public ChildWindow
{
    Q_OBJECT
public:
    explicit Hbar(ComMain *main);

private:
    SplitterFace *m_face = nullptr;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startY = 0;
};
