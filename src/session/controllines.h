// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/lineport.h"

#include <QObject>
#include <QString>

class QTimer;

// The control lines of the port as the program shows and drives them: the
// input lines (CTS, DSR, DCD, RI) read while the port is open, and the DTR
// and RTS switches, which the user and scripts set and which hold across a
// reopen of the port.
//
// Every port raises DTR and RTS when it opens, so a switch that is on needs
// nothing then; one that is off is put off again at each open. A line the
// handshake in force drives itself (RTS under the CTS/RTS handshake, DTR
// under DTR/DSR) is left to it: its switch is shown, not offered, and an
// open leaves the line on.
class ControlLines : public QObject
{
    Q_OBJECT
public:
    // How often the input lines are read where the port does not report
    // them itself (ms): a change shows within 100 ms.
    static constexpr int PollMs = 50;

    explicit ControlLines(LinePort &port, QObject *parent = nullptr);

    // The port opened (or came back): the switches that are off are applied
    // and the input lines read, then read again every PollMs unless the port
    // reports them itself.
    void portOpened();
    // The port closed or went away: nothing is read until it opens again.
    void portClosed();
    // The port reported its input lines anew.
    void inputsReported();

    // The lamps: whether the input lines can be shown (the port is open and
    // has them), why not, and the lines on (InputLines bits; 0 when they
    // cannot be shown).
    bool inputsAvailable() const { return m_open && m_available; }
    bool isOpen() const { return m_open; }
    // Whether the input lines are read on the timer now.
    bool isPolling() const;
    QString unavailableReason() const;
    quint8 inputs() const { return inputsAvailable() ? m_inputs : 0; }

    // The switches.
    bool isOn(OutputLine line) const { return line == OutputLine::Dtr ? m_dtr : m_rts; }
    // The handshake in force: the lines it drives are not offered.
    void setHandshake(bool rtsCts, bool dtrDsr);
    bool drivenByHandshake(OutputLine line) const { return line == OutputLine::Dtr ? m_dtrDsr : m_rtsCts; }

    // What a change of a switch came to.
    enum class Result {
        Done,        // the line is set
        Kept,        // the port is closed: the line is set when it opens
        Unavailable, // the port has no control lines (the switch keeps the wish)
        Failed,      // the port refused it
    };
    // Sets a switch and, while open, the line (also one the handshake drives:
    // a script that asks for it means it).
    Result set(OutputLine line, bool on);
    // The break condition on or off, while open.
    Result setBreak(bool on);

signals:
    // Anything the lamps or the switches show changed.
    void changed();

private:
    void read();
    Result outcome(bool done) const;

    LinePort &m_port;
    QTimer *m_poll = nullptr;
    bool m_open = false;
    bool m_available = false;
    quint8 m_inputs = 0;
    bool m_dtr = true;
    bool m_rts = true;
    bool m_rtsCts = false;
    bool m_dtrDsr = false;
};
