#include "ui/script/consolescripthost.h"

#include "core/program/globals.h"
#include "ui/console/console.h"
#include "ui/main/doevents.h"
#include "ui/main/ticktimer.h"
#include "ui/settings/comsettings.h"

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
    if (!m_scriptTicker)
        return;
    m_scriptTicker->waitUnlessAborted(n, m_globals.AbortFlag);
}

bool ConsoleScriptHost::waitBusy() const
{
    return m_scriptTicker && m_scriptTicker->Waiting;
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
    m_settings.setAutoCR(on);
}

void ConsoleScriptHost::setCharacterDelay(const QString &caption)
{
    m_settings.setXmtDelay(caption);
}

void ConsoleScriptHost::setReceiveBuffer(const QString &caption)
{
    m_settings.setBuffIn(caption);
}

void ConsoleScriptHost::setTransmitBuffer(const QString &caption)
{
    m_settings.setBuffOut(caption);
}

void ConsoleScriptHost::setReceiveNulls(bool on)
{
    m_settings.setRcvNull(on ? 1 : 0);
}

void ConsoleScriptHost::closeCom()
{
    m_console.CloseCom();
}

void ConsoleScriptHost::updateComInfo()
{
    emit statusLineOutdated();
}
