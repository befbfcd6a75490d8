// vantor-run: runs a script file against a port without any window.
//
//   vantor-run [--port DEVICE] [--board TAG] [--answers FILE] [--answer TEXT]...
//              [--log FILE] [--timeout S] script.scp
//
// Exit status: 0 the script ran to its end; 1 a wait ran out, a step failed,
// an answer was missing or a signal (Ctrl+C) stopped it; 2 bad usage or a
// port that cannot be opened.

#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"
#include "core/script/downloadengine.h"
#include "run/headlessrun.h"
#include "serial/seriallink.h"
#include "serial/trafficlog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quellith"));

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
                                     QStringLiteral("End the run with status 1 after this many seconds."),
                                     QStringLiteral("seconds"));
    parser.addOptions({port, board, answersFile, answer, log, timeout});
    parser.addPositionalArgument(QStringLiteral("script"), QStringLiteral("The script file (.scp)."));
    if (!parser.parse(app.arguments()))
        return fail(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return fail(2, QStringLiteral("name one script file (vantor-run --help)"));

    QFile scriptFile(parser.positionalArguments().first());
    if (!scriptFile.open(QIODevice::ReadOnly))
        return fail(2, QStringLiteral("the script %1 cannot be read: %2").arg(scriptFile.fileName(), scriptFile.errorString()));
    QByteArray script = scriptFile.readAll();
    // As the folder reads a script written with LF line ends.
    if (!script.contains("\r\n"))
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
        if (!ok || limit <= 0)
            return fail(2, QStringLiteral("--timeout takes a number of seconds above 0"));
    }

    QTextStream out(stdout);
    AnswerPrompts prompts(globals, out);
    if (parser.isSet(answersFile)) {
        QFile f(parser.value(answersFile));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return fail(2, QStringLiteral("the answers %1 cannot be read: %2").arg(f.fileName(), f.errorString()));
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() || !f.atEnd())
                prompts.answers.enqueue(line);
        while (!prompts.answers.isEmpty() && prompts.answers.last().isEmpty())
            prompts.answers.removeLast();
    }
    for (const QString &a : parser.values(answer))
        prompts.answers.enqueue(a);

    if (parser.isSet(port))
        qputenv("VANTOR_COM1", parser.value(port).toLocal8Bit());
    SerialLink link;
    TrafficLog traffic;
    if (parser.isSet(log)) {
        QString error;
        if (!traffic.start(parser.value(log), TrafficLog::Mode::Replace, QStringLiteral("vantor-run"), &error))
            return fail(2, error);
        link.setTrafficLog(&traffic);
    }
    HeadlessHost host(globals, link, out);
    if (boardIndex > 0)
        host.selectBoard(boardIndex);
    if (!host.openPort())
        return fail(2, host.openError());

    // Ctrl+C or a pipeline's stop: the run ends as after Esc, the port
    // closes and the log is written out.
    bool stopped = false;
    QSocketNotifier *stopNotifier = nullptr;
    if (::pipe2(signalPipe, O_CLOEXEC) == 0) {
        stopNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(stopNotifier, &QSocketNotifier::activated, &app, [&] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
            stopped = true;
            globals.AbortFlag = true;
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }

    bool overTime = false;
    if (limit > 0)
        QTimer::singleShot(qint64(limit * 1000), &app, [&] {
            overTime = true;
            globals.AbortFlag = true;
        });

    DownloadEngine engine(globals, host, prompts);
    engine.setAskOnTimeout(false);
    engine.run(QString::fromLatin1(script));
    out.flush();
    link.close();
    traffic.stop();
    traffic.waitForStopped();

    if (!host.failure().isEmpty())
        return fail(1, host.failure());
    if (!prompts.failure.isEmpty())
        return fail(1, prompts.failure);
    if (stopped)
        return fail(1, QStringLiteral("stopped by a signal"));
    if (overTime)
        return fail(1, QStringLiteral("the run took longer than %1 seconds").arg(parser.value(timeout)));
    if (engine.endedByTimeout())
        return fail(1, QStringLiteral("a wait ran out: no reply came in time"));
    return 0;
}
