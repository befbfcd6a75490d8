// SPDX-License-Identifier: GPL-3.0-or-later
// vantor-sim: one Quellith evaluation board with its chip, on a
// pseudo-terminal, for trying and testing a terminal program without the
// hardware. Standard output carries only the slave device's path (first
// line); everything the board shows goes to standard error.

#include "ptyport.h"
#include "signalwatcher.h"
#include "simboard.h"
#include "slavelink.h"

#include "core/boards/boardcatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// These are the exit statuses described in the help text.
enum ExitCode { ExitClean = 0, ExitSetupFailed = 1, ExitUsage = 2 };

// Each line is flushed at once, so a program reading standard output through a pipe gets the slave
// path without waiting for a buffer to fill.
void printLine(FILE *stream, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

QString usage(const BoardCatalogue &catalogue)
{
    QString text = QStringLiteral(
        "Usage: vantor-sim [--board TAG] [--address NN] [--link PATH] [--log FILE]\n"
        "                  [--baud N | --fast]\n"
        "\n"
        "Acts as one Quellith evaluation board with its chip on a pseudo-terminal.\n"
        "The first line on standard output is the slave device to open with a terminal\n"
        "program (for example /dev/pts/7); what the board shows (displays, LEDs, what it\n"
        "ignored) goes to standard error. Runs until SIGINT or SIGTERM; a terminal may\n"
        "close and reopen the device any number of times meanwhile.\n"
        "\n"
        "Options:\n"
        "  --board TAG   the board and chip to act as (default Custom):\n");
    // Entries with an empty Tag are skipped, here and in the tag lookup. A field width of -8
    // left-aligns the tag in eight columns. A Baud value ending in 'A' marks an adaptive board.
    for (const BoardEntry &e : catalogue) {
        if (e.Tag.isEmpty())
            continue;
        text += QStringLiteral("                  %1 %2%3\n")
                    .arg(e.Tag, -8)
                    .arg(e.Tag == QLatin1String("Custom") ? QStringLiteral("a device that shows what it receives, never answers")
                                                          : e.Caption)
                    .arg(e.Baud.endsWith(QLatin1Char('A')) ? QStringLiteral(" (adaptive baud)") : QString());
    }
    text += QStringLiteral(
        "  --address NN  the VQ140 network chip's two-digit address (default 00)\n"
        "  --link PATH   also make PATH a symbolic link to the slave device; an existing\n"
        "                symbolic link is replaced, anything else refused; removed at exit\n"
        "  --log FILE    append every byte received, unchanged, to FILE\n"
        "  --baud N      read at N baud (10 bits a byte), whatever rate the terminal set;\n"
        "                by default the board reads at the rate the terminal set, as a\n"
        "                real board does, so a terminal that writes faster must wait\n"
        "  --fast        read as fast as the terminal writes\n"
        "  -h, --help    show this text\n"
        "\n"
        "Boards with the VQ140 (tags ending in 140) accept lines \"W<address>...\" for\n"
        "their own address silently and echo every other line. Adaptive-baud boards read\n"
        "nothing until they get two carriage returns in a row. Stepper chips answer\n"
        "\"? P\" with \"P=00000030\"; behind a VQ140 only after \"O 81h\", as \"R00 P=00000030\".\n"
        "Every answer ends with a carriage return alone. \"Custom\" never answers.\n"
        "\n"
        "Exit status: 0 after SIGINT or SIGTERM, 1 when the pseudo-terminal, the link\n"
        "or the log cannot be set up, 2 for a bad command line.\n");
    return text;
}

// A bad command line prints the message and a hint, then gives ExitUsage (2).
int usageError(const QString &message)
{
    printLine(stderr, QStringLiteral("vantor-sim: ") + message);
    printLine(stderr, QStringLiteral("Try 'vantor-sim --help'."));
    return ExitUsage;
}

int setupError(const QString &message)
{
    printLine(stderr, QStringLiteral("vantor-sim: ") + message);
    return ExitSetupFailed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantor-sim"));

    const BoardCatalogue catalogue = buildBoardCatalogue();

    QCommandLineParser parser;
    // The defaults "Custom" and "00" are what value() returns when the option is absent, so the
    // later checks always have a value to test.
    const QCommandLineOption boardOption(QStringLiteral("board"), QString(), QStringLiteral("TAG"), QStringLiteral("Custom"));
    const QCommandLineOption addressOption(QStringLiteral("address"), QString(), QStringLiteral("NN"), QStringLiteral("00"));
    const QCommandLineOption linkOption(QStringLiteral("link"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption logOption(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QString(), QStringLiteral("N"));
    const QCommandLineOption fastOption(QStringLiteral("fast"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({boardOption, addressOption, linkOption, logOption, baudOption, fastOption, helpOption});
    // parse() only reports errors and does not exit, so a bad option still ends with ExitUsage
    // through usageError.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // Help goes to standard output and ends with status 0 before the other options are checked.
    if (parser.isSet(helpOption)) {
        std::fputs(usage(catalogue).toUtf8().constData(), stdout);
        return ExitClean;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));

    const QString tag = parser.value(boardOption);
    const BoardEntry *entry = nullptr;
    QStringList knownTags;
    // entry points into catalogue, which lives until main returns. If a tag appears twice, the
    // last match wins.
    for (const BoardEntry &e : catalogue) {
        if (e.Tag.isEmpty())
            continue;
        knownTags << e.Tag;
        if (e.Tag == tag)
            entry = &e;
    }
    if (!entry)
        return usageError(QStringLiteral("unknown board tag '%1'; known tags: %2").arg(tag, knownTags.join(QStringLiteral(", "))));

    const QByteArray address = parser.value(addressOption).toLatin1();
    // Exactly two ASCII digits are required: "7" and "0a" are refused. The cast to unsigned char
    // keeps isdigit defined for bytes above 127.
    if (address.size() != 2 || !std::isdigit(static_cast<unsigned char>(address[0]))
        || !std::isdigit(static_cast<unsigned char>(address[1])))
        return usageError(QStringLiteral("the address must be two digits, such as 00, not '%1'").arg(parser.value(addressOption)));

    // LineRate with baud 0 is the default: the port follows whatever rate the terminal sets.
    PtyPort::Pace pace = PtyPort::Pace::LineRate;
    int baud = 0;
    if (parser.isSet(baudOption) && parser.isSet(fastOption))
        return usageError(QStringLiteral("--baud and --fast cannot be used together"));
    if (parser.isSet(baudOption)) {
        bool ok = false;
        baud = parser.value(baudOption).toInt(&ok);
        // Accepts 10 to 4,000,000 baud. At 10 bits a byte, 10 baud reads one byte a second.
        if (!ok || baud < 10 || baud > 4'000'000)
            return usageError(QStringLiteral("the baud rate must be a whole number from 10 to 4000000, not '%1'")
                                  .arg(parser.value(baudOption)));
        pace = PtyPort::Pace::Fixed;
    } else if (parser.isSet(fastOption)) {
        pace = PtyPort::Pace::Unpaced;
    }

    // Standard error may be a pipe whose reader has gone; losing the
    // console notes must not end the board.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor may its log (--log) grown past the file size limit: the write
    // fails instead.
    std::signal(SIGXFSZ, SIG_IGN);

    SignalWatcher watcher;
    if (!watcher.install())
        return setupError(QStringLiteral("cannot install the signal handlers"));
    // quit makes app.exec() return 0, so SIGINT and SIGTERM end with ExitClean. The objects in
    // main are then destroyed as it returns.
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &app, &QCoreApplication::quit);

    PtyPort port;
    // The pace is set before open(), so reading starts at the chosen rate.
    port.setPace(pace, baud);
    QString error;
    if (!port.open(&error))
        return setupError(error);

    // A null log means no logging. It is also set to null when a write fails later.
    std::unique_ptr<QFile> log;
    if (parser.isSet(logOption)) {
        log = std::make_unique<QFile>(parser.value(logOption));
        if (!log->open(QIODevice::WriteOnly | QIODevice::Append))
            return setupError(QStringLiteral("cannot open the log %1: %2").arg(log->fileName(), log->errorString()));
    }

    std::optional<SlaveLink> link;
    if (parser.isSet(linkOption)) {
        // The link is made after the port is open, because it needs the slave path.
        link.emplace(parser.value(linkOption), port.slavePath());
        if (!link->create(&error)) {
            link.reset();
            return setupError(error);
        }
    }

    const auto note = [](const QString &line) { printLine(stderr, line); };
    // The board writes its answers straight to the port. port is declared before board, so it is
    // destroyed after the board and stays valid for the board's whole life.
    SimBoard board(*entry, address, [&port](const QByteArray &bytes) { port.write(bytes); }, note);

    QObject::connect(&port, &PtyPort::note, [&](const QString &text) { note(QStringLiteral("[port] ") + text); });
    QObject::connect(&port, &PtyPort::received, [&](const QByteArray &bytes) {
        // Logged before the board acts, so the log holds every byte that
        // arrived even if acting on it went wrong.
        if (log && (log->write(bytes) != bytes.size() || !log->flush())) {
            // The failure is reported once. Resetting log makes later bursts skip logging, while
            // the board still gets every byte.
            note(QStringLiteral("[log] cannot write %1: %2; logging stopped").arg(log->fileName(), log->errorString()));
            log.reset();
        }
        board.receive(bytes);
    });

    // The path is printed only after the port, log and link are all set up, so a reader that sees
    // it can open the device at once.
    printLine(stdout, port.slavePath());
    note(QStringLiteral("[vantor-sim] ") + board.description());
    note(QStringLiteral("[vantor-sim] serving %1").arg(port.slavePath())
         + (link ? QStringLiteral(" (linked as %1)").arg(parser.value(linkOption)) : QString()));
    note(QStringLiteral("[vantor-sim] reads ")
         + (pace == PtyPort::Pace::Unpaced ? QStringLiteral("as fast as the terminal writes")
            : pace == PtyPort::Pace::Fixed ? QStringLiteral("at %1 baud").arg(baud)
                                           : QStringLiteral("at the baud rate the terminal sets")));

    // Runs the event loop until the signal watcher calls quit.
    return app.exec();
}
