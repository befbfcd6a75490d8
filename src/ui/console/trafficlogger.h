// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class PortSession;
class Prompts;
class TrafficLog;

// Starts and stops the port session's traffic log for the user and for scripts,
// and tells the user when it stops by itself.
//
// The user picks any file (the save dialog asks before replacing one). A
// script names a file only, no folder: "--<SETUP><LOG>run1" logs to
// run1.log in the folder of Vantor's own logs (TrafficLog::scriptLogFolder),
// adding to a Vantor log of that name rather than replacing it, so that a
// script can never write to a file elsewhere; "--<SETUP><LOG>OFF" stops
// the log.
class TrafficLogger : public QObject
{
    Q_OBJECT
public:
    // session must outlive the logger.
    TrafficLogger(PortSession &session, Prompts &prompts, QObject *parent = nullptr);

    bool isRunning() const;
    // "Log: run1.log" while a log runs, else empty.
    QString stateText() const;

    // The View menu's command: asks for a file and starts, or stops.
    void toggleFromMenu();
    // A script's "<LOG>" setup field.
    void setFromScript(const QString &value);
    void stop();

    // Where the save dialog starts: the user's documents folder.
    static QString logFolder();
    // "vantor-2026-12-13-184001.log": the name the save dialog proposes.
    static QString proposedFileName();

signals:
    void stateChanged(const QString &text);

private:
    void started(bool ok);
    void onFailed(const QString &reason, bool fileKept);
    QString about() const;

    PortSession &m_session;
    TrafficLog &m_log;
    Prompts &m_prompts;
};
