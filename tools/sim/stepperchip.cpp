// SPDX-License-Identifier: GPL-3.0-or-later
#include "stepperchip.h"

#include "chipcommand.h"

#include <algorithm>
#include <utility>

bool StepperChip::isStepper(int chipNumber)
{
    return chipNumber == 610 || chipNumber == 630 || chipNumber == 640 || chipNumber == 870
        || chipNumber == 890;
}

StepperChip::StepperChip(int chipNumber)
    : ChipModel(QStringLiteral("VQ%1").arg(chipNumber))
{
    // The VQ870 and VQ890 keep m_runLetter at 0, which turns off Q, E and program runs for them.
    if (chipNumber == 610 || chipNumber == 630)
        m_runLetter = 'D';
    else if (chipNumber == 640)
        m_runLetter = 'X';
}

void StepperChip::receive(QByteArrayView bytes)
{
    for (char c : bytes) {
        // "Q" ends program storage the moment it arrives: the user types
        // "QD<cr>" and the D must already run as a command.
        if (m_runLetter && c == 'Q' && m_line.isEmpty()) {
            if (m_storing) {
                m_storing = false;
                note(QStringLiteral("program storage closed, %1 lines stored, Prog LED off")
                         .arg(m_program.size()));
            }
            continue;
        }
        // std::exchange empties m_line before execute runs, so the next byte starts a new line.
        if (collectLine(c, m_line)) {
            const QByteArray line = std::exchange(m_line, {});
            execute(line, false);
        }
    }
}

void StepperChip::execute(const QByteArray &line, bool fromProgram)
{
    const ChipCommand cmd = ChipCommand::parse(line);
    // A line that parses to no letter is dropped without a note.
    if (cmd.letter == 0)
        return;

    // While storage is open, every typed line with a letter is kept as raw text and parsed only
    // when the program runs; E and the run letter are stored too, so only a leading Q closes
    // storage.
    if (m_storing && !fromProgram) {
        if (m_program.size() >= MaxProgramLines) {
            note(QStringLiteral("program memory full, line lost: ") + visible(line));
            return;
        }
        m_program.append(line);
        return;
    }

    qint64 n = 0;
    const bool hasNumber = cmd.number(&n);
    // Reports a missing or bad number in a note and returns false, so each caller can simply skip
    // its action.
    const auto needNumber = [&] {
        if (!hasNumber)
            note(QStringLiteral("bad or missing number: ") + visible(line));
        return hasNumber;
    };

    // Every inverted command is handled under '/', and only /B is known; "/B 3" turns output 3 on.
    switch (cmd.inverted ? '/' : cmd.letter) {
    case '/':
        if (cmd.letter == 'B' && needNumber()) {
            if (n < 0 || n > 7)
                note(QStringLiteral("no output %1").arg(n));
            else
                setOutput(int(n), true);
        } else if (cmd.letter != 'B')
            note(QStringLiteral("unknown command: ") + visible(line));
        return;
    case '+':
        m_clockwise = true;
        note(QStringLiteral("direction CW, Dir LED on"));
        return;
    case '-':
        m_clockwise = false;
        note(QStringLiteral("direction CCW, Dir LED off"));
        return;
    case 'A':
        if (needNumber()) {
            m_position = n;
            note(QStringLiteral("position set to %1").arg(n));
        }
        return;
    case 'P':
        if (needNumber())
            moveTo(n);
        return;
    case 'N':
        if (needNumber()) {
            m_steps = n;
            note(QStringLiteral("number of steps %1").arg(n));
        }
        return;
    case 'G':
        // For example, position 100, 30 steps and CCW give moveTo(70).
        moveTo(m_position + (m_clockwise ? m_steps : -m_steps));
        return;
    case 'R':
    case 'S':
    case 'F':
        if (needNumber()) {
            // These values are only shown in a note; none of them is stored.
            const char *what = cmd.letter == 'R' ? "rate" : cmd.letter == 'S' ? "slope" : "first rate";
            note(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(n));
        }
        return;
    case 'C':
        setOutput(0, true);
        return;
    case 'B':
        if (cmd.argument.isEmpty())
            setOutput(0, false);
        else if (needNumber()) {
            if (n < 0 || n > 7)
                note(QStringLiteral("no output %1").arg(n));
            else
                setOutput(int(n), false);
        }
        return;
    case 'O':
        if (needNumber()) {
            if (n < 0 || n > 255) {
                note(QStringLiteral("mode out of range: ") + visible(line));
                return;
            }
            // Bit 0 of the mode selects the route for the answers of query.
            m_mode = quint8(n);
            note(QStringLiteral("mode %1h, answers %2")
                     .arg(QString::number(m_mode, 16).toUpper().rightJustified(2, QLatin1Char('0')))
                     .arg(m_mode & 0x01 ? QLatin1String("through the network chip")
                                        : QLatin1String("on the serial line")));
        }
        return;
    case '?':
        query(cmd);
        return;
    default:
        break;
    }

    // E and the run letter count only when typed: inside a stored program they fall through to
    // "unknown command", which also prevents a program from starting itself.
    if (m_runLetter && !fromProgram) {
        if (cmd.letter == 'E') {
            m_storing = true;
            m_program.clear();
            note(QStringLiteral("program storage open, Prog LED on"));
            return;
        }
        if (cmd.letter == m_runLetter) {
            runProgram();
            return;
        }
    }
    // A "0" passes without a note, both when typed and when reached while running.
    if (m_runLetter && cmd.letter == '0')
        return; // end of program: only meaningful inside a stored program
    note(QStringLiteral("unknown command: ") + visible(line));
}

void StepperChip::query(const ChipCommand &cmd)
{
    // The argument must be exactly "P"; any other text, including an empty one, only gets a note.
    if (cmd.argument != "P") {
        note(QStringLiteral("unknown query: ") + visible(cmd.argument));
        return;
    }
    // Eight digits, zero-filled; a negative position gives up one digit to its sign.
    const QByteArray digits = QByteArray::number(qAbs(m_position));
    // Position 42 gives "P=00000042", and -42 gives "P=-0000042"; both are followed by AnswerEnd.
    const QByteArray reply = "P="
        + (m_position < 0 ? '-' + digits.rightJustified(7, '0') : digits.rightJustified(8, '0'))
        + AnswerEnd;
    answer(m_mode & 0x01 ? Route::Parallel : Route::Serial, reply);
}

void StepperChip::moveTo(qint64 target)
{
    // The target is limited to the range the command parser allows, so P and G cannot go beyond
    // ChipCommand::MaxMagnitude.
    target = std::clamp(target, -ChipCommand::MaxMagnitude, ChipCommand::MaxMagnitude);
    // The direction in the note follows the sign of the move, not m_clockwise: going from 50 to 20
    // gives -30, shown as "30 steps CCW".
    const qint64 steps = target - m_position;
    note(QStringLiteral("Busy LED on, %1 steps %2, Pulse LED flashing; Motion Complete at position %3")
             .arg(qAbs(steps))
             .arg(steps < 0 ? QLatin1String("CCW") : QLatin1String("CW"))
             .arg(target));
    m_position = target;
}

void StepperChip::runProgram()
{
    note(QStringLiteral("running stored program, Run LED on"));
    // Lines run in stored order up to the first "0"; with fromProgram set they are executed rather
    // than stored again.
    for (const QByteArray &line : std::as_const(m_program)) {
        if (ChipCommand::parse(line).letter == '0')
            break;
        execute(line, true);
    }
    note(QStringLiteral("program complete, Run LED off"));
}

void StepperChip::setOutput(int bit, bool on)
{
    // Callers pass only bits 0 to 7, so the shift stays inside the 8-bit output byte.
    if (on)
        m_outputs |= quint8(1u << bit);
    else
        m_outputs &= quint8(~(1u << bit));
    note(bit == 0 ? QStringLiteral("User LED %1").arg(on ? QLatin1String("on") : QLatin1String("off"))
                  : QStringLiteral("output %1 %2").arg(bit).arg(on ? QLatin1String("on") : QLatin1String("off")));
}
