#pragma once

#include "windows/childwindow.h"

#include <QString>

// The board image window: the chosen board's picture with its callouts, or
// the start instructions before a board is chosen.
class Boards : public ChildWindow
{
    Q_OBJECT
public:
    explicit Boards(ComMain *main);

    // Tag of the board whose picture is shown; empty when none.
    QString Tag;

    void SelectImage();

protected:
    void Form_QueryUnload(bool &cancel) override;
};
