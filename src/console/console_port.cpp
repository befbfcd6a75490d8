// The console's port control, transmit path and receive path.

#include "console/console.h"

#include "app/commain.h"
#include "app/doevents.h"
#include "app/prompts.h"
#include "app/ticktimer.h"
#include "console/consolebox.h"
#include "console/consoletext.h"
#include "console/portcodes.h"
#include "console/seriallink.h"
#include "console/statuslight.h"
#include "console/statusline.h"
#include "settings/comsettings.h"
#include "settings/numbertext.h"
#include "windows/clicklabel.h"

#include <QElapsedTimer>
#include <QLineEdit>

namespace {

// How long a read may work through received bytes before it lets window
// events run: often enough to keep the window responsive, rarely enough that
// the event loop does not cost more than the bytes.
constexpr qint64 ReadSliceNs = 2'000'000;

bool isOff(const QString &caption)
{
    return caption == QLatin1String("OFF");
}

} // namespace

bool Console::isPortOpen() const
{
    return MSComm1->isOpen();
}

void Console::OpenComPort()
{
    if (MSComm1->isOpen()) {
        SendLight->setColor(StatusLight::Green);
        return;
    }
    m_globals.ReceiverClosed = false;

    const ComSettings &cs = m_main->comSettings();
    SerialLink::Settings settings;
    settings.inBufferSize = cs.buffInSize();
    settings.outBufferSize = cs.buffOutSize();
    settings.keepNulls = cs.rcvNull() == 1;
    settings.portNumber = captionInt(cs.portText());
    settings.settings = cs.portSettings();
    settings.rtsCts = cs.rtsCts();

    const int code = MSComm1->open(settings);
    if (code == PortOpened) {
        SendLight->setColor(StatusLight::Green);
        return;
    }
    const OpenErrorMessage m = openErrorMessage(QString::number(settings.portNumber), code, MSComm1->device(),
                                                MSComm1->errorDetail(), m_globals.LineEnd);
    m_main->prompts().messageBox(m.text, Prompts::Buttons::OK, Prompts::Icon::Warning, m.title);
    m_globals.AbortFlag = true;
}

void Console::CloseCom()
{
    MSComm1->close();
    SendLight->setColor(StatusLight::Closed);
    RecvLight->setColor(StatusLight::Closed);
    m_portTag = QStringLiteral("CLOSED");
}

// The device went away under an open port (an adapter pulled out). A write in
// progress notices the closed port and reports it; otherwise the port just
// shows closed. The next write tries to open it again.
void Console::portVanished()
{
    SendLight->setColor(StatusLight::Closed);
    RecvLight->setColor(StatusLight::Closed);
    if (m_portTag != QLatin1String("BUSY"))
        m_portTag = QStringLiteral("CLOSED");
}

void Console::WriteComPort(const QString &text)
{
    const ComSettings &cs = m_main->comSettings();
    if (isOff(cs.buffOut()))
        return;
    if (!MSComm1->isOpen())
        OpenComPort();

    // A buffer size below one (a script may set "0") would never make
    // progress; one character per block still sends everything.
    const qsizetype blockSize = qMax(1, MSComm1->outBufferSize());
    if (blockSize < text.size()) {
        QString remaining = text;
        for (;;) {
            if (remaining.size() > blockSize) {
                const QString block = remaining.left(blockSize);
                remaining = remaining.mid(blockSize);
                if (writeBlock(block) == BlockResult::LeaveWrite)
                    return;
                // A device that went away ends the write (its note is in the
                // transmit window); the rest would only fail again.
                if (m_globals.AbortFlag || !MSComm1->isOpen())
                    break;
                DoEventsOnSlice();
            } else {
                if (!remaining.isEmpty() && writeBlock(remaining) == BlockResult::LeaveWrite)
                    return;
                break;
            }
        }
    } else if (writeBlock(text) == BlockResult::LeaveWrite) {
        return;
    }

    m_portTag.clear();
    SendLight->setColor(StatusLight::Green);
    Timer2->setEnabled(false);
}

Console::BlockResult Console::writeBlock(const QString &block)
{
    if (!MSComm1->isOpen())
        return BlockResult::LeaveWrite;
    m_portTag = QStringLiteral("BUSY");
    SendLight->setColor(StatusLight::Red);
    DoEventsOnSlice();
    if (m_globals.AbortFlag)
        return BlockResult::Written;

    Timer2->setEnabled(true);
    if (MSComm1->isOpen()) {
        const int delay = m_main->comSettings().xmtDelayMs();
        if (delay > 0)
            WaitCharDelay(delay);
        // The block waits for room in the transmit buffer, as a real one
        // would: a device that reads slowly (or a held handshake line) slows
        // the write instead of piling bytes up in memory. Esc ends the wait.
        const QByteArray bytes = block.toLatin1();
        while (MSComm1->isOpen() && MSComm1->pendingOutput() > 0
               && MSComm1->pendingOutput() + bytes.size() > MSComm1->outBufferSize() && !m_globals.AbortFlag)
            WaitForEvents();
        if (MSComm1->isOpen() && !m_globals.AbortFlag)
            MSComm1->write(bytes);
    }
    if (!MSComm1->isOpen()) {
        SendLight->setColor(StatusLight::Red);
        UpdateSendBox(m_globals.LineEnd);
        UpdateSendBox(QStringLiteral("[Write Error] "));
    }
    return BlockResult::Written;
}

void Console::WaitCharDelay(int ticks)
{
    Timer2->wait(ticks);
}

void Console::UpdateSendBox(const QString &text)
{
    const QString data = text == m_globals.LineEnd ? text : renderSent(text);
    const bool delayOn = !isOff(m_main->comSettings().xmtDelay());
    if (needsTrim(SendBox->text().size(), data.size()))
        SendBox->setText(trimmedSendBox(SendBox->text(), data.size(), delayOn));
    SendBox->appendText(clippedAppend(data));
    focusInputBox();
}

void Console::MSComm1_OnComm(int event)
{
    const bool receiving = !isOff(m_main->comSettings().buffIn());
    if (event == comEvReceive) {
        if (!m_globals.ReceiverClosed && receiving && !Reading) {
            RecvLight->setColor(StatusLight::Red);
            ReadComPort();
        } else if (m_globals.ReceiverClosed && receiving) {
            // A closed receiver throws away what arrives; the port would
            // otherwise stop reading once its buffer is full.
            MSComm1->discardInput();
        }
    } else if (event == comEventRxOver) {
        if (m_globals.ReceiverClosed) {
            MSComm1->discardInput();
        } else if (receiving) {
            RecvLight->setColor(StatusLight::Red);
            m_globals.ReceiverClosed = true;
            MSComm1->discardInput();
            UpdateReadBox(QStringLiteral("--<overflow>--") + m_globals.LineEnd + QStringLiteral("--<Receiver closed>--")
                          + m_globals.LineEnd);
            DoEvents();
        }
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
        if (MSComm1->bytesWaiting() < 1 || m_globals.ReceiverClosed
            || isOff(m_main->comSettings().buffIn()) || !MSComm1->isOpen()) {
            Reading = false;
            return;
        }
        const QByteArray bytes = MSComm1->takeAll();
        Reading = true;
        text.clear();
        slice.start();
        for (qsizetype at = 0; at < bytes.size(); at += Run) {
            appendReceived(text, bytes.constData() + at, qMin(Run, bytes.size() - at));
            if (slice.nsecsElapsed() >= ReadSliceNs) {
                DoEvents();
                slice.restart();
                if (m_globals.ReceiverClosed) {
                    Reading = false;
                    return;
                }
            }
        }
        RecvLight->setColor(StatusLight::Green);
        UpdateReadBox(text);
    }
}

void Console::UpdateReadBox(const QString &text)
{
    if (needsTrim(ReadBox->text().size(), text.size()))
        ReadBox->setText(trimmedReadBox(ReadBox->text(), text.size()));
    ReadBox->appendText(clippedAppend(text));
}

void Console::RecvLabel_Click()
{
    if (isOff(m_main->comSettings().buffIn()))
        return;
    if (m_globals.ReceiverClosed) {
        MSComm1->discardInput();
        RecvLight->setColor(StatusLight::Green);
        UpdateReadBox(QStringLiteral("--<Opened Receiver>--") + m_globals.LineEnd);
        m_globals.ReceiverClosed = false;
    } else {
        m_globals.ReceiverClosed = true;
        RecvLight->setColor(StatusLight::Grey);
        UpdateReadBox(QStringLiteral("--<Closed Receiver>--") + m_globals.LineEnd);
    }
}

void Console::SendLabel_Click()
{
    m_globals.AbortFlag = true;
    InputBox->setFocus();
}
