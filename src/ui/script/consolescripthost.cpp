// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/script/consolescripthost.h"

#include "core/program/globals.h"
#include "ui/console/console.h"
#include "session/doevents.h"
#include "session/ticktimer.h"
#include "ui/settings/comsettings.h"
#include "serial/replywait.h"


ConsoleScriptHost::ConsoleScriptHost(Console &console, ComSettings &settings, Globals &globals,
                                     TickTimer *scriptTicker, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_settings(settings)
    , m_globals(globals)
    , m_scriptTicker(scriptTicker)
{
}

void ConsoleScriptHost::sendLine(const QString &line)
{
    m_console.sendScriptLine(line);
}

void ConsoleScriptHost::waitTicks(double n)
{
    // With no script timer (none given, or the timer has been destroyed, which the QPointer turns
    // into null) the wait returns at once; otherwise it lasts n ticks unless AbortFlag is set.
    if (!m_scriptTicker)
        return;
    m_scriptTicker->waitUnlessAborted(n, m_globals.AbortFlag);
}

bool ConsoleScriptHost::waitBusy() const
{
    // False with no timer, so a script never seems to wait on a timer that is gone.
    return m_scriptTicker && m_scriptTicker->isWaiting();
}

void ConsoleScriptHost::doEvents()
{
    DoEventsOnSlice();
}

void ConsoleScriptHost::selectBoard(int index)
{
    emit boardRequested(index);
}

void ConsoleScriptHost::selectAddress(const QString &text)
{
    emit addressRequested(text);
}

void ConsoleScriptHost::setAutoCR(bool on)
{
    // The whole set is read, one field is changed and the set is written back; setValues touches
    // only controls whose value differs, so this changes the auto-CR action alone.
    ComSettingsValues v = m_settings.values();
    v.autoCR = on;
    m_settings.setValues(v);
}

void ConsoleScriptHost::setCharacterDelay(const QString &caption)
{
    ComSettingsValues v = m_settings.values();
    v.xmtDelay = caption;
    m_settings.setValues(v);
}

void ConsoleScriptHost::setReceiveBuffer(const QString &caption)
{
    ComSettingsValues v = m_settings.values();
    v.buffIn = caption;
    m_settings.setValues(v);
}

void ConsoleScriptHost::setTransmitBuffer(const QString &caption)
{
    ComSettingsValues v = m_settings.values();
    v.buffOut = caption;
    m_settings.setValues(v);
}

void ConsoleScriptHost::setReceiveNulls(bool on)
{
    ComSettingsValues v = m_settings.values();
    // The field holds a check-box value (0 clear, 1 ticked, 2 greyed), so the bool maps to 1 or 0
    // and a greyed state is never set from here.
    v.rcvNull = on ? 1 : 0;
    m_settings.setValues(v);
}

void ConsoleScriptHost::closeCom()
{
    m_console.CloseCom();
    // Signalled only after CloseCom has returned, so whoever handles it sees the port already
    // closed.
    emit portClosed();
}

void ConsoleScriptHost::updateComInfo()
{
    emit statusLineOutdated();
}

void ConsoleScriptHost::setTrafficLog(const QString &value)
{
    emit trafficLogRequested(value);
}

QString ConsoleScriptHost::reply() const
{
    // The reply's bytes become characters one for one, using Latin-1; no byte is dropped or
    // merged.
    return QString::fromLatin1(m_console.session().reply().bytes());
}

ScriptHost::WaitResult ConsoleScriptHost::waitForReply(const QString &text, qint64 timeoutMs)
{
    // A script may wait before it sends anything (for a board's greeting):
    // the port opens as for a write.
    if (!openPort())
        return WaitResult::Stopped; // the open failed and said why
    // The wait reads the session's reply buffer and stops on AbortFlag or when the port-open check
    // turns false. Between checks it lets window events run, then gives its result for text and
    // timeoutMs.
    return ReplyWait{m_console.session().reply(), m_globals.AbortFlag, [this] { return m_console.isPortOpen(); },
                     [] { WaitForEvents(); }}(text, timeoutMs);
}

bool ConsoleScriptHost::openPort()
{
    if (!m_console.isPortOpen())
        m_console.WriteComPort(QString());
    // A stop that came during the open counts as failure even when the port did open.
    return !m_globals.AbortFlag && m_console.isPortOpen();
}

void ConsoleScriptHost::setControlLine(OutputLine line, bool on)
{
    // The control line is changed only once the port is open; with no port, nothing happens.
    if (openPort())
        m_console.session().setOutputLine(line, on, false);
}

void ConsoleScriptHost::sendBreak(int ms)
{
    if (openPort())
        m_console.session().sendBreak(ms);
}
