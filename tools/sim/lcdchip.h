// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chipmodel.h"

#include <QList>

// The graphic LCD controllers VQ370 and VQ380. The 240 x 64 pixel panel is
// shown on the simulator's console as 8 rows of 40 characters (6 x 8 pixels
// a character), redrawn after every burst of input that changed it.
// Display mode (at power-up, and after Ctrl+D): characters are written at
// the cursor; CR starts the next row (the screen scrolls up past the last);
// Ctrl+K clears the viewport, or the whole screen when none is open.
// Command mode (Ctrl+C), one command per CR-terminated line:
//   B x1,y1,x2,y2  draws a box between two corners given in pixels
//   V n            opens a viewport n characters wide inside the last box
//                  drawn (top left of the screen when there is none); V 0 closes it
// Text sent while a viewport is open goes into it: it shows the last n
// characters, and the first character after a CR starts it afresh.
class LcdChip : public ChipModel
{
public:
    explicit LcdChip(int chipNumber);

    void receive(QByteArrayView bytes) override;

private:
    struct Box
    {
        int left = 0, top = 0, right = 0, bottom = 0; // character cells, inclusive
    };

    void writeChar(char c);
    void newLine();
    void command(const QByteArray &line);
    void clear();
    void draw() const;

    static constexpr int Rows = 8;
    static constexpr int Columns = 40;
    static constexpr int CellWidth = 6;
    static constexpr int CellHeight = 8;
    static constexpr int MaxBoxes = 32;

    bool m_commandMode = false;
    QByteArray m_line;
    QList<QByteArray> m_text; // Rows rows of Columns characters
    int m_row = 0;
    int m_column = 0;
    QList<Box> m_boxes;

    bool m_viewportOpen = false;
    int m_viewportRow = 0;
    int m_viewportColumn = 0;
    int m_viewportWidth = 0;
    QByteArray m_viewportText;
    bool m_viewportRestart = false; // a CR ended the viewport's text
};
