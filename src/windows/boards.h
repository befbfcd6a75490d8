#pragma once

#include "windows/childwindow.h"

#include <QPixmap>
#include <QString>

class QLabel;

// The board image window: the chosen board's picture with its callouts, or
// the start instructions before a board is chosen. It also supplies the
// board pictures that the folder shows as thumbnails.
class Boards : public ChildWindow
{
    Q_OBJECT
public:
    explicit Boards(ComMain *main);

    // Tag of the board whose picture is shown; empty when none (never "Custom").
    QString Tag;

    // Shows the picture of CurrentImageIndex and refreshes the tips.
    void SelectImage();
    // Back to the start instructions (no board picture).
    void showStartInstructions();

    // A catalogue row's picture at its own size; empty for rows without one.
    static QPixmap boardPicture(int row);

    QLabel *StartLabel = nullptr;

protected:
    void Form_Load();
    void Form_QueryUnload(bool &cancel) override;
};
