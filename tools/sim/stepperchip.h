// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chipmodel.h"

#include <QList>

class ChipCommand;

// The stepper-motor controllers VQ610, VQ630, VQ640 (program storage) and
// VQ870, VQ890. One command per carriage-return-terminated line:
//   +  -          direction CW / CCW (Dir LED on / off)
//   A n           set the position counter to n
//   P n           step to absolute position n
//   N n, G        number of steps; go that many steps in the current direction
//   R n, S n, F n rate, slope, first rate (kept, shown, no timing simulated)
//   C, B          user LED (output 0) on / off; "B n" and "/B n" output n off / on
//   O n           mode byte; bit 0 routes answers to the network chip's parallel port
//   ? P           answers "P=" and the position in eight digits, then CR
//   E ... 0 Q     VQ6x0 only: store the following lines as a program until
//                 "0"; "Q" (no CR needed) quits storage; D (VQ610, VQ630) or
//                 X (VQ640) runs the stored program
// Moves complete at once; only their result, the position, is simulated.
class StepperChip : public ChipModel
{
public:
    static bool isStepper(int chipNumber);

    // chipNumber: 610, 630, 640, 870 or 890.
    explicit StepperChip(int chipNumber);

    void receive(QByteArrayView bytes) override;

private:
    void execute(const QByteArray &line, bool fromProgram);
    void query(const ChipCommand &cmd);
    void moveTo(qint64 target);
    void runProgram();
    void setOutput(int bit, bool on);

    static constexpr int MaxProgramLines = 128;

    char m_runLetter = 0; // 0: no program storage on this chip
    QByteArray m_line;
    bool m_storing = false;
    QList<QByteArray> m_program;

    qint64 m_position = 0;
    qint64 m_steps = 0;
    bool m_clockwise = true;
    quint8 m_outputs = 0;
    quint8 m_mode = 0;
};
