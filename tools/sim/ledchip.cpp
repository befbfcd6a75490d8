// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledchip.h"

#include "chipcommand.h"

#include <QTime>

#include <algorithm>
#include <utility>

// The name is "VQ" plus the number, for example "VQ260".
LedChip::LedChip(int chipNumber)
    : ChipModel(QStringLiteral("VQ%1").arg(chipNumber))
{
}

void LedChip::receive(QByteArrayView bytes)
{
    bool changed = false;
    for (char c : bytes) {
        // Mode switches work in either mode and drop any half-typed command line.
        if (c == 0x03 || c == 0x04) { // Ctrl+C, Ctrl+D
            m_commandMode = c == 0x03;
            m_line.clear();
            note(m_commandMode ? QStringLiteral("command mode") : QStringLiteral("display mode"));
            continue;
        }
        // In command mode every other byte goes to the command line, so Ctrl+S and Ctrl+R do not
        // scroll here.
        if (m_commandMode) {
            if (collectLine(c, m_line)) {
                command(std::exchange(m_line, {}));
                changed = true;
            }
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') {
            // A CR changes nothing on the display. It only makes the next printable character
            // clear the text first.
            m_restart = true;
        } else if (c == 0x13 || c == 0x12) { // Ctrl+S, Ctrl+R
            scroll(c == 0x13 ? 1 : -1);
            changed = true;
        } else if ((u >= 0x20 && u < 0x7f) || u >= 0xa0) {
            writeChar(c);
            changed = true;
        }
    }
    if (changed)
        draw();
}

void LedChip::command(const QByteArray &line)
{
    const ChipCommand cmd = ChipCommand::parse(line);
    if (cmd.letter == 0)
        return;
    QList<qint64> n;
    const bool numeric = cmd.numbers(&n) && !cmd.inverted;
    // The width is modules times characters and may be at most MaxWidth. "2,40" gives 80 and is
    // accepted. "3,30" gives 90 and is refused.
    if (cmd.letter == 'N' && numeric && n.size() == 2 && n[0] >= 1 && n[1] >= 1
        && n[0] * n[1] <= MaxWidth) {
        m_width = int(n[0] * n[1]);
        note(QStringLiteral("%1 module(s) of %2 characters").arg(n[0]).arg(n[1]));
    } else if (cmd.letter == 'M' && numeric && n.size() == 1 && n[0] >= 0 && n[0] <= 255) {
        m_modeBits = int(n[0]);
        note(QStringLiteral("mode %1, scroll buffer %2")
                 .arg(m_modeBits)
                 .arg(scrollBuffer() ? QLatin1String("on") : QLatin1String("off")));
    } else if (cmd.letter == 'C' && numeric && n.size() == 1 && (n[0] == 0 || n[0] == 1)) {
        m_clock = n[0] == 1;
        // Clock on also sets bit 3. Clock off leaves the mode bits alone, so the scroll buffer
        // stays on.
        if (m_clock)
            m_modeBits |= 0x08;
        m_offset = 0; // show the clock, which now leads the buffer
        note(m_clock ? QStringLiteral("clock on, scroll buffer on") : QStringLiteral("clock off"));
    } else {
        note(QStringLiteral("unknown command: ") + visible(line));
        return;
    }
    // The text is refitted after each accepted command, because the width or the buffer mode may
    // have changed.
    fitText();
}

void LedChip::writeChar(char c)
{
    if (std::exchange(m_restart, false)) {
        m_text.clear();
        m_offset = 0;
    }
    m_text += c;
    fitText();
}

void LedChip::scroll(int by)
{
    if (!scrollBuffer()) {
        note(QStringLiteral("scrolling needs the scroll buffer (M 8)"));
        return;
    }
    // The offset ranges over the whole content, clock included. With the clock and 5 text
    // characters, content is 16 long, so the offset runs from 0 to 15.
    const int last = std::max(0, int(content().size()) - 1);
    m_offset = std::clamp(m_offset + by, 0, last);
}

// Keeps the text within what the chip can hold: the scroll buffer (less the
// clock), or without it just the display's width, the newest characters winning.
void LedChip::fitText()
{
    if (scrollBuffer()) {
        // With the clock on there is room for 53 - 11 = 42 characters. truncate keeps the start,
        // so characters beyond the room are dropped from the end.
        const int room = ScrollBufferSize - (m_clock ? ClockLength : 0);
        if (m_text.size() > room)
            m_text.truncate(room);
    } else {
        m_offset = 0;
        // Without the buffer the oldest characters go. At width 8, "abcdefghij" becomes
        // "cdefghij".
        if (m_text.size() > m_width)
            m_text.remove(0, m_text.size() - m_width);
    }
}

QByteArray LedChip::content() const
{
    if (!m_clock)
        return m_text;
    // The time is read at every call, so each draw shows the current time in 11 characters.
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")).toLatin1() + m_text;
}

void LedChip::draw() const
{
    // Shows m_width characters from m_offset, padded with spaces when the content runs short.
    const QByteArray window = content().mid(m_offset, m_width).leftJustified(m_width, ' ');
    note(QLatin1String("LED |") + QString::fromLatin1(window) + QLatin1Char('|'));
}
