// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcdchip.h"

#include "chipcommand.h"

#include <algorithm>
#include <utility>

namespace {
// Accepts printable ASCII (0x20 to 0x7e) and Latin-1 from 0xa0 up. It rejects C0 controls, DEL and
// 0x80 to 0x9f, the same ranges that ChipModel::visible writes as "<n>".
bool printable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7f) || u >= 0xa0;
}
} // namespace

// The name is "VQ" plus the number, so 370 gives "VQ370". clear() must run here so that m_text
// holds Rows rows of Columns spaces before writeChar or draw index it.
LcdChip::LcdChip(int chipNumber)
    : ChipModel(QStringLiteral("VQ%1").arg(chipNumber))
{
    clear();
}

void LcdChip::receive(QByteArrayView bytes)
{
    bool changed = false;
    for (char c : bytes) {
        // Ctrl+C, Ctrl+D and Ctrl+K are handled before the mode is looked at, so they act in
        // either mode. Switching mode throws away a half-typed command line.
        switch (c) {
        case 0x03: // Ctrl+C
            m_commandMode = true;
            m_line.clear();
            changed = true;
            continue;
        case 0x04: // Ctrl+D
            m_commandMode = false;
            m_line.clear();
            changed = true;
            continue;
        case 0x0b: // Ctrl+K
            // With a viewport open, Ctrl+K empties only the viewport text. Boxes and screen text
            // stay. Otherwise clear() also removes every box.
            if (m_viewportOpen) {
                m_viewportText.clear();
                m_viewportRestart = false;
            } else {
                clear();
            }
            changed = true;
            continue;
        default:
            break;
        }
        if (m_commandMode) {
            // std::exchange hands the finished line to command() and leaves m_line empty for the
            // next one. A line that was too long arrives empty.
            if (collectLine(c, m_line)) {
                command(std::exchange(m_line, {}));
                changed = true;
            }
        } else if (c == '\r') {
            // With a viewport open, a CR does not move the cursor. It only marks the viewport text
            // to be replaced by the next printable character.
            if (m_viewportOpen)
                m_viewportRestart = true;
            else
                newLine();
            changed = true;
        } else if (printable(c)) {
            writeChar(c);
            changed = true;
        }
    }
    // Draws once per call, so a burst of many characters prints the screen once.
    if (changed)
        draw();
}

void LcdChip::writeChar(char c)
{
    if (m_viewportOpen) {
        if (std::exchange(m_viewportRestart, false))
            m_viewportText.clear();
        m_viewportText += c;
        // Keeps only the last m_viewportWidth characters. With width 5, "abcdef" becomes "bcdef".
        if (m_viewportText.size() > m_viewportWidth)
            m_viewportText.remove(0, m_viewportText.size() - m_viewportWidth);
        return;
    }
    // The cursor stays inside the grid because newLine() resets the column at Columns and scrolls
    // at Rows.
    m_text[m_row][m_column] = c;
    if (++m_column == Columns)
        newLine();
}

void LcdChip::newLine()
{
    m_column = 0;
    // Scrolling drops the top row and appends a blank one. The cursor stays on the last row.
    if (++m_row == Rows) {
        m_text.removeFirst();
        m_text.append(QByteArray(Columns, ' '));
        m_row = Rows - 1;
    }
}

void LcdChip::command(const QByteArray &line)
{
    const ChipCommand cmd = ChipCommand::parse(line);
    if (cmd.letter == 0)
        return;
    QList<qint64> n;
    const bool numeric = cmd.numbers(&n) && !cmd.inverted;
    if (cmd.letter == 'B' && numeric && n.size() == 4) {
        // Maps pixels to cells by integer division and clamps to the grid. x 100 gives 100/6 = 16.
        // y 70 gives 70/8 = 8, which is clamped to row 7.
        const auto column = [](qint64 x) { return int(std::clamp<qint64>(x / CellWidth, 0, Columns - 1)); };
        const auto row = [](qint64 y) { return int(std::clamp<qint64>(y / CellHeight, 0, Rows - 1)); };
        Box box;
        // Corners may come in any order. min and max keep left <= right and top <= bottom, which
        // the loops in draw() rely on.
        box.left = std::min(column(n[0]), column(n[2]));
        box.right = std::max(column(n[0]), column(n[2]));
        box.top = std::min(row(n[1]), row(n[3]));
        box.bottom = std::max(row(n[1]), row(n[3]));
        // No more than MaxBoxes are kept; the oldest is dropped first.
        if (m_boxes.size() == MaxBoxes)
            m_boxes.removeFirst();
        m_boxes.append(box);
        note(QStringLiteral("box from %1,%2 to %3,%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]));
        return;
    }
    if (cmd.letter == 'V' && numeric && n.size() == 1 && n[0] >= 0 && n[0] <= Columns) {
        m_viewportText.clear();
        m_viewportRestart = false;
        m_viewportOpen = n[0] > 0;
        if (!m_viewportOpen) {
            note(QStringLiteral("viewport closed"));
            return;
        }
        m_viewportRow = 0;
        m_viewportColumn = 0;
        if (!m_boxes.isEmpty()) {
            const Box &b = m_boxes.last();
            // Only a box with at least one inner row and column hosts the viewport, at its first
            // inner cell. Otherwise the viewport goes to row 0, column 0.
            if (b.bottom - b.top >= 2 && b.right - b.left >= 2) {
                m_viewportRow = b.top + 1;
                m_viewportColumn = b.left + 1;
            }
        }
        // The width is cut to the room left on the row. For a box whose left is 10, the viewport
        // starts at column 11, and V 40 gets width min(40, 29) = 29. The note shows row and column
        // counted from 1.
        m_viewportWidth = std::min(int(n[0]), Columns - m_viewportColumn);
        note(QStringLiteral("viewport %1 characters wide at row %2, column %3")
                 .arg(m_viewportWidth)
                 .arg(m_viewportRow + 1)
                 .arg(m_viewportColumn + 1));
        return;
    }
    // Any other line ends here, including B or V with a wrong count or an out-of-range number.
    note(QStringLiteral("unknown command: ") + visible(line));
}

void LcdChip::clear()
{
    // Resets text, cursor and boxes, but not the viewport or the mode.
    m_text = QList<QByteArray>(Rows, QByteArray(Columns, ' '));
    m_row = 0;
    m_column = 0;
    m_boxes.clear();
}

void LcdChip::draw() const
{
    // Layers are drawn in order: boxes, then non-space text over them, then the viewport. A space
    // in m_text therefore never erases a box line.
    QList<QByteArray> screen(Rows, QByteArray(Columns, ' '));
    for (const Box &b : m_boxes) {
        for (int r = b.top; r <= b.bottom; ++r) {
            for (int c = b.left; c <= b.right; ++c) {
                const bool edgeRow = r == b.top || r == b.bottom;
                const bool edgeColumn = c == b.left || c == b.right;
                if (edgeRow && edgeColumn)
                    screen[r][c] = '+';
                else if (edgeRow)
                    screen[r][c] = '-';
                else if (edgeColumn)
                    screen[r][c] = '|';
            }
        }
    }
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            if (m_text[r][c] != ' ')
                screen[r][c] = m_text[r][c];
    if (m_viewportOpen) {
        // writeChar keeps the text no longer than the width, so padding makes it exactly
        // m_viewportWidth. The replacement then keeps the row Columns long.
        const QByteArray shown = m_viewportText.leftJustified(m_viewportWidth, ' ');
        screen[m_viewportRow].replace(m_viewportColumn, m_viewportWidth, shown);
    }

    // Each draw writes Rows + 3 note lines: the mode, the top frame, 8 rows and the bottom frame.
    note(m_commandMode ? QStringLiteral("LCD, command mode") : QStringLiteral("LCD, display mode"));
    const QString frame = QLatin1Char('+') + QString(Columns, QLatin1Char('-')) + QLatin1Char('+');
    note(frame);
    for (const QByteArray &row : screen)
        note(QLatin1Char('|') + QString::fromLatin1(row) + QLatin1Char('|'));
    note(frame);
}
