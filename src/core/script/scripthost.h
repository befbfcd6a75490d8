// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/console/controlline.h"

#include <QString>

// What a script download needs from the rest of the program. The program
// implements it with its windows; tests may implement it with fakes.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;

    // Shows the line in the console's input line and sends it as typed lines
    // are sent (with auto CR), without an address prefix.
    virtual void sendLine(const QString &line) = 0;
    // Waits n ticks of the script-delay timer, letting events run; returns
    // early on the stop request.
    virtual void waitTicks(double n) = 0;
    // A wait is in progress (the delay ticker is waiting).
    virtual bool waitBusy() const = 0;
    // Lets pending window events run once.
    virtual void doEvents() = 0;

    // Chooses a board exactly as the Board/Chip menu does.
    virtual void selectBoard(int index) = 0;

    // Communication settings a script may change.
    virtual void selectAddress(const QString &text) = 0; // last equal entry wins; none keeps the selection
    virtual void setAutoCR(bool on) = 0;
    virtual void setCharacterDelay(const QString &caption) = 0;
    virtual void setReceiveBuffer(const QString &caption) = 0;
    virtual void setTransmitBuffer(const QString &caption) = 0;
    virtual void setReceiveNulls(bool on) = 0;
    virtual void closeCom() = 0;
    virtual void updateComInfo() = 0;
    // A "<LOG>" setup field: a log file's name, or "OFF".
    virtual void setTrafficLog(const QString &value) { Q_UNUSED(value); }
    // The control-line fields: an output line on or off, and a break of ms
    // milliseconds (1 to 10000), each on the open port, opened first if
    // needed and left open. A break returns once it has ended (letting
    // events run meanwhile) or the stop request ended it.
    virtual void setControlLine(OutputLine line, bool on)
    {
        Q_UNUSED(line);
        Q_UNUSED(on);
    }
    virtual void sendBreak(int ms) { Q_UNUSED(ms); }

    // What the chip sent since the script last sent a line (sendLine starts
    // it afresh), as bytes, one character each.
    virtual QString reply() const { return QString(); }
    // Waits until the reply contains text (one character per byte; empty:
    // any byte at all), letting events run, for at most timeoutMs; ends at
    // once on the stop request, and when the port closes under it.
    enum class WaitResult { Found, TimedOut, Stopped, PortGone };
    virtual WaitResult waitForReply(const QString &text, qint64 timeoutMs)
    {
        Q_UNUSED(text);
        Q_UNUSED(timeoutMs);
        return WaitResult::TimedOut;
    }
};
