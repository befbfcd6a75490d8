#pragma once

#include "windows/childwindow.h"

// The vertical splitter bar between the folder and the right-hand column.
class Vbar : public ChildWindow
{
    Q_OBJECT
public:
    explicit Vbar(ComMain *main);
};
