// SPDX-License-Identifier: GPL-3.0-or-later
// The console's view of the port: the open errors, the transmit path's echo
// and what comes in.

#include "ui/console/console.h"

#include "core/console/consoletext.h"
#include "core/console/portcodes.h"
#include "core/console/statusline.h"
#include "core/program/globals.h"
#include "core/program/prompts.h"
#include "serial/seriallink.h"
#include "session/doevents.h"
#include "ui/console/consolebox.h"
#include "ui/console/statuslight.h"

#include <QElapsedTimer>
#include <QLineEdit>

namespace {

// How long showing received bytes may work before it lets window events
// run: often enough to keep the window responsive, rarely enough that the
// event loop does not cost more than the bytes.
constexpr qint64 ReadSliceNs = 2'000'000;
// Received bytes are rendered in runs of this many, the slice looked at
// between runs.
constexpr qsizetype RenderRun = 512;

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

void Console::setLight(StatusLight *light, PortSession::Light state)
{
    switch (state) {
    case PortSession::Light::Closed:
        light->setColor(StatusLight::Closed);
        break;
    case PortSession::Light::Ready:
        light->setColor(StatusLight::Green);
        break;
    case PortSession::Light::Busy:
        light->setColor(StatusLight::Red);
        break;
    case PortSession::Light::Paused:
        light->setColor(StatusLight::Grey);
        break;
    }
}

void Console::showOpenFailure()
{
    const SerialLink &link = m_session.link();
    const OpenErrorMessage m = openErrorMessage(QString::number(link.settings().portNumber), link.error(),
                                                link.device(), link.errorString(), m_globals.LineEnd);
    m_prompts.messageBox(m.text, Prompts::Buttons::OK, Prompts::Icon::Warning, m.title);
    m_globals.AbortFlag = true;
}

void Console::CloseCom()
{
    m_session.close();
}

bool Console::WriteComPort(const QString &text)
{
    if (m_session.write(text.toLatin1()) == PortSession::WriteResult::Written)
        return true;
    // The window shows what went out, then the note where the rest was
    // lost; the caller echoes nothing more.
    const qsizetype sent = m_session.writtenByLastWrite();
    if (sent > 0)
        UpdateSendBox(text.left(sent));
    UpdateSendBox(m_globals.LineEnd);
    UpdateSendBox(QStringLiteral("[Write Error] "));
    return false;
}

void Console::UpdateSendBox(const QString &text)
{
    const QString data = text == m_globals.LineEnd ? text : renderSent(text);
    const bool delayOn = m_session.characterDelayOn();
    cutBeforeAppend(SendBox, keptInSendBox(SendBox->text().size(), data.size(), delayOn, m_windowLimit));
    SendBox->appendText(clippedAppend(data, m_windowLimit));
    focusInputBox();
}

// Bytes are rendered in runs; between runs, window events run on a short
// time slice rather than after every byte, and closing the receiver
// meanwhile drops this read's text.
void Console::showReceived(const QByteArray &bytes)
{
    QString text;
    QElapsedTimer slice;
    slice.start();
    // A read longer than the window renders only the bytes the window can
    // show.
    const qsizetype first = firstShownReceivedByte(bytes.size(), m_windowLimit);
    for (qsizetype at = first; at < bytes.size(); at += RenderRun) {
        appendReceived(text, bytes.constData() + at, qMin(RenderRun, bytes.size() - at));
        if (slice.nsecsElapsed() >= ReadSliceNs) {
            DoEvents();
            slice.restart();
            if (m_globals.ReceiverClosed)
                return;
        }
    }
    appendToReadBox(first > 0 ? clippedReceived(text, m_windowLimit) : text);
}

void Console::appendToReadBox(const QString &text)
{
    cutBeforeAppend(ReadBox, keptInReadBox(ReadBox->text().size(), text.size(), m_windowLimit));
    ReadBox->appendText(clippedAppend(text, m_windowLimit));
}

void Console::RecvLabel_Click()
{
    m_session.toggleReceiver();
}

void Console::SendLabel_Click()
{
    m_globals.AbortFlag = true;
    InputBox->setFocus();
}
