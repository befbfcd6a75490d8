// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct BoardEntry;

// What a run's command line asks for, checked: a value out of range is a
// usage error before anything is opened.
struct RunOptions
{
    QStringList scripts;        // in the order given
    QString port;               // empty: the device chosen for COM1
    QString boardTag;           // empty: Custom
    QStringList answerFiles;
    QStringList answers;        // after those of the files
    QString logPath;
    double timeoutSeconds = 0;  // 0: no limit
    double lingerSeconds = 0.5;
    QString junitPath;
    bool keepGoing = false;
    QString timeoutText;        // --timeout as written, for the message

    // The line settings given (as the lists of the Com frame write them);
    // unset: as the board has them.
    std::optional<QString> baud;
    std::optional<QString> parity;
    std::optional<QString> dataBits;
    std::optional<QString> stopBits;
    std::optional<bool> cts;
    std::optional<bool> dtr;
    // The output lines, set once the port is open and kept as it reopens;
    // unset: as the port opens (on).
    std::optional<bool> dtrLine;
    std::optional<bool> rtsLine;

    // The board row with the line settings given written over it, as a
    // script's setup lines write them into the Custom board.
    void applyLineSettings(BoardEntry &row) const;
};

struct ParsedRunOptions
{
    enum class Outcome { Run, Help, Error };
    Outcome outcome = Outcome::Error;
    RunOptions options;
    QString text; // the help text, or why the command line is wrong
};

ParsedRunOptions parseRunOptions(const QStringList &arguments);
