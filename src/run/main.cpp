// vantor-run: runs a script file against a port without any window.
//
//   vantor-run [--port DEVICE] [--board TAG] [--answers FILE] [--answer TEXT]...
//              [--log FILE] [--timeout S] script.scp
//
// Exit status: 0 the script ran to its end and the device took every byte
// sent; 1 a wait ran out, a step failed, an answer was missing, the run
// took longer than --timeout, standard output closed or a signal (SIGINT,
// SIGTERM, SIGHUP) stopped it; 2 bad usage, a script or answers file that
// cannot be read, or a port that cannot be opened.

#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"
#include "core/script/downloadengine.h"
#include "run/headlessrun.h"
#include "serial/boundedfile.h"
#include "serial/devices.h"
#include "serial/seriallink.h"
#include "serial/trafficlog.h"
#include "session/portsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The longest run --timeout allows: 30 days.
constexpr double MaxTimeoutSeconds = 30.0 * 24 * 3600;
// An answers file is a few lines; this is only against a runaway file.
constexpr qint64 MaxAnswersSize = 1024 * 1024;

const char ExitStatusHelp[] =
    "\nExit status:\n"
    "  0  the script ran to its end and the device took every byte sent\n"
    "  1  a wait ran out, a step failed, an answer was missing or did not fit,\n"
    "     the run took longer than --timeout, standard output closed, or\n"
    "     SIGINT (Ctrl+C), SIGTERM or SIGHUP stopped it; the port is closed\n"
    "     and the log written out first\n"
    "  2  a wrong command line, a script or answers file that cannot be read,\n"
    "     or a port that cannot be opened\n"
    "Whenever it is not 0, one line on standard error says why.\n";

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

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a Vantor script against a port without a window."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("The device: a path, rfc2217://host:port or tcp://host:port "
                                                 "(default: the device chosen for COM1)."),
                                  QStringLiteral("device"));
    const QCommandLineOption board(QStringLiteral("board"), QStringLiteral("The board's tag (default: Custom)."),
                                   QStringLiteral("tag"));
    const QCommandLineOption answersFile(QStringLiteral("answers"),
                                         QStringLiteral("Answers to the script's questions, one a line."),
                                         QStringLiteral("file"));
    const QCommandLineOption answer(QStringLiteral("answer"),
                                    QStringLiteral("An answer, after those of the file; may be repeated."),
                                    QStringLiteral("text"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Write a traffic log to this file."),
                                 QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("End the run with status 1 after this many seconds "
                                                    "(above 0, at most 30 days)."),
                                     QStringLiteral("seconds"));
    parser.addOptions({port, board, answersFile, answer, log, timeout});
    parser.addPositionalArgument(QStringLiteral("script"), QStringLiteral("The script file (.scp)."));
    if (!parser.parse(app.arguments()))
        return fail(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::fputs(ExitStatusHelp, stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return fail(2, QStringLiteral("name one script file (vantor-run --help)"));

    const QString scriptPath = parser.positionalArguments().first();
    BoundedFile scriptFile;
    if (!scriptFile.read(scriptPath, BoundedFile::MaxScriptSize))
        return fail(2, QStringLiteral("the script %1 cannot be read: %2")
                           .arg(scriptPath, readFailure(scriptFile, BoundedFile::MaxScriptSize)));
    QByteArray script = scriptFile.takeData();
    // As the window reads a script written with LF line ends: only a file
    // with no CR at all is converted.
    if (script.contains('\n') && !script.contains('\r'))
        script.replace('\n', "\r\n");

    Globals globals;
    globals.Catalogue = buildBoardCatalogue();
    int boardIndex = 0;
    if (parser.isSet(board)) {
        boardIndex = -1;
        for (int i = 0; i <= globals.LastBoardIndex; ++i)
            if (!globals.Catalogue[i].isSeparator() && globals.Catalogue[i].Tag == parser.value(board))
                boardIndex = i;
        if (boardIndex < 0)
            return fail(2, QStringLiteral("no board has the tag %1").arg(parser.value(board)));
    }
    double limit = 0;
    if (parser.isSet(timeout)) {
        bool ok = false;
        limit = parser.value(timeout).toDouble(&ok);
        if (!ok || !std::isfinite(limit) || limit <= 0 || limit > MaxTimeoutSeconds)
            return fail(2, QStringLiteral("--timeout takes a number of seconds above 0 and at most %1 (30 days), "
                                          "not %2")
                               .arg(qint64(MaxTimeoutSeconds))
                               .arg(parser.value(timeout)));
    }

    QTextStream out(stdout);
    AnswerPrompts prompts(globals, out);
    if (parser.isSet(answersFile)) {
        const QString path = parser.value(answersFile);
        BoundedFile f;
        if (!f.read(path, MaxAnswersSize))
            return fail(2, QStringLiteral("the answers %1 cannot be read: %2").arg(path, readFailure(f, MaxAnswersSize)));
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
    for (const QString &a : parser.values(answer))
        prompts.answers.enqueue(a);

    // SIGINT (Ctrl+C), SIGTERM and SIGHUP: the run ends as after Esc, the
    // port closes (giving the device back its settings) and the log is
    // written out. A second signal of the same kind ends the program at once.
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

    // The run's device: the one named, else what the program has for COM1.
    HeadlessHost host(globals, parser.isSet(port) ? parser.value(port) : resolveDevice(1), prompts, out);
    TrafficLog &traffic = host.session().trafficLog();
    // A log that stops by itself (a full disk) is a warning: the run goes
    // on and ends with status 1.
    QObject::connect(&traffic, &TrafficLog::failed, &app, [&](const QString &reason) {
        prompts.messageBox(reason, Prompts::Buttons::OK, Prompts::Icon::Warning, QStringLiteral("Traffic Log"));
    });
    if (parser.isSet(log) && !traffic.start(parser.value(log), TrafficLog::Mode::Replace, QStringLiteral("vantor-run")))
        return fail(2, traffic.errorString());
    host.setLogFromCommandLine(parser.isSet(log));
    if (boardIndex > 0)
        host.startWithBoard(boardIndex);
    if (!host.openPort())
        return fail(2, host.errorString());

    // The time limit counts in steps a timer can hold (a day at most).
    bool overTime = false;
    QTimer overTimer;
    overTimer.setSingleShot(true);
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (limit > 0) {
        deadline.setRemainingTime(qint64(std::ceil(limit * 1000)));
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

    DownloadEngine engine(globals, host, prompts);
    engine.setAskOnTimeout(false);
    engine.run(QString::fromLatin1(script));
    // Success only once the device has taken every byte: the port closes
    // after that, or, after a stop, drops what still waits.
    if (!globals.AbortFlag)
        host.drain();
    if (globals.AbortFlag)
        host.dropOutput();
    out.flush();
    host.session().close();
    traffic.stop();
    traffic.waitForStopped();
    outputClosed = outputClosed || out.status() != QTextStream::Ok;

    if (!host.errorString().isEmpty())
        return fail(1, host.errorString());
    if (!prompts.errorString().isEmpty())
        return fail(1, prompts.errorString());
    if (stopped)
        return fail(1, QStringLiteral("stopped by a signal"));
    if (outputClosed)
        return fail(1, QStringLiteral("standard output closed: the run stopped"));
    if (overTime)
        return fail(1, QStringLiteral("the run took longer than %1 seconds").arg(parser.value(timeout)));
    if (engine.endedByTimeout())
        return fail(1, QStringLiteral("a wait ran out: no reply came in time"));
    if (globals.AbortFlag)
        return fail(1, QStringLiteral("stopped before the device took everything sent"));
    return 0;
}
