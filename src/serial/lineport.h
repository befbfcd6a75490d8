// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/console/controlline.h"

#include <QString>

#include <optional>

// What a port offers of its control lines. SerialLink is one; tests put a
// double of their own in its place.
class LinePort
{
public:
    virtual ~LinePort() = default;

    // The input lines now (InputLines bits); nullopt when the port cannot
    // report them (linesUnavailableReason() says why) or is closed.
    virtual std::optional<quint8> inputLines() = 0;
    // Whether the port tells of changes itself; otherwise the lines are read
    // again on a timer.
    virtual bool reportsInputLines() const = 0;
    // Why the port has no control lines, in a sentence for the user; empty
    // when it has them.
    virtual QString linesUnavailableReason() const = 0;
    // Sets an output line, or the break condition; false when the port
    // cannot (closed, or no control lines).
    virtual bool setOutputLine(OutputLine line, bool on) = 0;
    virtual bool setBreak(bool on) = 0;
};
