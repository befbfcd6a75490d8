// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/console/controlline.h"

#include <QString>

#include <array>

class Prompts;
class ScriptHost;
struct Globals;

// Runs a script against the serial port: reads it line by line, sends text
// lines and expanded "--<ASCII>"/"--<INPUT>" lines through the host, and
// carries out the control lines (pauses, questions, input, jumps, loops,
// settings, board choice, line delay, end, and the waits for replies).
//
// The engine works on its own copy of the text (WorkText). Loop counts are
// rewritten in place inside that copy, never changing its length, so every
// position stays valid for the whole run; the script box is never touched.
//
// Everything runs on the caller's thread; window events run between lines,
// inside waits and sends, and per character while codes are expanded. The
// stop request (AbortFlag) ends the run at the next check.
class DownloadEngine
{
public:
    // Loop lines the engine keeps track of in one run; a loop line beyond
    // this is still counted but not registered, so its count is not put back
    // when it runs out.
    static constexpr int LoopTableSize = 100;

    DownloadEngine(Globals &globals, ScriptHost &host, Prompts &prompts);

    // Runs text to its end, to "--<END>", to a Cancel, or until the stop
    // request; returns then. Setting and clearing the busy marker and the
    // delay timer is the caller's.
    void run(const QString &text);

    // The working copy as it stands (for tests of the loop counts).
    const QString &workText() const { return m_work; }

    // Whether a wait that runs out (with no --<ONTIMEOUT> marker) asks the
    // user to go on; without a question the run ends there. On by default.
    void setAskOnTimeout(bool ask) { m_askOnTimeout = ask; }
    // The last run ended at a wait that ran out.
    bool endedByTimeout() const { return m_endedByTimeout; }
    // Which wait that was, for a report: its line (counted from 1) and what
    // it waited for, e.g. 'line 12: no reply containing "P=" within 5 s'.
    QString timeoutReason() const { return m_timeoutReason; }

private:
    struct LoopRow
    {
        qsizetype key = -1;      // index of the loop line's first character; -1: free row
        qsizetype countPos = -1; // index of the count tag, -1 when not found
        QString saved;           // the count tag as it stood when first counted
    };

    void processLine(const QString &line, qsizetype lineStart);
    void sendScriptLine(const QString &line);
    void jumpTo(const QString &label);
    void loop(const QString &argument, qsizetype lineStart);
    void applySetupField(const QString &line, const QString &argument);
    bool waitLikeASentLine();
    void setControlLine(const QString &line, OutputLine which, const QString &value);
    void sendBreak(const QString &line, const QString &value);
    void waitForReply(const QString &line, const QString &argument, qsizetype lineStart);
    // Says that a line cannot be read and how to write it; ends the run.
    void malformed(const QString &line, const QString &form, const QString &example);
    void selectBoardByTag(QString name);
    bool stopping() const;

    Globals &m_g;
    ScriptHost &m_host;
    Prompts &m_prompts;

    QString m_work;
    qsizetype m_next = 0; // index of the next character to read
    double m_lineDelay = 0;
    bool m_end = false;   // the script asked to end (Cancel, "--<END>", an empty count)
    bool m_askOnTimeout = true;
    bool m_endedByTimeout = false;
    QString m_timeoutReason;
    QString m_timeoutLabel; // "--<ONTIMEOUT>": where a wait that runs out goes, with brackets; empty: ask
    std::array<LoopRow, LoopTableSize> m_loops;
};
