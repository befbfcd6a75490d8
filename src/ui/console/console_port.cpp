// The console's port control, transmit path and receive path.

#include "ui/console/console.h"

#include "core/program/globals.h"
#include "ui/main/doevents.h"
#include "core/program/prompts.h"
#include "ui/main/ticktimer.h"
#include "ui/console/consolebox.h"
#include "core/console/consoletext.h"
#include "core/console/portcodes.h"
#include "serial/devices.h"
#include "serial/seriallink.h"
#include "ui/console/statuslight.h"
#include "core/console/statusline.h"
#include "ui/settings/comsettings.h"
#include "core/settings/numbertext.h"
#include "ui/windows/clicklabel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>

namespace {

// How long a read may work through received bytes before it lets window
// events run: often enough to keep the window responsive, rarely enough that
// the event loop does not cost more than the bytes.
constexpr qint64 ReadSliceNs = 2'000'000;

// The buffer and delay settings are captions; "OFF" switches the feature off.
bool isOff(const QString &caption)
{
    return caption == QLatin1String("OFF");
}

// Makes room in a window for an append, keeping its newest characters as
// keptInSendBox or keptInReadBox counted them.
void cutBeforeAppend(ConsoleBox *box, qsizetype keep)
{
    if (keep == WindowEmptied)
        box->setText(QString());
    else if (keep != WindowUntouched)
        box->keepNewest(keep);
}

} // namespace

bool Console::receiving() const
{
    return !isOff(m_settings.values().buffIn);
}

bool Console::transmitting() const
{
    return !isOff(m_settings.values().buffOut);
}

bool Console::characterDelayOn() const
{
    return !isOff(m_settings.values().xmtDelay);
}

bool Console::isPortOpen() const
{
    return m_link->isOpen();
}

void Console::OpenComPort()
{
    if (m_link->isOpen()) {
        m_sendLight->setColor(StatusLight::Green);
        return;
    }
    m_globals.ReceiverClosed = false;

    const ComSettingsValues cs = m_settings.values();
    SerialLink::Settings settings;
    settings.inBufferSize = cs.buffInSize();
    settings.outBufferSize = cs.buffOutSize();
    settings.keepNulls = cs.rcvNull == 1;
    settings.portNumber = captionInt(cs.portText());
    settings.settings = cs.portSettings();
    settings.rtsCts = cs.rtsCts();

    const bool opened = m_link->open(settings);
    reportDeviceState();
    if (opened) {
        m_sendLight->setColor(StatusLight::Green);
        return;
    }
    const OpenErrorMessage m = openErrorMessage(QString::number(settings.portNumber), m_link->error(), m_link->device(),
                                                m_link->errorString(), m_globals.LineEnd);
    m_prompts.messageBox(m.text, Prompts::Buttons::OK, Prompts::Icon::Warning, m.title);
    m_globals.AbortFlag = true;
}

void Console::CloseCom()
{
    m_link->close();
    m_sendLight->setColor(StatusLight::Closed);
    m_recvLight->setColor(StatusLight::Closed);
    m_portState = PortState::Closed;
    reportDeviceState();
}

// The device went away under an open port (an adapter pulled out, the far
// end of a pseudo-terminal closed): the port is closed already, and the link
// looks for the device. A write in progress notices and reports it; the next
// write tries to open it again.
void Console::onPortVanished()
{
    m_sendLight->setColor(StatusLight::Closed);
    m_recvLight->setColor(StatusLight::Closed);
    if (m_portState != PortState::Writing)
        m_portState = PortState::Closed;
    UpdateReadBox(QStringLiteral("--<disconnected>--") + m_globals.LineEnd);
    reportDeviceState();
}

// The device is back and open again with the settings it had: what it sends
// shows without the user typing first.
void Console::onPortReconnected()
{
    m_globals.ReceiverClosed = false;
    m_sendLight->setColor(StatusLight::Green);
    UpdateReadBox(QStringLiteral("--<reconnected>--") + m_globals.LineEnd);
    reportDeviceState();
    if (m_link->bytesWaiting() > 0)
        onDataReceived();
}

QString Console::deviceState() const
{
    const int port = captionInt(m_settings.values().portText());
    QString device;
    QString state;
    if (m_link->isOpen()) {
        device = m_link->device();
        state = QStringLiteral("open");
    } else if (m_link->isAwaitingDevice()) {
        device = m_link->device();
        state = QStringLiteral("disconnected");
    } else {
        device = resolveDevice(port);
        state = QStringLiteral("closed");
    }
    if (device.isEmpty())
        return QStringLiteral("COM%1: no device").arg(port);
    return QStringLiteral("COM%1: %2 %3").arg(port).arg(deviceShortName(device), state);
}

void Console::reportDeviceState()
{
    const QString state = deviceState();
    if (state == m_deviceState)
        return;
    m_deviceState = state;
    emit deviceStateChanged(state);
}

bool Console::WriteComPort(const QString &text)
{
    if (!transmitting())
        return true;
    if (!m_link->isOpen())
        OpenComPort();
    if (!m_link->isOpen())
        return true; // the open failed: reported, and AbortFlag is set

    const qint64 takenBefore = m_link->bytesTaken();
    // A buffer size below one (a script may set "0") would never make
    // progress; one character per block still sends everything.
    const qsizetype blockSize = qMax(1, m_link->outBufferSize());
    QStringView rest(text);
    bool failed = false;
    do {
        const QStringView block = rest.left(blockSize);
        rest = rest.mid(block.size());
        if (writeBlock(block) == BlockResult::Failed) {
            failed = true;
            break;
        }
        if (m_globals.AbortFlag)
            break;
        if (!rest.isEmpty())
            DoEventsOnSlice();
    } while (!rest.isEmpty());

    if (failed) {
        // The window shows what went out, then the note where the rest was
        // lost; the caller echoes nothing more.
        const qsizetype sent = qBound<qint64>(0, m_link->bytesTaken() - takenBefore, text.size());
        if (sent > 0)
            UpdateSendBox(text.left(sent));
        UpdateSendBox(m_globals.LineEnd);
        UpdateSendBox(QStringLiteral("[Write Error] "));
    }
    m_portState = PortState::Idle;
    m_sendLight->setColor(m_link->isOpen() ? StatusLight::Green : StatusLight::Closed);
    m_charDelayTicker->setEnabled(false);
    return !failed;
}

Console::BlockResult Console::writeBlock(QStringView block)
{
    if (!m_link->isOpen())
        return BlockResult::Failed;
    m_portState = PortState::Writing;
    m_sendLight->setColor(StatusLight::Red);
    DoEventsOnSlice();
    if (m_globals.AbortFlag)
        return BlockResult::Written;

    m_charDelayTicker->setEnabled(true);
    if (m_link->isOpen()) {
        const int delay = m_settings.values().xmtDelayMs();
        if (delay > 0)
            WaitCharDelay(delay);
        if (m_link->isOpen() && !m_globals.AbortFlag) {
            // A device slower than the program (any chip at 2400 or 9600
            // baud) takes the block bit by bit: wait, letting events run,
            // until it has all of it, however long that takes. Esc ends the
            // wait; what the device has not taken then is dropped.
            m_link->write(block.toLatin1());
            while (m_link->isOpen() && m_link->pendingOutput() > 0 && !m_globals.AbortFlag)
                WaitForEvents();
            if (m_globals.AbortFlag)
                m_link->discardOutput();
        }
    }
    return m_link->isOpen() ? BlockResult::Written : BlockResult::Failed;
}

void Console::WaitCharDelay(int ticks)
{
    // A stop request or a closed port ends the wait at the next tick.
    m_charDelayTicker->wait(ticks, [this] { return m_globals.AbortFlag || !m_link->isOpen(); });
}

void Console::UpdateSendBox(const QString &text)
{
    const QString data = text == m_globals.LineEnd ? text : renderSent(text);
    const bool delayOn = characterDelayOn();
    cutBeforeAppend(SendBox, keptInSendBox(SendBox->text().size(), data.size(), delayOn, m_windowLimit));
    SendBox->appendText(clippedAppend(data, m_windowLimit));
    focusInputBox();
}

// Handled as soon as the serial layer reports it: the bytes waiting are then
// what one read brought.
void Console::onDataReceived()
{
    if (!receiving())
        return;
    if (!m_globals.ReceiverClosed && !m_reading) {
        m_recvLight->setColor(StatusLight::Red);
        ReadComPort();
    } else if (m_globals.ReceiverClosed) {
        // A closed receiver throws away what arrives; the port would
        // otherwise stop reading once its buffer is full.
        m_link->discardInput();
    }
}

void Console::onReceiveOverflow()
{
    if (m_globals.ReceiverClosed) {
        m_link->discardInput();
    } else if (receiving()) {
        m_recvLight->setColor(StatusLight::Red);
        m_globals.ReceiverClosed = true;
        m_link->discardInput();
        UpdateReadBox(QStringLiteral("--<overflow>--") + m_globals.LineEnd + QStringLiteral("--<Receiver closed>--")
                      + m_globals.LineEnd);
        DoEvents();
    }
}

void Console::ReadComPort()
{
    // Bytes are rendered in runs; between runs, window events run on a
    // short time slice rather than after every byte, and closing the
    // receiver meanwhile still drops this pass's text.
    constexpr qsizetype Run = 512;
    QString text;
    QElapsedTimer slice;
    for (;;) {
        if (m_link->bytesWaiting() < 1 || m_globals.ReceiverClosed
            || !receiving() || !m_link->isOpen()) {
            m_reading = false;
            return;
        }
        const QByteArray bytes = m_link->takeAll();
        if (m_downloadRunning)
            m_reply.append(bytes);
        const qint64 arrival = QDateTime::currentMSecsSinceEpoch();
        m_reading = true;
        text.clear();
        slice.start();
        // A run longer than the window renders only the bytes the window
        // can show.
        const qsizetype first = firstShownReceivedByte(bytes.size(), m_windowLimit);
        for (qsizetype at = first; at < bytes.size(); at += Run) {
            appendReceived(text, bytes.constData() + at, qMin(Run, bytes.size() - at));
            if (slice.nsecsElapsed() >= ReadSliceNs) {
                DoEvents();
                slice.restart();
                if (m_globals.ReceiverClosed) {
                    m_reading = false;
                    return;
                }
            }
        }
        m_recvLight->setColor(StatusLight::Green);
        m_history.addBytes(arrival, bytes);
        appendToReadBox(first > 0 ? clippedReceived(text, m_windowLimit) : text);
    }
}

// The console's own notes in the receive window.
void Console::UpdateReadBox(const QString &text)
{
    m_history.addNote(QDateTime::currentMSecsSinceEpoch(), text);
    appendToReadBox(text);
}

void Console::appendToReadBox(const QString &text)
{
    cutBeforeAppend(ReadBox, keptInReadBox(ReadBox->text().size(), text.size(), m_windowLimit));
    ReadBox->appendText(clippedAppend(text, m_windowLimit));
}

void Console::RecvLabel_Click()
{
    if (!receiving())
        return;
    if (m_globals.ReceiverClosed) {
        m_link->discardInput();
        m_recvLight->setColor(StatusLight::Green);
        UpdateReadBox(QStringLiteral("--<Opened Receiver>--") + m_globals.LineEnd);
        m_globals.ReceiverClosed = false;
    } else {
        m_globals.ReceiverClosed = true;
        m_recvLight->setColor(StatusLight::Grey);
        UpdateReadBox(QStringLiteral("--<Closed Receiver>--") + m_globals.LineEnd);
    }
}

void Console::SendLabel_Click()
{
    m_globals.AbortFlag = true;
    InputBox->setFocus();
}
