// SPDX-License-Identifier: GPL-3.0-or-later
// vantor-run: runs script files against a port without any window.
//
//   vantor-run [--port DEVICE] [--board TAG] [--baud N] [--parity P] [--data-bits N]
//              [--stop-bits N] [--cts on|off] [--dtr on|off] [--dtr-line on|off]
//              [--rts on|off] [--answers FILE]
//              [--answer TEXT]... [--log FILE] [--timeout S] [--linger S]
//              [--junit FILE] [--keep-going] script.scp...
//
// Exit status over all scripts: 0 every script ran to its end and the
// device took every byte sent; 1 a wait ran out, a step failed, an answer
// was missing, the run took longer than --timeout, standard output closed
// or a signal (SIGINT, SIGTERM, SIGHUP) stopped it; 2 bad usage, a script
// or answers file that cannot be read, a port that cannot be opened, or a
// report that cannot be written.

#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"
#include "core/script/downloadengine.h"
#include "run/headlessrun.h"
#include "run/junitreport.h"
#include "run/runoptions.h"
#include "run/runoutput.h"
#include "serial/boundedfile.h"
#include "serial/devices.h"
#include "serial/seriallink.h"
#include "serial/trafficlog.h"
#include "session/portsession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// An answers file is a few lines; this is only against a runaway file.
constexpr qint64 MaxAnswersSize = 1024 * 1024;

int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

int fail(int status, const QString &reason)
{
    std::fprintf(stderr, "vantor-run: %s\n", qPrintable(reason));
    return status;
}

// Why a file could not be read, for a line on standard error.
QString readFailure(const BoundedFile &file, qint64 maxBytes)
{
    switch (file.error()) {
    case BoundedFile::Error::None:
        break;
    case BoundedFile::Error::System:
        return file.errorString();
    case BoundedFile::Error::Folder:
        return QStringLiteral("it is a folder, not a file");
    case BoundedFile::Error::NotRegular:
        return QStringLiteral("it is not a regular file");
    case BoundedFile::Error::TooLarge:
        return maxBytes >= 1024 * 1024 ? QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024))
                                       : QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    }
    return QString();
}

// A script as the download engine takes it; false with the reason when it
// cannot be read.
bool readScript(const QString &path, QByteArray &script, QString &reason)
{
    BoundedFile file;
    if (!file.read(path, BoundedFile::MaxScriptSize)) {
        reason = QStringLiteral("the script %1 cannot be read: %2")
                     .arg(path, readFailure(file, BoundedFile::MaxScriptSize));
        return false;
    }
    script = file.takeData();
    // As the window reads a script written with LF line ends: only a file
    // with no CR at all is converted.
    if (script.contains('\n') && !script.contains('\r'))
        script.replace('\n', "\r\n");
    return true;
}

// The report of a run, when one was asked for: opened before anything runs
// (a report that cannot be written ends the run before it starts), written
// whole at the end, and only then put in the place of an older one.
class ReportFile
{
public:
    ReportFile(const QString &path, const QString &device)
        : m_file(path)
        , m_report(QStringLiteral("vantor-run"), device)
    {
    }

    bool open() { return m_file.open(QIODevice::WriteOnly); }
    QString errorString() const
    {
        return QStringLiteral("the report %1 cannot be written: %2").arg(m_file.fileName(), m_file.errorString());
    }
    JUnitReport &report() { return m_report; }
    // False when it could not be written; the older report is then kept.
    bool commit() { return m_report.write(m_file) && m_file.commit(); }

private:
    QSaveFile m_file;
    JUnitReport m_report;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quellith"));

    // A pipeline's reader that goes away is seen as a failed write and
    // ends the run cleanly, rather than killing it with the port still open.
    std::signal(SIGPIPE, SIG_IGN);
    // A traffic log grown past the file size limit fails its write (EFBIG)
    // and stops with a warning, rather than ending the run.
    std::signal(SIGXFSZ, SIG_IGN);

    const ParsedRunOptions parsed = parseRunOptions(app.arguments());
    if (parsed.outcome == ParsedRunOptions::Outcome::Help) {
        std::fputs(qPrintable(parsed.text), stdout);
        return 0;
    }
    if (parsed.outcome == ParsedRunOptions::Outcome::Error)
        return fail(2, parsed.text);
    const RunOptions &options = parsed.options;

    // The run's device: the one named, else what the program has for COM1.
    const QString device = options.port.isEmpty() ? resolveDevice(1) : options.port;
    // From here on every way the run ends is in the report.
    std::unique_ptr<ReportFile> report;
    if (!options.junitPath.isEmpty()) {
        report = std::make_unique<ReportFile>(options.junitPath, device.isEmpty() ? QStringLiteral("COM1") : device);
        if (!report->open())
            return fail(2, report->errorString());
    }
    using Case = JUnitReport::Case;
    // Ends a run that did not get under way: the report says why for every
    // script.
    auto endBeforeRunning = [&](int status, const QString &reason) {
        if (report) {
            for (const QString &script : options.scripts)
                report->report().add({script, 0, Case::Result::Failed, reason, {}});
            if (!report->commit())
                fail(2, report->errorString());
        }
        return fail(status, reason);
    };

    Globals globals;
    globals.Catalogue = buildBoardCatalogue();
    int boardIndex = 0;
    if (!options.boardTag.isEmpty()) {
        boardIndex = -1;
        for (int i = 0; i <= globals.LastBoardIndex; ++i)
            if (!globals.Catalogue[i].isSeparator() && globals.Catalogue[i].Tag == options.boardTag)
                boardIndex = i;
        if (boardIndex < 0)
            return endBeforeRunning(2, QStringLiteral("no board has the tag %1").arg(options.boardTag));
    }

    RunOutput output(STDOUT_FILENO);
    QTextStream out(&output);
    AnswerPrompts prompts(globals, out);
    for (const QString &path : options.answerFiles) {
        BoundedFile f;
        if (!f.read(path, MaxAnswersSize))
            return endBeforeRunning(2, QStringLiteral("the answers %1 cannot be read: %2")
                                           .arg(path, readFailure(f, MaxAnswersSize)));
        QString text = QString::fromUtf8(f.data());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // One answer a line, an empty line an empty answer; the empty
        // lines at the end are only the file's end.
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString &line : std::as_const(lines))
            prompts.answers.enqueue(line);
    }
    for (const QString &a : options.answers)
        prompts.answers.enqueue(a);

    // Every script must be there before the first runs: a bench learns of
    // a missing file at once, not after an hour of the others.
    QStringList unreadable(options.scripts.size()); // why, for each script that cannot be read
    for (qsizetype i = 0; i < options.scripts.size(); ++i) {
        QByteArray script;
        readScript(options.scripts[i], script, unreadable[i]);
    }
    if (std::any_of(unreadable.cbegin(), unreadable.cend(), [](const QString &why) { return !why.isEmpty(); })) {
        for (qsizetype i = 0; i < options.scripts.size() && report; ++i)
            report->report().add({options.scripts[i], 0,
                                  unreadable[i].isEmpty() ? Case::Result::Skipped : Case::Result::Failed,
                                  unreadable[i].isEmpty() ? QStringLiteral("not run: a script cannot be read")
                                                          : unreadable[i],
                                  {}});
        if (report && !report->commit())
            fail(2, report->errorString());
        for (const QString &reason : std::as_const(unreadable))
            if (!reason.isEmpty())
                fail(2, reason);
        return 2;
    }

    // SIGINT (Ctrl+C), SIGTERM and SIGHUP: the run ends as after Esc, the
    // port closes (giving the device back its settings) and the log and the
    // report are written out. A second signal of the same kind ends the
    // program at once.
    bool stopped = false;
    if (::pipe2(signalPipe, O_CLOEXEC) == 0) {
        auto *stopNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(stopNotifier, &QSocketNotifier::activated, &app, [&] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
            stopped = true;
            globals.AbortFlag = true;
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaction(signal, &action, nullptr);
    }

    // A pipeline's reader that went away while nothing is printed (a long
    // wait): the run need not wait for its next line to notice.
    bool outputClosed = false;
    QTimer outputWatch;
    outputWatch.setInterval(250);
    QObject::connect(&outputWatch, &QTimer::timeout, &app, [&] {
        pollfd p{STDOUT_FILENO, 0, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) {
            outputClosed = true;
            globals.AbortFlag = true;
        }
    });
    outputWatch.start();

    HeadlessHost host(globals, device, prompts, out);
    TrafficLog &traffic = host.session().trafficLog();
    // A log that stops by itself (a full disk) is a warning: the script
    // fails and the run goes on as after any failure.
    QObject::connect(&traffic, &TrafficLog::failed, &app, [&](const QString &reason) {
        prompts.messageBox(reason, Prompts::Buttons::OK, Prompts::Icon::Warning, QStringLiteral("Traffic Log"));
    });
    if (!options.logPath.isEmpty()
        && !traffic.start(options.logPath, TrafficLog::Mode::Replace, QStringLiteral("vantor-run")))
        return endBeforeRunning(2, traffic.errorString());
    host.setLogFromCommandLine(!options.logPath.isEmpty());
    // The line settings of the command line go over the board's; on the
    // Custom board they are written into it, as a script's setup lines
    // write them, so that a script's reset keeps them.
    BoardEntry row = globals.Catalogue[boardIndex];
    options.applyLineSettings(row);
    if (boardIndex == 0)
        globals.Catalogue[0] = row;
    host.startWithBoard(row);
    if (!host.openPort())
        return endBeforeRunning(2, host.errorString());
    if (options.dtrLine)
        host.setControlLine(OutputLine::Dtr, *options.dtrLine);
    if (options.rtsLine)
        host.setControlLine(OutputLine::Rts, *options.rtsLine);

    // The time limit counts in steps a timer can hold (a day at most).
    bool overTime = false;
    QTimer overTimer;
    overTimer.setSingleShot(true);
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (options.timeoutSeconds > 0) {
        deadline.setRemainingTime(qint64(std::ceil(options.timeoutSeconds * 1000)));
        const auto arm = [&] { overTimer.start(int(qBound(qint64(0), deadline.remainingTime(), qint64(86'400'000)))); };
        QObject::connect(&overTimer, &QTimer::timeout, &app, [&, arm] {
            if (!deadline.hasExpired()) {
                arm();
                return;
            }
            overTime = true;
            globals.AbortFlag = true;
        });
        arm();
    }

    const qint64 lingerMs = qint64(std::llround(options.lingerSeconds * 1000));
    // Why each script that failed did, in order, for standard error.
    QStringList failures;
    int status = 0;
    bool runEnded = false; // a stop, or a failure without --keep-going
    for (const QString &path : options.scripts) {
        if (runEnded) {
            if (report)
                report->report().add({path, 0, Case::Result::Skipped,
                                      stopped || outputClosed || overTime
                                          ? QStringLiteral("not run: the run was stopped")
                                          : QStringLiteral("not run: an earlier script failed"),
                                      {}});
            continue;
        }
        output.startTranscript();
        QElapsedTimer clock;
        clock.start();
        QString reason;
        QByteArray script;
        if (!readScript(path, script, reason)) {
            status = 2;
        } else {
            DownloadEngine engine(globals, host, prompts);
            engine.setAskOnTimeout(false);
            engine.run(QString::fromLatin1(script));
            // Success only once the device has taken every byte, and the
            // answer to the last line has had its time to come in; after a
            // stop, what still waits is dropped.
            if (!globals.AbortFlag)
                host.drain();
            if (!globals.AbortFlag)
                host.linger(lingerMs);
            if (globals.AbortFlag)
                host.dropOutput();
            flushRunOutput(out, globals);
            outputClosed = outputClosed || out.status() != QTextStream::Ok;
            if (!host.errorString().isEmpty())
                reason = host.errorString();
            else if (!prompts.errorString().isEmpty())
                reason = prompts.errorString();
            else if (stopped)
                reason = QStringLiteral("stopped by a signal");
            else if (outputClosed)
                reason = QStringLiteral("standard output closed: the run stopped");
            else if (overTime)
                reason = QStringLiteral("the run took longer than %1 seconds").arg(options.timeoutText);
            else if (engine.endedByTimeout())
                reason = engine.timeoutReason();
            else if (globals.AbortFlag)
                reason = QStringLiteral("stopped before the device took everything sent");
            if (!reason.isEmpty())
                status = qMax(status, 1);
        }
        if (report)
            report->report().add({path, double(clock.nsecsElapsed()) / 1e9,
                                  reason.isEmpty() ? Case::Result::Passed : Case::Result::Failed, reason,
                                  output.transcript()});
        if (reason.isEmpty())
            continue;
        failures.append(options.scripts.size() > 1 ? path + QStringLiteral(": ") + reason : reason);
        runEnded = stopped || outputClosed || overTime || !options.keepGoing;
        // The next script starts afresh; the port opens again if it must.
        host.clearError();
        prompts.clearError();
        if (!runEnded)
            globals.AbortFlag = false;
    }
    out.flush();
    host.session().close();
    host.letConnectionsClose();
    traffic.stop();
    traffic.waitForStopped();

    if (report && !report->commit()) {
        failures.append(report->errorString());
        status = 2;
    }
    for (const QString &failure : std::as_const(failures))
        fail(status, failure);
    return status;
}
