// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/script/downloadcontroller.h"

#include "core/program/globals.h"
#include "core/script/downloadengine.h"
#include "session/ticktimer.h"

DownloadController::DownloadController(Globals &globals, Prompts &prompts, ScriptHost &host,
                                       TickTimer *scriptTicker, QObject *parent)
    : QObject(parent)
    , m_globals(globals)
    , m_prompts(prompts)
    , m_host(host)
    , m_scriptTicker(scriptTicker)
{
}

void DownloadController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

bool DownloadController::run(const QString &text)
{
    // One download at a time: the File menu disables its items while one
    // runs, but a shortcut key pressed before the menu was opened again
    // would otherwise start a second one inside the first.
    if (m_busy)
        return false;

    setBusy(true);
    m_globals.AbortFlag = false;
    if (m_scriptTicker)
        m_scriptTicker->setEnabled(true);

    DownloadEngine engine(m_globals, m_host, m_prompts);
    engine.run(text);

    // The timer may be gone if the program was closed meanwhile.
    if (m_scriptTicker)
        m_scriptTicker->setEnabled(false);
    m_globals.AbortFlag = false;
    setBusy(false);
    return true;
}
