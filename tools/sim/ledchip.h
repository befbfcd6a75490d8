// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chipmodel.h"

// The LED display controller VQ260, driving modules of LED characters; the
// display is shown on the simulator's console as one framed line, redrawn
// after every burst of input that changed it.
// Display mode (at power-up, and after Ctrl+D): characters are shown; a CR
// ends the text, and the next character starts a new text on a cleared
// display. Ctrl+S / Ctrl+R scroll one character left / right through the
// scroll buffer.
// Command mode (Ctrl+C), one command per CR-terminated line:
//   N m,c  m modules of c characters each (display width m x c, at most 80)
//   M n    mode bits; bit 3 (8) keeps the text in the 53-character scroll
//          buffer, of which the display shows a window
//   C n    clock on (1, which also turns the scroll buffer on) or off (0);
//          the 11-character time "hh:mm:ss AM" leads the scroll buffer and
//          new text starts after it
// Without the scroll buffer the display holds only its own width, and new
// characters push the oldest out to the left.
class LedChip : public ChipModel
{
public:
    explicit LedChip(int chipNumber);

    void receive(QByteArrayView bytes) override;

private:
    void command(const QByteArray &line);
    void writeChar(char c);
    void scroll(int by);
    void fitText();
    QByteArray content() const;
    void draw() const;

    static constexpr int ScrollBufferSize = 53;
    static constexpr int ClockLength = 11;
    static constexpr int MaxWidth = 80;

    bool m_commandMode = false;
    QByteArray m_line;
    int m_width = 8; // one module of eight characters until told otherwise
    int m_modeBits = 0;
    bool m_clock = false;
    QByteArray m_text;
    bool m_restart = false; // a CR ended the text
    int m_offset = 0; // first buffer character shown

    bool scrollBuffer() const { return m_modeBits & 0x08; }
};
