// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks that run the real program share: figures from /proc,
// helper programs, and the program started on the X display.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

class QTemporaryDir;

double median(std::vector<double> values);

// A pseudo-terminal in raw mode; the benchmark keeps its own descriptor of
// the terminal side to see how much input waits unread there. path is empty
// when none could be made.
struct RawTerminal
{
    int master = -1;
    int slave = -1;
    QString path;
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal &) = delete;
    RawTerminal &operator=(const RawTerminal &) = delete;
    // Bytes written to the terminal that the program has not read; -1 when unknown.
    int unread() const;
};

// User plus system CPU seconds of a process so far; -1 when unknown.
double processCpu(qint64 pid);
// A field of /proc/PID/status in MiB (VmRSS, VmHWM); -1 when unknown.
double processMemoryMiB(qint64 pid, const char *field);
// The X server of $DISPLAY (an Xvfb started by xvfb-run); 0 when not found.
qint64 xServerPid();

// Whether a program the benchmark named needs is installed; says so on
// stderr when it is not. xdotool answers the program's questions.
bool haveTool(const char *benchmark, const char *tool);
inline bool haveXdotool(const char *benchmark)
{
    return haveTool(benchmark, "xdotool");
}
// "met" or "MISSED", beside a target.
inline const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}
// Runs a helper program to its end; true when it exited with status 0.
bool runTool(const QString &program, const QStringList &arguments);
// Writes bytes to a new file in dir; its path, or empty on failure.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// Starts the real program on the X display (xcb) with COM1 on device and a
// script named on the command line, with a runtime folder, a configuration
// (holding settings, lines of the program's own configuration file) and a
// documents folder ("docs") of its own inside dir, then answers its
// question about the loaded script with Yes, which runs the script.
void startVantorWithScript(QProcess &vantor, const QString &program, const QTemporaryDir &dir, const QString &device,
                           const QString &script, const QByteArray &settings = QByteArray());
