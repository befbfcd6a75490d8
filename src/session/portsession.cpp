// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/portsession.h"

#include "core/console/statusline.h"
#include "core/program/globals.h"
#include "core/settings/numbertext.h"
#include "serial/devices.h"
#include "serial/seriallink.h"
#include "serial/trafficlog.h"
#include "session/doevents.h"
#include "session/ticktimer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// The per-character delay counts in ticks of a millisecond.
constexpr int CharDelayTickMs = 1;

// The buffer and delay settings are captions; "OFF" switches the feature off.
bool isOff(const QString &caption)
{
    return caption == QLatin1String("OFF");
}

} // namespace

PortSession::PortSession(Globals &globals, SettingsSource settings, qsizetype historyCapacity, QObject *parent)
    : QObject(parent)
    , m_globals(globals)
    , m_settings(std::move(settings))
    , m_link(new SerialLink(this))
    , m_trafficLog(new TrafficLog(this))
    , m_lines(new ControlLines(*m_link, this))
    , m_charDelayTicker(new TickTimer(CharDelayTickMs, this))
    , m_history(historyCapacity)
{
    m_link->setTrafficLog(m_trafficLog);
    // Handled as soon as the serial layer reports them: the bytes waiting are
    // then what one read brought, so the receive buffer overflows only when
    // more arrives at once than it holds. (Events run inside the handler;
    // the serial layer does not report again while its report is running,
    // and the running read picks up what comes meanwhile.)
    connect(m_link, &SerialLink::received, this, &PortSession::onDataReceived);
    connect(m_link, &SerialLink::overflowed, this, &PortSession::onReceiveOverflow);
    connect(m_link, &SerialLink::vanished, this, &PortSession::onPortVanished);
    connect(m_link, &SerialLink::reconnected, this, &PortSession::onPortReconnected);
    connect(m_link, &SerialLink::inputLinesReported, m_lines, &ControlLines::inputsReported);
    takeHandshake(m_settings());
}

PortSession::~PortSession()
{
    // The port closes when the session goes; the log is written out by its
    // own destructor, after the link that records into it.
    m_link->close();
}

void PortSession::setDevice(const QString &device)
{
    m_fixedDevice = device;
    reportDeviceState();
}

bool PortSession::isOpen() const
{
    return m_link->isOpen();
}

bool PortSession::receiving() const
{
    return !isOff(m_settings().buffIn);
}

bool PortSession::transmitting() const
{
    return !isOff(m_settings().buffOut);
}

bool PortSession::characterDelayOn() const
{
    return !isOff(m_settings().xmtDelay);
}

bool PortSession::open()
{
    if (openLink())
        return true;
    emit openFailed();
    return false;
}

bool PortSession::listen()
{
    if (m_writeRunning)
        return false;
    if (openLink())
        return true;
    const SerialLink &link = *m_link;
    const OpenErrorMessage m = openErrorMessage(QString::number(link.settings().portNumber), link.error(),
                                                link.device(), link.errorString(), QStringLiteral(" "));
    m_listenFailed = true;
    reportDeviceState();
    addNote(QStringLiteral("--<") + m.title + QStringLiteral(": ") + m.text + QStringLiteral(">--")
            + m_globals.LineEnd);
    return false;
}

bool PortSession::openLink()
{
    if (m_link->isOpen()) {
        emit transmitLightChanged(Light::Ready);
        return true;
    }
    m_globals.ReceiverClosed = false;

    const ComSettingsValues cs = m_settings();
    SerialLink::Settings settings;
    settings.portNumber = captionInt(cs.portText());
    settings.device = m_fixedDevice;
    settings.settings = cs.portSettings();
    settings.rtsCts = cs.rtsCts();
    settings.inBufferSize = cs.buffInSize();
    settings.outBufferSize = cs.buffOutSize();
    settings.keepNulls = cs.rcvNull == 1;

    takeHandshake(cs);
    const bool opened = m_link->open(settings);
    if (opened) {
        m_listenFailed = false;
        m_lines->portOpened();
    }
    reportDeviceState();
    if (opened)
        emit transmitLightChanged(Light::Ready);
    return opened;
}

void PortSession::close()
{
    m_link->close();
    m_lines->portClosed();
    m_listenFailed = false;
    emit transmitLightChanged(Light::Closed);
    emit receiveLightChanged(Light::Closed);
    m_portState = PortState::Closed;
    reportDeviceState();
}

// The device went away under an open port (an adapter pulled out, the far
// end of a pseudo-terminal closed): the port is closed already, and the link
// looks for the device. A write in progress notices and reports it; the next
// write tries to open it again.
void PortSession::onPortVanished()
{
    m_lines->portClosed();
    emit transmitLightChanged(Light::Closed);
    emit receiveLightChanged(Light::Closed);
    if (m_portState != PortState::Writing)
        m_portState = PortState::Closed;
    addNote(QStringLiteral("--<disconnected>--") + m_globals.LineEnd);
    reportDeviceState();
}

// The device is back and open again with the settings it had: what it sends
// shows without anyone writing first.
void PortSession::onPortReconnected()
{
    m_globals.ReceiverClosed = false;
    emit transmitLightChanged(Light::Ready);
    addNote(QStringLiteral("--<reconnected>--") + m_globals.LineEnd);
    m_lines->portOpened();
    reportDeviceState();
    if (m_link->bytesWaiting() > 0)
        onDataReceived();
}

QString PortSession::deviceState() const
{
    const int port = captionInt(m_settings().portText());
    QString device;
    QString state;
    if (m_link->isOpen()) {
        device = m_link->device();
        state = QStringLiteral("open");
    } else if (m_link->isAwaitingDevice()) {
        device = m_link->device();
        state = QStringLiteral("disconnected");
    } else {
        device = m_fixedDevice.isEmpty() ? resolveDevice(port) : m_fixedDevice;
        state = m_listenFailed ? QStringLiteral("failed to open") : QStringLiteral("closed");
    }
    if (device.isEmpty())
        return QStringLiteral("COM%1: no device").arg(port);
    return QStringLiteral("COM%1: %2 %3").arg(port).arg(deviceShortName(device), state);
}

void PortSession::reportDeviceState()
{
    // The settings may have changed since (a change closes the port and
    // reports): the switches show the next open's handshake.
    if (!m_link->isOpen())
        takeHandshake(m_settings());
    const QString state = deviceState();
    if (state == m_deviceState)
        return;
    m_deviceState = state;
    emit deviceStateChanged(state);
}

PortSession::WriteResult PortSession::write(const QByteArray &bytes)
{
    m_lastWritten = 0;
    const QScopedValueRollback running(m_writeRunning, true);
    if (!transmitting())
        return WriteResult::Written;
    if (!m_link->isOpen() && !open())
        return WriteResult::Written; // reported through openFailed()

    const qint64 takenBefore = m_link->bytesTaken();
    // A buffer size below one (a script may set "0") would never make
    // progress; one character per block still sends everything.
    const qsizetype blockSize = qMax(1, m_link->outBufferSize());
    // Empty bytes still make one (empty) block: the port state and the
    // light show the write.
    bool failed = false;
    qsizetype at = 0;
    do {
        const QByteArray block = bytes.mid(at, blockSize);
        at += block.size();
        if (writeBlock(block) == BlockResult::Failed) {
            failed = true;
            break;
        }
        if (m_globals.AbortFlag)
            break;
        if (at < bytes.size())
            DoEventsOnSlice();
    } while (at < bytes.size());
    m_lastWritten = qBound<qint64>(0, m_link->bytesTaken() - takenBefore, bytes.size());
    m_portState = PortState::Idle;
    emit transmitLightChanged(m_link->isOpen() ? Light::Ready : Light::Closed);
    m_charDelayTicker->setEnabled(false);
    return failed ? WriteResult::Failed : WriteResult::Written;
}

PortSession::BlockResult PortSession::writeBlock(const QByteArray &block)
{
    if (!m_link->isOpen())
        return BlockResult::Failed;
    m_portState = PortState::Writing;
    emit transmitLightChanged(Light::Busy);
    DoEventsOnSlice();
    if (m_globals.AbortFlag)
        return BlockResult::Written;

    // The ticker also wakes the waits below while the write runs.
    m_charDelayTicker->setEnabled(true);
    if (m_link->isOpen()) {
        const int delay = m_settings().xmtDelayMs();
        if (delay > 0)
            waitCharDelay(delay);
        if (m_link->isOpen() && !m_globals.AbortFlag) {
            // A device slower than the program (any chip at 2400 or 9600
            // baud) takes the block bit by bit: wait, letting events run,
            // until it has all of it, however long that takes. A stop ends
            // the wait; what the device has not taken then is dropped.
            m_link->write(block);
            while (m_link->isOpen() && m_link->pendingOutput() > 0 && !m_globals.AbortFlag)
                WaitForEvents();
            if (m_globals.AbortFlag)
                m_link->discardOutput();
        }
    }
    return m_link->isOpen() ? BlockResult::Written : BlockResult::Failed;
}

void PortSession::waitCharDelay(int ms)
{
    // A stop request or a closed port ends the wait at the next tick.
    m_charDelayTicker->wait(ms / double(CharDelayTickMs),
                            [this] { return m_globals.AbortFlag || !m_link->isOpen(); });
}

bool PortSession::drain(int pollMs)
{
    // The driver's queue empties without an event: a timer looks again.
    QTimer wake;
    wake.setInterval(pollMs);
    wake.start();
    for (;;) {
        if (!m_link->isOpen() || (m_link->pendingOutput() == 0 && m_link->driverOutput() == 0))
            return true;
        if (m_globals.AbortFlag)
            return false;
        WaitForEvents();
    }
}

void PortSession::dropOutput()
{
    m_link->discardOutput();
    m_link->discardDriverOutput();
}

void PortSession::takeHandshake(const ComSettingsValues &cs)
{
    // A greyed box counts as off, as for the port's own flow control.
    m_lines->setHandshake(cs.rtsCts(), cs.dtrValue == 1);
}

ControlLines::Result PortSession::setOutputLine(OutputLine line, bool on, bool openFirst)
{
    if (openFirst && !m_link->isOpen() && !open())
        return ControlLines::Result::Failed;
    return m_lines->set(line, on);
}

ControlLines::Result PortSession::sendBreak(int ms)
{
    if (m_writeRunning || m_breakRunning)
        return ControlLines::Result::Failed;
    const QScopedValueRollback running(m_breakRunning, true);
    if (!m_link->isOpen() && !open())
        return ControlLines::Result::Failed;
    // What was sent before the break goes out whole first.
    if (!drain(10))
        return ControlLines::Result::Done; // stopped
    const ControlLines::Result result = m_lines->setBreak(true);
    if (result != ControlLines::Result::Done)
        return result;
    emit breakRunningChanged(true);
    // Timed by the clock, not by counted ticks: a busy machine may make the
    // break longer, never shorter.
    const QDeadlineTimer end(qBound(BreakMinMs, ms, BreakMaxMs), Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(qBound(BreakMinMs, ms, BreakMaxMs));
    while (!end.hasExpired() && m_link->isOpen() && !m_globals.AbortFlag) {
        if (!wake.isActive())
            wake.start(int(qMax<qint64>(1, end.remainingTime())));
        WaitForEvents();
    }
    m_lines->setBreak(false);
    emit breakRunningChanged(false);
    return ControlLines::Result::Done;
}

void PortSession::setScriptRunning(bool running)
{
    m_scriptRunning = running;
    m_reply.clear();
}

void PortSession::takeWaiting()
{
    onDataReceived();
}

// Handled as soon as the serial layer reports it: the bytes waiting are then
// what one read brought.
void PortSession::onDataReceived()
{
    if (!receiving())
        return;
    if (!m_globals.ReceiverClosed && !m_reading) {
        emit receiveLightChanged(Light::Busy);
        readPort();
    } else if (m_globals.ReceiverClosed) {
        // A closed receiver throws away what arrives; the port would
        // otherwise stop reading once its buffer is full.
        m_link->discardInput();
    }
}

void PortSession::onReceiveOverflow()
{
    if (m_globals.ReceiverClosed) {
        m_link->discardInput();
    } else if (receiving()) {
        emit receiveLightChanged(Light::Busy);
        m_globals.ReceiverClosed = true;
        m_link->discardInput();
        addNote(QStringLiteral("--<overflow>--") + m_globals.LineEnd + QStringLiteral("--<Receiver closed>--")
                + m_globals.LineEnd);
        DoEvents();
    }
}

void PortSession::readPort()
{
    for (;;) {
        if (m_link->bytesWaiting() < 1 || m_globals.ReceiverClosed || !receiving() || !m_link->isOpen()) {
            m_reading = false;
            return;
        }
        const QByteArray bytes = m_link->takeAll();
        if (m_scriptRunning)
            m_reply.append(bytes);
        const qint64 arrival = QDateTime::currentMSecsSinceEpoch();
        m_reading = true;
        // Whoever shows the bytes may let events run; closing the receiver
        // meanwhile drops them.
        emit received(bytes, arrival);
        if (m_globals.ReceiverClosed) {
            m_reading = false;
            return;
        }
        emit receiveLightChanged(Light::Ready);
        m_history.addBytes(arrival, bytes);
    }
}

void PortSession::addNote(const QString &text)
{
    m_history.addNote(QDateTime::currentMSecsSinceEpoch(), text);
    emit note(text);
}

void PortSession::toggleReceiver()
{
    if (!receiving())
        return;
    if (m_globals.ReceiverClosed) {
        m_link->discardInput();
        emit receiveLightChanged(Light::Ready);
        addNote(QStringLiteral("--<Opened Receiver>--") + m_globals.LineEnd);
        m_globals.ReceiverClosed = false;
    } else {
        m_globals.ReceiverClosed = true;
        emit receiveLightChanged(Light::Paused);
        addNote(QStringLiteral("--<Closed Receiver>--") + m_globals.LineEnd);
    }
}
