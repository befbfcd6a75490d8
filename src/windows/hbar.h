#pragma once

#include "windows/childwindow.h"

// The horizontal splitter bar between the console and the board image window.
class Hbar : public ChildWindow
{
    Q_OBJECT
public:
    explicit Hbar(ComMain *main);
};
