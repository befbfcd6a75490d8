#pragma once

#include <QObject>
#include <QString>

class Console;
class Prompts;
class TrafficLog;

// Starts and stops the console's traffic log for the user and for scripts,
// and tells the user when it stops by itself.
//
// The user picks any file (the save dialog asks before replacing one). A
// script names a file only, no folder: "--<SETUP><LOG>run1" logs to
// run1.log in the log folder (the user's documents folder), adding to a log
// of that name rather than replacing it, so that a script can never
// overwrite a file elsewhere; "--<SETUP><LOG>OFF" stops the log.
class TrafficLogger : public QObject
{
    Q_OBJECT
public:
    TrafficLogger(TrafficLog &log, Console &console, Prompts &prompts, QObject *parent = nullptr);

    bool isRunning() const;
    // "Log: run1.log" while a log runs, else empty.
    QString stateText() const;

    // The View menu's command: asks for a file and starts, or stops.
    void toggleFromMenu();
    // A script's "<LOG>" setup field.
    void setFromScript(const QString &value);
    void stop();

    // The folder of the logs scripts name, and of the save dialog's start.
    static QString logFolder();
    // The file a script's name stands for; empty when the name is not a
    // plain file name (a folder in it, "." or "..", nothing).
    static QString scriptLogPath(const QString &name);
    // "vantor-2026-12-13-184001.log": the name the save dialog proposes.
    static QString proposedFileName();

signals:
    void stateChanged(const QString &text);

private:
    bool start(const QString &path, bool append);
    void onFailed(const QString &reason);
    QString about() const;

    TrafficLog &m_log;
    Console &m_console;
    Prompts &m_prompts;
};
