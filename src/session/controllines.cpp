// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/controllines.h"

#include <QTimer>

// The poll timer is a child of this object and does not start here; only portOpened() starts it,
// once it knows the port has input lines it does not report by itself.
ControlLines::ControlLines(LinePort &port, QObject *parent)
    : QObject(parent),
      m_port(port),
      m_poll(new QTimer(this))
{
    m_poll->setInterval(PollMs);
    connect(m_poll, &QTimer::timeout, this, &ControlLines::read);
}

void ControlLines::portOpened()
{
    m_open = true;
    // Only a switch that is off and not driven by the handshake is lowered; a switch that is on
    // needs nothing, since the port raised the line on opening.
    if (!m_dtr && !m_dtrDsr)
        m_port.setOutputLine(OutputLine::Dtr, false);
    if (!m_rts && !m_rtsCts)
        m_port.setOutputLine(OutputLine::Rts, false);
    // Availability is assumed before read(): read() turns it off and stops the poll if the port
    // cannot tell. changed() is emitted below in any case, because read() only emits on a
    // difference.
    m_available = true;
    read();
    if (m_available && !m_port.reportsInputLines())
        m_poll->start();
    else
        m_poll->stop();
    emit changed();
}

bool ControlLines::isPolling() const
{
    return m_poll->isActive();
}

void ControlLines::portClosed()
{
    m_poll->stop();
    // The timer is stopped even when already closed, but a second close emits nothing.
    if (!m_open)
        return;
    m_open = false;
    m_inputs = 0;
    emit changed();
}

void ControlLines::inputsReported()
{
    if (m_open)
        read();
}

void ControlLines::read()
{
    const std::optional<quint8> lines = m_port.inputLines();
    const bool available = lines.has_value();
    const quint8 inputs = lines.value_or(0);
    if (!available)
        m_poll->stop(); // a port that cannot tell now will not tell later
    // A poll that reads the same bits again, say 0x05 twice, emits nothing; only a change of
    // availability or of any bit does.
    if (available == m_available && inputs == m_inputs)
        return;
    m_available = available;
    m_inputs = inputs;
    emit changed();
}

QString ControlLines::unavailableReason() const
{
    if (!m_open)
        return QStringLiteral("The port is closed.");
    return m_available ? QString() : m_port.linesUnavailableReason();
}

void ControlLines::setHandshake(bool rtsCts, bool dtrDsr)
{
    if (rtsCts == m_rtsCts && dtrDsr == m_dtrDsr)
        return;
    m_rtsCts = rtsCts;
    m_dtrDsr = dtrDsr;
    emit changed();
}

ControlLines::Result ControlLines::outcome(bool done) const
{
    if (done)
        return Result::Done;
    // A refused call whose port gives no unavailable reason counts as Failed; a non-empty reason
    // means the port has no control lines.
    return m_port.linesUnavailableReason().isEmpty() ? Result::Failed : Result::Unavailable;
}

ControlLines::Result ControlLines::set(OutputLine line, bool on)
{
    // The wish is stored even when closed or when the port refuses, so the next portOpened()
    // applies it. changed() follows only a change of the wish, not the port's answer.
    bool &wish = line == OutputLine::Dtr ? m_dtr : m_rts;
    const bool differs = wish != on;
    wish = on;
    const Result result = m_open ? outcome(m_port.setOutputLine(line, on)) : Result::Kept;
    if (differs)
        emit changed();
    return result;
}

ControlLines::Result ControlLines::setBreak(bool on)
{
    // A break is not remembered for the next open, unlike the switches.
    if (!m_open)
        return Result::Kept;
    return outcome(m_port.setBreak(on));
}
