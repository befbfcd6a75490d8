// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class Prompts;
class ScriptHost;
class TickTimer;
struct Globals;

// Runs script downloads, one at a time. It owns the busy marker: true from
// the start of a download to its end. Window events run inside a download,
// so a second request can arrive while one runs; it is refused.
class DownloadController : public QObject
{
    Q_OBJECT
public:
    // scriptTicker is the 100 ms timer that counts the script's delays; it
    // runs only while a download does.
    DownloadController(Globals &globals, Prompts &prompts, ScriptHost &host, TickTimer *scriptTicker,
                       QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    // Sets the marker without running anything (a download run elsewhere,
    // or a test that plays one).
    void setBusy(bool busy);

    // Runs text to its end, to "--<END>", to a Cancel or to the stop
    // request. False, and nothing done, while a download runs.
    bool run(const QString &text);

signals:
    void busyChanged(bool busy);

private:
    Globals &m_globals;
    Prompts &m_prompts;
    ScriptHost &m_host;
    QPointer<TickTimer> m_scriptTicker;
    bool m_busy = false;
};
