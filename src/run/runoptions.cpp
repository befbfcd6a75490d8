// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/runoptions.h"

#include "core/boards/boardentry.h"
#include "core/settings/comsettingsvalues.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// The longest run --timeout allows: 30 days.
constexpr double MaxTimeoutSeconds = 30.0 * 24 * 3600;
// The longest quiet --linger waits for: an hour.
constexpr double MaxLingerSeconds = 3600;

// Appended to the parser's generated help text when --help is given; its first line end keeps it
// apart from the options list. It only describes the statuses, because parseRunOptions itself
// reports nothing but Run, Help or Error.
const char ExitStatusHelp[] =
    "\nSeveral scripts run in order on the same open port, each after the one\n"
    "before has ended; the first that fails ends the run unless --keep-going.\n"
    "\nExit status, over all scripts:\n"
    "  0  every script ran to its end and the device took every byte sent\n"
    "  1  a wait ran out, a step failed, an answer was missing or did not fit,\n"
    "     the run took longer than --timeout, standard output closed, or\n"
    "     SIGINT (Ctrl+C), SIGTERM or SIGHUP stopped it; the port is closed\n"
    "     and the log and the report written out first\n"
    "  2  a wrong command line, a script or answers file that cannot be read,\n"
    "     a port that cannot be opened, or a report that cannot be written\n"
    "Whenever it is not 0, standard error says why, a line for each failure.\n";

// The list's item that value names, in any case; none when no item does.
std::optional<QString> listItem(const QStringList &items, const QString &value)
{
    // The value is trimmed and compared without regard to case, and the list's own spelling is
    // returned. For example, " 8 " against a list holding "8" yields "8". An empty list, or a
    // value no item matches, gives nullopt, which the caller reports as a usage error.
    for (const QString &item : items)
        if (item.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return item;
    return std::nullopt;
}

// Only on/yes and off/no are accepted, in any case and with surrounding spaces ignored. Anything
// else, including an empty value, gives nullopt, which parseRunOptions turns into an error naming
// the option.
std::optional<bool> onOff(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("on") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("off") || v == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// A number of seconds from min (excluded unless minIncluded) to max.
std::optional<double> seconds(const QString &text, double min, bool minIncluded, double max)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // isfinite is needed because NaN fails every comparison here and would otherwise pass. For
    // example, a --timeout of 0 with min 0 not included is refused. A --linger of 0 with min
    // included is accepted, and 3600.5 against a max of 3600 is refused.
    if (!ok || !std::isfinite(value) || value > max || value < min || (!minIncluded && value == min))
        return std::nullopt;
    return value;
}

} // namespace

// Only the settings that were given are written; the others stay as the row has them. A trailing
// "A" on Baud and a trailing "+" on DataBits are kept. For example, row Baud "9600A" with baud
// "19200" becomes "19200A", and DataBits "8+" with "7" becomes "7+". For cts and dtr, on writes -1
// and off writes 0 into the row's mode fields.
void RunOptions::applyLineSettings(BoardEntry &row) const
{
    // An adaptive-baud board keeps its mark: it takes any rate.
    if (baud)
        row.Baud = *baud + (row.Baud.endsWith(QLatin1Char('A')) ? QStringLiteral("A") : QString());
    if (parity)
        row.Parity = *parity;
    if (dataBits)
        row.DataBits = *dataBits + (row.DataBits.endsWith(QLatin1Char('+')) ? QStringLiteral("+") : QString());
    if (stopBits)
        row.StopCount = *stopBits;
    if (cts)
        row.CtsMode = *cts ? -1 : 0;
    if (dtr)
        row.DtrMode = *dtr ? -1 : 0;
}

// The checks run in a fixed order, and the first failure returns at once. The order is the
// parser's own errors, then --help, then scripts, timeout, linger, the four list options, and last
// the four on/off options. So --help with no script shows help, not an error. The outcome starts
// as Error and becomes Run only after every check passes.
ParsedRunOptions parseRunOptions(const QStringList &arguments)
{
    ParsedRunOptions parsed;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs Vantor scripts against a port without a window."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("The device: a path, rfc2217://host:port or tcp://host:port "
                                                 "(default: the device chosen for COM1)."),
                                  QStringLiteral("device"));
    const QCommandLineOption board(QStringLiteral("board"), QStringLiteral("The board's tag (default: Custom)."),
                                   QStringLiteral("tag"));
    // The rates in the help text come from the same list the value is checked against later, so
    // the help and the validation agree.
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("The baud rate, one of: %1.")
                                      .arg(ComSettingsLists::baudRates().join(QLatin1Char(' '))),
                                  QStringLiteral("rate"));
    const QCommandLineOption parity(QStringLiteral("parity"), QStringLiteral("none, even, odd, mark or space."),
                                    QStringLiteral("parity"));
    const QCommandLineOption dataBits(QStringLiteral("data-bits"), QStringLiteral("7 or 8."), QStringLiteral("bits"));
    const QCommandLineOption stopBits(QStringLiteral("stop-bits"), QStringLiteral("1 or 2."), QStringLiteral("bits"));
    const QCommandLineOption cts(QStringLiteral("cts"), QStringLiteral("RTS/CTS handshake: on or off."),
                                 QStringLiteral("on|off"));
    const QCommandLineOption dtr(QStringLiteral("dtr"), QStringLiteral("The DTR box: on or off."),
                                 QStringLiteral("on|off"));
    const QCommandLineOption dtrLine(QStringLiteral("dtr-line"),
                                     QStringLiteral("The DTR line: on or off, from the port's opening on "
                                                    "(--dtr is the DTR/DSR handshake)."),
                                     QStringLiteral("on|off"));
    const QCommandLineOption rtsLine(QStringLiteral("rts"),
                                     QStringLiteral("The RTS line: on or off, from the port's opening on "
                                                    "(--cts is the RTS/CTS handshake)."),
                                     QStringLiteral("on|off"));
    const QCommandLineOption answersFile(QStringLiteral("answers"),
                                         QStringLiteral("Answers to the scripts' questions, one a line."),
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
    const QCommandLineOption linger(QStringLiteral("linger"),
                                    QStringLiteral("After each script's last line, read on until the port has "
                                                   "been quiet this long (default 0.5; 0 ends at once; at most "
                                                   "3600)."),
                                    QStringLiteral("seconds"));
    const QCommandLineOption junit(QStringLiteral("junit"),
                                   QStringLiteral("Write a JUnit XML report to this file: a test case for each "
                                                  "script."),
                                   QStringLiteral("file"));
    const QCommandLineOption keepGoing(QStringLiteral("keep-going"),
                                       QStringLiteral("Go on with the next script after one failed."));
    // keep-going is the only flag without a value. For answers and answer, every repetition is
    // kept through values().
    parser.addOptions({port, board, baud, parity, dataBits, stopBits, cts, dtr, dtrLine, rtsLine, answersFile, answer, log, timeout,
                       linger, junit, keepGoing});
    parser.addPositionalArgument(QStringLiteral("scripts"), QStringLiteral("The script files (.scp), in order."),
                                 QStringLiteral("script.scp..."));

    // The lambda captures parsed by reference and returns a copy of it. That copy carries whatever
    // fields were filled before the failure, with outcome Error and a single message.
    auto error = [&parsed](const QString &text) {
        parsed.outcome = ParsedRunOptions::Outcome::Error;
        parsed.text = text;
        return parsed;
    };
    // parse() fails on an unknown option or an option missing its value, and errorText() says
    // which.
    if (!parser.parse(arguments))
        return error(parser.errorText());
    // The option is looked up by its name, "help", because the option object from addHelpOption is
    // not kept. It is checked before the scripts so that --help alone is enough.
    if (parser.isSet(QStringLiteral("help"))) {
        parsed.outcome = ParsedRunOptions::Outcome::Help;
        parsed.text = parser.helpText() + QString::fromLatin1(ExitStatusHelp);
        return parsed;
    }
    RunOptions &o = parsed.options;
    o.scripts = parser.positionalArguments();
    if (o.scripts.isEmpty())
        return error(QStringLiteral("name a script file (vantor-run --help)"));
    // value() gives an empty string for an option not given, and the header defines that empty
    // value as the default.
    o.port = parser.value(port);
    o.boardTag = parser.value(board);
    o.answerFiles = parser.values(answersFile);
    o.answers = parser.values(answer);
    o.logPath = parser.value(log);
    o.junitPath = parser.value(junit);
    o.keepGoing = parser.isSet(keepGoing);
    // The text is stored before it is checked, so the error message can quote it as written.
    if (parser.isSet(timeout)) {
        o.timeoutText = parser.value(timeout);
        // Excluding 0 means a timeoutSeconds of 0 can only come from --timeout not being given,
        // and the header reads 0 as no limit.
        const auto s = seconds(o.timeoutText, 0, false, MaxTimeoutSeconds);
        if (!s)
            return error(QStringLiteral("--timeout takes a number of seconds above 0 and at most %1 (30 days), "
                                        "not %2")
                             .arg(qint64(MaxTimeoutSeconds))
                             .arg(o.timeoutText));
        o.timeoutSeconds = *s;
    }
    if (parser.isSet(linger)) {
        // Here 0 is allowed and means the script ends at once. When --linger is absent,
        // lingerSeconds keeps its default of 0.5.
        const auto s = seconds(parser.value(linger), 0, true, MaxLingerSeconds);
        if (!s)
            return error(QStringLiteral("--linger takes a number of seconds from 0 to %1, not %2")
                             .arg(qint64(MaxLingerSeconds))
                             .arg(parser.value(linger)));
        o.lingerSeconds = *s;
    }
    // The line settings, each checked against the list it selects from.
    struct ListOption
    {
        // The members are references into locals of this function: the option objects, the lists,
        // and fields of o. They stay valid only while lists is used inside this function.
        const QCommandLineOption &option;
        const QStringList &items;
        std::optional<QString> &value;
    };
    const ListOption lists[] = {{baud, ComSettingsLists::baudRates(), o.baud},
                                {parity, ComSettingsLists::parities(), o.parity},
                                {dataBits, ComSettingsLists::dataBits(), o.dataBits},
                                {stopBits, ComSettingsLists::stopBits(), o.stopBits}};
    for (const ListOption &l : lists) {
        if (!parser.isSet(l.option))
            continue;
        // The result is stored even when it is nullopt; the check below then reports it.
        // names().constFirst() gives the option name without dashes, and the allowed values are
        // listed in lower case.
        l.value = listItem(l.items, parser.value(l.option));
        if (!l.value)
            return error(QStringLiteral("--%1 takes one of %2, not %3")
                             .arg(l.option.names().constFirst(),
                                  l.items.join(QStringLiteral(", ")).toLower(), parser.value(l.option)));
    }
    // Each pair points at an option and the RunOptions field it fills, handled in the order cts,
    // dtr, dtr-line, rts. The RTS option is named "rts", so its message says --rts.
    for (const auto &[option, value] : {std::pair{&cts, &o.cts}, std::pair{&dtr, &o.dtr},
                                        std::pair{&dtrLine, &o.dtrLine}, std::pair{&rtsLine, &o.rtsLine}}) {
        if (!parser.isSet(*option))
            continue;
        *value = onOff(parser.value(*option));
        if (!*value)
            return error(QStringLiteral("--%1 takes on or off, not %2")
                             .arg(option->names().constFirst(), parser.value(*option)));
    }
    // Reached only when no check returned early.
    parsed.outcome = ParsedRunOptions::Outcome::Run;
    return parsed;
}
