// SPDX-License-Identifier: GPL-3.0-or-later
// vantor-run as a test bench or a build pipeline runs it: the real program,
// a script file, a pseudo-terminal with a chip that answers (or the
// simulator), and its exit status, standard output and standard error.

#include "common/pacedchip.h"
#include "common/pty.h"
#include "common/replyingdevice.h"
#include "common/runprocess.h"
#include "common/telnetpeer.h"
#include "core/log/trafficformat.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Run = RunResult;

Run vantorRun(const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    return runProgram(QStringLiteral(VANTOR_RUN_EXE), arguments, environment);
}

QByteArray sentInLog(const QString &path)
{
    return loggedBytes(path, TrafficDirection::Sent);
}

// The line settings a pseudo-terminal holds, read through its slave.
struct LineState
{
    bool ok = false;
    speed_t speed = 0;
    tcflag_t lflag = 0;
};

LineState lineState(const QString &slave)
{
    LineState s;
    const int fd = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0 && tcgetattr(fd, &t) == 0) {
        s.ok = true;
        s.speed = cfgetospeed(&t);
        s.lflag = t.c_lflag & (ICANON | ECHO);
    }
    if (fd >= 0)
        ::close(fd);
    return s;
}

// Settings no port of the run uses (1200 baud, a cooked line), so that a
// port closed without giving them back shows.
bool setCookedSlowLine(const QString &slave)
{
    const int fd = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0 && cfsetspeed(&t, B1200) == 0
        && (t.c_lflag |= ICANON | ECHO, tcsetattr(fd, TCSANOW, &t) == 0);
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Everything left in the pseudo-terminal for the chip's side.
QByteArray readRest(int masterFd)
{
    QByteArray rest;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
        if (n <= 0)
            return rest;
        rest.append(buffer, n);
    }
}

// A home of the test's own: a script's log lands in its documents folder.
QProcessEnvironment homeIn(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
}

} // namespace

class TestVantorRun : public QObject
{
    Q_OBJECT
private slots:
    void exitStatus_data();
    void exitStatus();
    void stepperAgainstTheSimulator();
    void deviceGoneDuringAWait();
    void interruptStopsCleanly();
    void helpListsExitStatuses();
    void slowDeviceTakesEverything();
    void stopsEndEveryWait_data();
    void stopsEndEveryWait();
    void closedOutputEndsTheRun_data();
    void closedOutputEndsTheRun();
    void timeoutValues_data();
    void timeoutValues();
    void timeoutEndsTheRun_data();
    void timeoutEndsTheRun();
    void unreadableFiles_data();
    void unreadableFiles();
    void characterDelaySpacesCharacters();
    void answersFileLines_data();
    void answersFileLines();
    void scriptSettings_data();
    void scriptSettings();
    void lastReplyIsKept_data();
    void lastReplyIsKept();
    void heldPortIsNamed_data();
    void heldPortIsNamed();
    void lineSettingsFromTheCommandLine_data();
    void lineSettingsFromTheCommandLine();
    void controlLinesFromTheCommandLine_data();
    void controlLinesFromTheCommandLine();
};

void TestVantorRun::exitStatus_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("device"); // the chip's rules (ReplyingDevice)
    QTest::addColumn<QStringList>("extra");  // more arguments
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");        // in standard output
    QTest::addColumn<QString>("err");        // in standard error

    QTest::newRow("reply in time, reused") << QByteArray("? P\n--<WAIT><P=><3>\n--<SENDREPLY>W01<REPLY>\n")
                                           << QByteArray("? P\\r|50|P=00000030\\r") << QStringList() << 0
                                           << "> W01P=00000030" << "";
    QTest::newRow("CR LF split between reads: one line break")
        << QByteArray("? S\n--<WAIT><done><3>\n") << QByteArray("? S\\r|20|A\\r|100|\\nB\\r\\n|20|done\\r\\n")
        << QStringList() << 0 << "A\nB\ndone\n" << "";
    // As the receive window shows them: DEL as itself, other control codes
    // as <n>.
    QTest::newRow("received bytes as the window shows them")
        << QByteArray("? S\n--<WAIT><done><3>\n") << QByteArray("? S\\r|20|A\\x7fB\\x01\\x9f\\r\\n|20|done\\r\\n")
        << QStringList() << 0 << QStringLiteral("A\x7f" "B<1><159>\ndone\n") << "";
    QTest::newRow("wait runs out: its line and what it waited for")
        << QByteArray("? P\n--<WAIT><P=><0.3>\nAFTER\n") << QByteArray() << QStringList() << 1 << "> ? P"
        << "vantor-run: line 2: no reply containing \"P=\" within 0.3 s\n";
    QTest::newRow("a wait for any reply, lines counted past a jump")
        << QByteArray("--<JUMP><W>\nSKIPPED\n\n--<MARKER><W>\n--<WAIT><><0.2>\n") << QByteArray() << QStringList() << 1
        << "" << "vantor-run: line 5: no reply within 0.2 s\n";
    QTest::newRow("on time-out, a marker") << QByteArray("--<ONTIMEOUT><L>\n? P\n--<WAIT><P=><0.2>\n--<END>\n--<MARKER><L>\nLATE\n")
                                           << QByteArray() << QStringList() << 0 << "> LATE" << "";
    QTest::newRow("answers from the flags") << QByteArray("--<BRANCH><Y><N> Go?\n--<MARKER><Y>\nYES\n--<END>\n--<MARKER><N>\nNO\n")
                                            << QByteArray() << QStringList{QStringLiteral("--answer"), QStringLiteral("No")}
                                            << 0 << "> NO" << "";
    QTest::newRow("missing answer") << QByteArray("--<PROMPT>Ready?\nA\n") << QByteArray() << QStringList() << 1
                                    << "? Script Pause: Ready?" << "no answer left";
    QTest::newRow("answer that does not fit") << QByteArray("--<PROMPT>Ready?\nA\n") << QByteArray()
                                              << QStringList{QStringLiteral("--answer"), QStringLiteral("Maybe")} << 1
                                              << "" << "does not fit";
    QTest::newRow("malformed time") << QByteArray("--<WAIT><P=><soon>\n") << QByteArray() << QStringList() << 1 << ""
                                    << "not understood";
    QTest::newRow("bad port") << QByteArray("A\n") << QByteArray()
                              << QStringList{QStringLiteral("--port"), QStringLiteral("/nonexistent/tty")} << 2 << ""
                              << "cannot be opened";
    QTest::newRow("an address of another scheme")
        << QByteArray("A\n") << QByteArray()
        << QStringList{QStringLiteral("--port"), QStringLiteral("telnet://127.0.0.1:23")} << 2 << "" << "cannot be opened: Not a valid address: write rfc2217://host:port or tcp://host:port.";
    QTest::newRow("no such board") << QByteArray("A\n") << QByteArray()
                                   << QStringList{QStringLiteral("--board"), QStringLiteral("999")} << 2 << ""
                                   << "no board has the tag 999";
    QTest::newRow("a rate the port does not offer")
        << QByteArray("A\n") << QByteArray() << QStringList{QStringLiteral("--baud"), QStringLiteral("12345")} << 2
        << "" << "--baud takes one of 300, 600,";
    QTest::newRow("a parity that is none of the five")
        << QByteArray("A\n") << QByteArray() << QStringList{QStringLiteral("--parity"), QStringLiteral("n")} << 2 << ""
        << "--parity takes one of mark, even, odd, space, none, not n";
    QTest::newRow("a handshake neither on nor off")
        << QByteArray("A\n") << QByteArray() << QStringList{QStringLiteral("--cts"), QStringLiteral("maybe")} << 2 << ""
        << "--cts takes on or off, not maybe";
    QTest::newRow("a DTR line neither on nor off")
        << QByteArray("A\n") << QByteArray() << QStringList{QStringLiteral("--dtr-line"), QStringLiteral("maybe")} << 2
        << "" << "--dtr-line takes on or off, not maybe";
    QTest::newRow("a negative linger") << QByteArray("A\n") << QByteArray()
                                       << QStringList{QStringLiteral("--linger"), QStringLiteral("-1")} << 2 << ""
                                       << "--linger takes a number of seconds from 0 to 3600, not -1";
    QTest::newRow("a report that cannot be written")
        << QByteArray("A\n") << QByteArray()
        << QStringList{QStringLiteral("--junit"), QStringLiteral("/nonexistent/report.xml")} << 2 << ""
        << "the report /nonexistent/report.xml cannot be written";
}

void TestVantorRun::exitStatus()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, device);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    Pty pty;
    std::unique_ptr<ReplyingDevice> chip;
    if (!device.isEmpty())
        chip = std::make_unique<ReplyingDevice>(pty.masterFd(), device);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script);
    QStringList arguments{QStringLiteral("--port"), pty.slavePath()};
    arguments += extra; // a later --port wins
    arguments += file;
    const Run r = vantorRun(arguments);
    QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1\n%2%3").arg(r.status).arg(r.out, r.err)));
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    if (status == 0)
        QVERIFY(r.err.isEmpty());
    else
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1); // one line, the reason
}

// The stepper simulator moves and answers "?  P"; the script waits for
// "P=" and shows the reply.
void TestVantorRun::stepperAgainstTheSimulator()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com1"));
    QProcess sim;
    sim.start(QStringLiteral(VANTOR_SIM_EXE), {QStringLiteral("--board"), QStringLiteral("870"), QStringLiteral("--link"), link});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(QFile::exists(link));
    const QString file = writeFile(dir, QStringLiteral("step.scp"),
                                   "\n\nP  30\n?  P\n--<WAIT><P=><3>\n--<IFREPLY><P=00000030><There>\n--<END>\n"
                                   "--<MARKER><There>\n--<SHOWREPLY>In place: <REPLY>\n");
    const Run r = vantorRun({QStringLiteral("--port"), link, QStringLiteral("--answer"), QStringLiteral("OK"), file});
    sim.terminate();
    sim.waitForFinished();
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QCOMPARE(r.out, QStringLiteral("> \n> \n> P  30\n> ?  P\nP=00000030\n"
                                   "? Script Pause: In place: P=00000030 [OK/Cancel]\n  OK\n"));
}

// The device goes while the script waits: status 1, the reason in one line,
// and what came before it is in the output.
void TestVantorRun::deviceGoneDuringAWait()
{
    Pty pty;
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "? P\n--<WAIT><P=00000030><10>\nNEXT\n");
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), file});
    QVERIFY(p.waitForStarted());
    QCOMPARE(pty.read(4), QByteArray("? P\r"));
    QVERIFY(pty.write("P=000"));
    QByteArray out;
    QTRY_VERIFY((out += p.readAllStandardOutput()).contains("P=000"));
    pty.closeMaster();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("vantor-run: The port closed while the script waited")), qPrintable(err));
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
}

// Ctrl+C (SIGINT) during a wait: status 1, and the traffic log holds what
// was sent, written out as the run ends.
void TestVantorRun::interruptStopsCleanly()
{
    Pty pty;
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "? P\n--<WAIT><P=><30>\n");
    const QString log = dir.filePath(QStringLiteral("run.log"));
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--log"), log, file});
    QVERIFY(p.waitForStarted());
    QCOMPARE(pty.read(4), QByteArray("? P\r"));
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("vantor-run: stopped by a signal\n"));
    QCOMPARE(sentInLog(log), QByteArray("? P\r"));
}

void TestVantorRun::helpListsExitStatuses()
{
    const Run r = vantorRun({QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    for (const char *line : {"Exit status, over all scripts:", "  0  every script ran to its end", "  1  a wait ran out",
                             "  2  a wrong command line", "--linger <seconds>", "--junit <file>", "--keep-going"})
        QVERIFY2(r.out.contains(QLatin1String(line)), qPrintable(r.out));
}

// A device far slower than the program (a long script to a slow line):
// status 0 comes only once the device has taken every byte, and nothing is
// dropped when the port closes. (A pseudo-terminal cannot tell its slave
// what its master has not read; what it holds is read after the run.)
void TestVantorRun::slowDeviceTakesEverything()
{
    Pty pty;
    QTemporaryDir dir;
    QByteArray script;
    QByteArray expected;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray line = QByteArray::number(i).rightJustified(6, '0') + QByteArray(33, 'x');
        script += line + '\n';
        expected += line + '\r';
    }
    const QString file = writeFile(dir, QStringLiteral("long.scp"), script);
    PacedChip chip(pty.masterFd(), 16000); // 80 kB: about 5 s
    const Run r = vantorRun({QStringLiteral("--port"), pty.slavePath(), file});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    chip.stop();
    const QByteArray got = chip.received() + readRest(pty.masterFd());
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
}

void TestVantorRun::stopsEndEveryWait_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("rate");    // the device's bytes a second
    QTest::addColumn<int>("started"); // bytes the device has when the signal comes
    QTest::addColumn<int>("whole");   // bytes the device would have at the script's end

    const QByteArray delay = "FIRST\n--<DELAY>600\nSECOND\n"; // a minute before SECOND
    // 200 kB at 20 kB/s: ten seconds, far more than the system holds.
    const QByteArray slowSend = QByteArray(200000, 'x') + '\n';
    const QByteArray charDelay = "--<SETUP><DELAY>25\n" + QByteArray(2000, 'y') + '\n'; // 50 s
    const struct
    {
        int number;
        const char *name;
    } stops[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto &s : stops) {
        QTest::addRow("%s during a delay line", s.name) << s.number << delay << 1000000 << 6 << 13;
        QTest::addRow("%s during a slow send", s.name) << s.number << slowSend << 20000 << 40000 << 200001;
        QTest::addRow("%s during the character delay", s.name) << s.number << charDelay << 1000000 << 40 << 2001;
    }
}

// Each stop ends the wait it comes in promptly: status 1, one line on
// standard error, the rest of the script not sent, and the port closed
// with the line settings it had before.
void TestVantorRun::stopsEndEveryWait()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, script);
    QFETCH(int, rate);
    QFETCH(int, started);
    QFETCH(int, whole);
    Pty pty;
    QVERIFY(setCookedSlowLine(pty.slavePath()));
    const LineState before = lineState(pty.slavePath());
    QVERIFY(before.ok);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script);
    PacedChip chip(pty.masterFd(), rate);
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), file});
    QVERIFY(p.waitForStarted());
    QVERIFY(chip.waitFor(started, 10000));
    ::kill(pid_t(p.processId()), signal);
    QVERIFY2(p.waitForFinished(5000), "did not stop within 5 s");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("vantor-run: stopped by a signal\n"));
    chip.stop();
    QVERIFY(chip.receivedCount() + readRest(pty.masterFd()).size() < whole);
    const LineState after = lineState(pty.slavePath());
    QVERIFY(after.ok);
    QCOMPARE(after.speed, before.speed);
    QCOMPARE(after.lflag, before.lflag);
}

void TestVantorRun::closedOutputEndsTheRun_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("during a wait") << QByteArray("FIRST\n--<WAIT><never><30>\n");
    QByteArray lines = "FIRST\n--<DELAY>2\n";
    for (int i = 0; i < 100; ++i)
        lines += "LINE " + QByteArray::number(i) + '\n';
    QTest::newRow("while lines go out") << lines; // 20 s of lines
}

// The reader of the run's output goes away (a pipeline's "| head -1"): the
// run ends as after Ctrl+C, with status 1.
void TestVantorRun::closedOutputEndsTheRun()
{
    QFETCH(QByteArray, script);
    Pty pty;
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script);
    PacedChip chip(pty.masterFd(), 1000000);
    // The run's standard output is a pipe of the test's own, whose reader
    // it closes.
    int output[2];
    QCOMPARE(::pipe2(output, O_CLOEXEC), 0);
    QProcess p;
    p.setChildProcessModifier([output] { ::dup2(output[1], STDOUT_FILENO); });
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), file});
    ::close(output[1]);
    QVERIFY(p.waitForStarted());
    QVERIFY(chip.waitFor(6, 10000));
    ::close(output[0]);
    QVERIFY2(p.waitForFinished(5000), "did not stop within 5 s");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("standard output closed")), qPrintable(err));
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
}

void TestVantorRun::timeoutValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    const QString refused = QStringLiteral("--timeout takes a number of seconds above 0");
    for (const char *value : {"nan", "inf", "1e300", "-1", "0", "3000000", "soon"})
        QTest::newRow(value) << QString::fromLatin1(value) << 2 << refused;
    QTest::newRow("0.5 ends a delay line") << QStringLiteral("0.5") << 1 << QStringLiteral("took longer than 0.5 seconds");
}

void TestVantorRun::timeoutValues()
{
    QFETCH(QString, value);
    QFETCH(int, status);
    QFETCH(QString, err);
    Pty pty;
    ReplyingDevice chip(pty.masterFd(), QByteArray());
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "A\n--<DELAY>600\nB\n");
    const Run r = vantorRun({QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--timeout"), value, file});
    QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1\n%2").arg(r.status).arg(r.err)));
    QVERIFY2(r.err.startsWith(QStringLiteral("vantor-run: ")) && r.err.contains(err), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    if (status == 2)
        QVERIFY(chip.received().isEmpty());
}

void TestVantorRun::timeoutEndsTheRun_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("sent"); // what the device received before the cut, exactly
    QTest::newRow("a long delay") << QByteArray("A\n--<DELAY>600\nB\n") << QByteArray("A\r");
    QTest::newRow("a wait no reply ends") << QByteArray("A\n--<WAIT><NEVER><3600>\nB\n") << QByteArray("A\r");
}

// A run cut by --timeout is a failure: status 1 and one line on standard
// error, soon after the time is up, and nothing more goes out.
void TestVantorRun::timeoutEndsTheRun()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, sent);
    Pty pty;
    ReplyingDevice chip(pty.masterFd(), QByteArray());
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script);
    QElapsedTimer clock;
    clock.start();
    const Run r = vantorRun(
        {QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--timeout"), QStringLiteral("1"), file});
    const qint64 took = clock.elapsed();
    QVERIFY2(r.status == 1, qPrintable(QStringLiteral("status %1\n%2").arg(r.status).arg(r.err)));
    QCOMPARE(r.err, QStringLiteral("vantor-run: the run took longer than 1 seconds\n"));
    // One second of run, and a wide margin for a loaded machine.
    QVERIFY2(took < 15000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QTRY_COMPARE(chip.received(), sent);
}

void TestVantorRun::unreadableFiles_data()
{
    QTest::addColumn<QString>("script"); // "FIFO": a named pipe with no writer
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("err");
    QTest::newRow("/dev/zero as the script") << QStringLiteral("/dev/zero") << QString()
                                             << QStringLiteral("the script /dev/zero cannot be read: it is not a regular file");
    QTest::newRow("/dev/zero as the answers") << QString() << QStringLiteral("/dev/zero")
                                              << QStringLiteral("the answers /dev/zero cannot be read: it is not a regular file");
    QTest::newRow("a FIFO as the script") << QStringLiteral("FIFO") << QString()
                                          << QStringLiteral("it is not a regular file");
    QTest::newRow("a folder as the answers") << QString() << QStringLiteral("/") << QStringLiteral("it is a folder");
    QTest::newRow("answers over 1 MB") << QString() << QStringLiteral("BIG") << QStringLiteral("larger than 1 MB");
}

// Files the run must not read whole: refused with status 2, without a
// crash and without hanging.
void TestVantorRun::unreadableFiles()
{
    QFETCH(QString, script);
    QFETCH(QString, answers);
    QFETCH(QString, err);
    Pty pty;
    QTemporaryDir dir;
    if (script.isEmpty())
        script = writeFile(dir, QStringLiteral("run.scp"), "A\n");
    if (script == QLatin1String("FIFO")) {
        script = dir.filePath(QStringLiteral("pipe.scp"));
        QCOMPARE(::mkfifo(QFile::encodeName(script).constData(), 0600), 0);
    }
    if (answers == QLatin1String("BIG")) {
        QFile big(dir.filePath(QStringLiteral("answers.txt")));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(2 * 1024 * 1024));
        answers = big.fileName();
    }
    QStringList arguments{QStringLiteral("--port"), pty.slavePath()};
    if (!answers.isEmpty())
        arguments += {QStringLiteral("--answers"), answers};
    const Run r = vantorRun(arguments + QStringList{script});
    QVERIFY2(r.status == 2, qPrintable(QStringLiteral("status %1\n%2").arg(r.status).arg(r.err)));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
}

// "--<SETUP><DELAY>20": the line goes out a character at a time, each after
// 20 ms, so the device cannot have it sooner than that allows.
void TestVantorRun::characterDelaySpacesCharacters()
{
    Pty pty;
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "--<SETUP><DELAY>20\nABCDEFGHIJ\n");
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), file});
    QVERIFY(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    qint64 first = -1;
    qint64 last = -1;
    while (got.size() < 11 && clock.elapsed() < 20000) {
        pollfd pf{pty.masterFd(), POLLIN, 0};
        ::poll(&pf, 1, 10);
        const QByteArray bytes = readRest(pty.masterFd());
        if (bytes.isEmpty())
            continue;
        if (first < 0)
            first = clock.elapsed();
        last = clock.elapsed();
        got += bytes;
    }
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(got, QByteArray("ABCDEFGHIJ\r"));
    // Ten gaps of at least 20 ms between the first character and the last.
    QVERIFY2(last - first >= 10 * 20, qPrintable(QStringLiteral("%1 ms").arg(last - first)));
}

void TestVantorRun::answersFileLines_data()
{
    QTest::addColumn<QByteArray>("answers");
    QTest::newRow("LF") << QByteArray("1\n\n3\n\n\n");
    QTest::newRow("CR LF") << QByteArray("1\r\n\r\n3\r\n");
}

// One answer a line: an empty line is an empty answer, and only the empty
// lines at the file's end are left out.
void TestVantorRun::answersFileLines()
{
    QFETCH(QByteArray, answers);
    Pty pty;
    ReplyingDevice chip(pty.masterFd(), QByteArray());
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "--<INPUT>A<one>\n--<INPUT>B<two>\n--<INPUT>C<three>\n");
    const QString answersFile = writeFile(dir, QStringLiteral("answers.txt"), answers);
    const Run r = vantorRun({QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--answers"), answersFile, file});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QTRY_COMPARE(chip.received(), QByteArray("A1\rB\rC3\r"));
}

void TestVantorRun::scriptSettings_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("device");  // the chip's rules
    QTest::addColumn<QStringList>("extra");  // more arguments
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("sent");    // what the device received, exactly
    QTest::addColumn<QStringList>("out");    // in standard output, in order
    QTest::addColumn<QString>("notOut");     // not in standard output
    QTest::addColumn<QString>("log");        // a script log file whose sent bytes start "HELLO\r"; "-": none made

    const QStringList none;
    const QString okCancel = QStringLiteral("[OK/Cancel]");
    QTest::newRow("TBUF OFF: nothing written") << QByteArray("--<SETUP><TBUF>OFF\nHELLO\n") << QByteArray() << none << 0
                                              << QByteArray() << QStringList{"> HELLO"} << QString() << QString();
    QTest::newRow("RBUF OFF: nothing read")
        << QByteArray("--<SETUP><RBUF>OFF\nHELLO\n--<DELAY>5\nBYE\n") << QByteArray("HELLO\\r|0|WORLD\\r") << none << 0
        << QByteArray("HELLO\rBYE\r") << QStringList{"> HELLO", "> BYE"} << QStringLiteral("WORLD") << QString();
    QTest::newRow("RBUF 1024: read")
        << QByteArray("--<SETUP><RBUF>1024\nHELLO\n--<DELAY>5\nBYE\n") << QByteArray("HELLO\\r|0|WORLD\\r") << none << 0
        << QByteArray("HELLO\rBYE\r") << QStringList{"> HELLO", "WORLD", "> BYE"} << QString() << QString();
    QTest::newRow("LOG: a log in the script-log folder")
        << QByteArray("--<SETUP><LOG>bench\nHELLO\n--<SETUP><LOG>OFF\nBYE\n") << QByteArray() << none << 0
        << QByteArray("HELLO\rBYE\r") << QStringList{"> HELLO"} << QString() << QStringLiteral("bench.log");
    QTest::newRow("LOG refused: warned, status 1")
        << QByteArray("--<SETUP><LOG>.hidden\nHELLO\n") << QByteArray() << none << 1 << QByteArray("HELLO\r")
        << QStringList{"! Traffic Log: The script's log", "> HELLO"} << QString() << QStringLiteral("-");
    QTest::newRow("LOG while --log runs: passed over")
        << QByteArray("--<SETUP><LOG>bench\nHELLO\n") << QByteArray() << QStringList{"--log", "LOGFILE"} << 0
        << QByteArray("HELLO\r") << QStringList{"! Traffic Log: The script's log line \"bench\" is passed over", "> HELLO"}
        << QString() << QStringLiteral("-");
    QTest::newRow("BOARD 870: OK sends two CRs, then the CTS question")
        << QByteArray("--<BOARD>870\nX\n") << QByteArray() << QStringList{"--answer", "OK", "--answer", "Cancel"} << 0
        << QByteArray("\r\rX\r")
        << QStringList{"? Auto Baud: Adaptive Baud Rate is used by your selection. Automatically send two Carriage "
                       "Returns to hardware now for Auto Baud? " + okCancel,
                       "  OK", "> <cr><cr>", "? Auto CTS: The VQ870 can use CTS", "  Cancel", "> X"}
        << QString() << QString();
    QTest::newRow("BOARD 870: OK to both")
        << QByteArray("--<BOARD>870\nX\n") << QByteArray() << QStringList{"--answer", "OK", "--answer", "OK"} << 0
        << QByteArray("\r\rO 0A0h\rX\r") << QStringList{"> <cr><cr>", "> O 0A0h<cr>", "> X"} << QString() << QString();
    QTest::newRow("BOARD 870: Cancel sends nothing, the CTS question still comes")
        << QByteArray("--<BOARD>870\nX\n") << QByteArray() << QStringList{"--answer", "Cancel", "--answer", "Cancel"} << 0
        << QByteArray("X\r") << QStringList{"? Auto Baud:", "? Auto CTS:", "> X"} << QStringLiteral("<cr><cr>") << QString();
    QTest::newRow("BOARD 870: no answer") << QByteArray("--<BOARD>870\nX\n") << QByteArray() << none << 1
                                         << QByteArray() << QStringList{"? Auto Baud:"} << QStringLiteral("> X")
                                         << QString();
    // A pseudo-terminal has no control lines: each line says so, and the
    // script goes on.
    const QString noLines = QStringLiteral(": not done. A pseudo-terminal has no control lines.");
    QTest::newRow("DTRLINE, RTS and BREAK on a pseudo-terminal: not done, the run goes on")
        << QByteArray("--<SETUP><DTRLINE>OFF\n--<SETUP><RTS>ON\n--<SETUP><BREAK>100\nAFTER\n") << QByteArray() << none
        << 0 << QByteArray("AFTER\r")
        << QStringList{"* DTR off" + noLines, "* RTS on" + noLines, "* break 100 ms" + noLines, "> AFTER"} << QString()
        << QString();
    QTest::newRow("DTRLINE in any case, blanks around the value")
        << QByteArray("--<setup><dtrLine> on \nAFTER\n") << QByteArray() << none << 0 << QByteArray("AFTER\r")
        << QStringList{"* DTR on" + noLines, "> AFTER"} << QString() << QString();
    const QString onOff = QStringLiteral("Write it as --<SETUP><%1>ON or --<SETUP><%1>OFF, for example --<SETUP><%1>OFF.");
    const QString breakForm =
        QStringLiteral("Write it as --<SETUP><BREAK>ms (ms from 1 to 10000), for example --<SETUP><BREAK>250.");
    const struct
    {
        const char *field;
        QString form;
    } malformed[] = {{"<DTRLINE>maybe", onOff.arg("DTRLINE")}, {"<RTS>", onOff.arg("RTS")},
                     {"<BREAK>0", breakForm}, {"<BREAK>10001", breakForm}, {"<BREAK>1e3", breakForm}};
    for (const auto &m : malformed) {
        const QByteArray line = QByteArray("--<SETUP>") + m.field;
        QTest::addRow("%s: not understood, nothing sent after", m.field)
            << line + "\nAFTER\n" << QByteArray() << none << 1 << QByteArray()
            << QStringList{"! Script Error: The script line " + QString::fromLatin1(line) + " is not understood. "
                           + m.form}
            << QStringLiteral("> AFTER") << QString();
    }
}

// What a script's set-up and board lines do in a run, as in the window.
void TestVantorRun::scriptSettings()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, device);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, out);
    QFETCH(QString, notOut);
    QFETCH(QString, log);
    Pty pty;
    ReplyingDevice chip(pty.masterFd(), device);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script);
    extra.replaceInStrings(QStringLiteral("LOGFILE"), dir.filePath(QStringLiteral("given.log")));
    const Run r = vantorRun(QStringList{QStringLiteral("--port"), pty.slavePath()} + extra + QStringList{file},
                            homeIn(dir));
    QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1\n%2%3").arg(r.status).arg(r.out, r.err)));
    QTRY_COMPARE(chip.received(), sent);
    qsizetype at = 0;
    for (const QString &text : std::as_const(out)) {
        at = r.out.indexOf(text, at);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("no \"%1\" in order in:\n%2").arg(text, r.out)));
    }
    if (!notOut.isEmpty())
        QVERIFY2(!r.out.contains(notOut), qPrintable(r.out));
    const QString logFolder = dir.filePath(QStringLiteral("Documents/Vantor logs"));
    if (log == QLatin1String("-")) {
        QVERIFY(QDir(logFolder).isEmpty(QDir::Files));
    } else if (!log.isEmpty()) {
        const QByteArray sent = sentInLog(QDir(logFolder).filePath(log));
        QVERIFY2(sent.startsWith("HELLO\r"), sent.constData());
        QVERIFY2(!sent.contains("BYE"), sent.constData()); // after <LOG>OFF
    }
}

void TestVantorRun::lastReplyIsKept_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("kept");    // in standard output and in the log
    QTest::addColumn<QByteArray>("notKept"); // in neither

    QTest::newRow("a reply 0.3 s after the last line") << QByteArray("LAST\\r|300|R=1\\r") << QStringList() << QByteArray("R=1")
                                                       << QByteArray();
    QTest::newRow("a reply in pieces, each within the linger")
        << QByteArray("LAST\\r|300|R=|300|1\\r") << QStringList{QStringLiteral("--linger"), QStringLiteral("0.5")}
        << QByteArray("R=1") << QByteArray();
    QTest::newRow("--linger 0: the run ends at once") << QByteArray("LAST\\r|300|R=1\\r")
                                                      << QStringList{QStringLiteral("--linger"), QStringLiteral("0")}
                                                      << QByteArray() << QByteArray("R=1");
    QTest::newRow("what comes after a quiet linger is not waited for")
        << QByteArray("LAST\\r|100|R=1\\r|4000|LATE\\r") << QStringList{QStringLiteral("--linger"), QStringLiteral("0.4")}
        << QByteArray("R=1") << QByteArray("LATE");
}

// The chip's answer to the last line comes after the line has gone: the run
// reads on until the port has been quiet, so that the answer is printed and
// logged.
void TestVantorRun::lastReplyIsKept()
{
    QFETCH(QByteArray, device);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, notKept);
    Pty pty;
    ReplyingDevice chip(pty.masterFd(), device);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "FIRST\nLAST\n");
    const QString log = dir.filePath(QStringLiteral("run.log"));
    const Run r = vantorRun(QStringList{QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--log"), log} + extra
                            + QStringList{file});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QByteArray received = loggedBytes(log, TrafficDirection::Received);
    if (!kept.isEmpty()) {
        QVERIFY2(r.out.endsWith(QLatin1String(kept + '\n')), qPrintable(r.out));
        QVERIFY2(received.contains(kept), received.constData());
    }
    if (!notKept.isEmpty()) {
        QVERIFY2(!r.out.contains(QLatin1String(notKept)), qPrintable(r.out));
        QVERIFY2(!received.contains(notKept), received.constData());
    }
}

void TestVantorRun::heldPortIsNamed_data()
{
    QTest::addColumn<bool>("byVantor"); // held by another run, else by this test's own port
    QTest::newRow("another Vantor") << true;
    QTest::newRow("another program") << false;
}

// A port another program holds is said to be held, and by whom, not as a
// permission error; the holder keeps its port.
void TestVantorRun::heldPortIsNamed()
{
    QFETCH(bool, byVantor);
    Pty pty;
    QTemporaryDir dir;
    QProcess holder;
    QSerialPort port;
    qint64 pid = 0;
    QString program;
    if (byVantor) {
        const QString waits = writeFile(dir, QStringLiteral("waits.scp"), "HOLD\n--<WAIT><never><20>\n");
        holder.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), waits});
        QVERIFY(holder.waitForStarted());
        QCOMPARE(pty.read(5), QByteArray("HOLD\r"));
        pid = holder.processId();
        program = QStringLiteral("vantor-run");
    } else {
        port.setPortName(pty.slavePath());
        QVERIFY(port.open(QIODevice::ReadWrite));
        pid = QCoreApplication::applicationPid();
        program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
    const QString file = writeFile(dir, QStringLiteral("run.scp"), "SECOND\n");
    const Run r = vantorRun({QStringLiteral("--port"), pty.slavePath(), file});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, QStringLiteral("vantor-run: the port %1 cannot be opened: it is in use by another %2 (%3, process %4)\n")
                        .arg(pty.slavePath(), byVantor ? QStringLiteral("Vantor") : QStringLiteral("program"), program)
                        .arg(pid));
    QCOMPARE(pty.drain(), QByteArray());
    if (byVantor) {
        QCOMPARE(holder.state(), QProcess::Running);
        holder.terminate();
        QVERIFY(holder.waitForFinished(5000));
    }
}

void TestVantorRun::lineSettingsFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("script"); // before the line the test looks at the port at
    QTest::addColumn<int>("baud");
    // The RFC 2217 codes: data size; parity (1 none, 3 even); stop size;
    // flow control (1 none, 3 RTS/CTS).
    QTest::addColumn<QByteArray>("format");

    const QStringList all{QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--parity"),
                          QStringLiteral("Even"), QStringLiteral("--data-bits"), QStringLiteral("7"),
                          QStringLiteral("--stop-bits"), QStringLiteral("2"), QStringLiteral("--cts"), QStringLiteral("on")};
    QTest::newRow("every line setting") << all << QByteArray() << 19200 << QByteArray("\x07\x03\x02\x03");
    QTest::newRow("kept through a script's reset of the Custom board")
        << all << QByteArray("--<SETUP><RESET>\n") << 19200 << QByteArray("\x07\x03\x02\x03");
    QTest::newRow("a script's own setup lines win")
        << all << QByteArray("--<SETUP><BAUD>2400\n--<SETUP><PAR>None\n--<SETUP><RESET>\n") << 2400
        << QByteArray("\x07\x01\x02\x03");
    QTest::newRow("over a board's presets, which keep the rest") // the VQ380 board runs with CTS
        << QStringList{QStringLiteral("--board"), QStringLiteral("380"), QStringLiteral("--baud"), QStringLiteral("4800")}
        << QByteArray() << 4800 << QByteArray("\x08\x01\x01\x03");
}

// The line settings of the command line are on the port before the first
// line goes out, as the script's setup lines would put them there. (Read
// from a port on another machine: a pseudo-terminal keeps no parity or
// data size.)
void TestVantorRun::lineSettingsFromTheCommandLine()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, script);
    QFETCH(int, baud);
    QFETCH(QByteArray, format);
    TelnetPeer peer;
    peer.answer = telnet::takenAsAsked;
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script + "LOOK\n");
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE), QStringList{QStringLiteral("--port"),
                                                        QStringLiteral("rfc2217://127.0.0.1:%1").arg(peer.port()),
                                                        QStringLiteral("--linger"), QStringLiteral("0")}
                                                + options + QStringList{file});
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(peer.heard.contains("LOOK\r"), 10000);
    const QMap<int, QByteArray> requests = peer.requests;
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 10000);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(requests.value(1), QByteArray::fromHex(QByteArray::number(baud, 16).rightJustified(8, '0')));
    QCOMPARE(requests.value(2) + requests.value(3) + requests.value(4) + requests.value(5), format);
}

void TestVantorRun::controlLinesFromTheCommandLine_data()
{
    QTest::addColumn<QByteArray>("script"); // before the line the test looks at the port at
    QTest::addColumn<int>("baud");          // the port's rate at the line
    QTest::newRow("set once the port is open") << QByteArray() << 9600;
    QTest::newRow("set again as a reset reopens the port")
        << QByteArray("--<SETUP><BAUD>19200\n--<SETUP><RESET>\n") << 19200;
}

// --dtr-line off and --rts off: at each open, once the server has agreed to
// the line settings and before the script's next line goes out, SET-CONTROL
// asks for DTR off (9) and RTS off (12); the run tells of them once.
void TestVantorRun::controlLinesFromTheCommandLine()
{
    QFETCH(QByteArray, script);
    QFETCH(int, baud);
    TelnetPeer peer;
    peer.answer = telnet::takenAsAsked;
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("run.scp"), script + "LOOK\n");
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE),
            {QStringLiteral("--port"), QStringLiteral("rfc2217://127.0.0.1:%1").arg(peer.port()),
             QStringLiteral("--linger"), QStringLiteral("0"), QStringLiteral("--dtr-line"), QStringLiteral("off"),
             QStringLiteral("--rts"), QStringLiteral("off"), file});
    QVERIFY(p.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY2(out.startsWith(QStringLiteral("* DTR off\n* RTS off\n")) && out.contains(QStringLiteral("> LOOK"))
                 && out.count(QStringLiteral("* DTR off")) == 1,
             qPrintable(out));

    // The SET-CONTROL requests of the open the line went out on: the flow
    // control setting, the last of the settings, then the two lines. (The
    // peer takes one client at a time: the end of an earlier connection may
    // go unread.)
    QTRY_VERIFY_WITH_TIMEOUT(peer.heard.contains("LOOK\r"), 10000);
    QCOMPARE(peer.requests.value(1), QByteArray::fromHex(QByteArray::number(baud, 16).rightJustified(8, '0')));
    const QByteArray start = telnet::bytes({telnet::IAC, telnet::SB, telnet::ComPort, 5});
    const QByteArray before = peer.heard.left(peer.heard.indexOf("LOOK\r"));
    QList<int> values;
    for (qsizetype at = before.indexOf(start); at >= 0; at = before.indexOf(start, at + 1))
        values.append(quint8(before.at(at + start.size())));
    QCOMPARE(values.mid(values.lastIndexOf(1)), (QList<int>{1, 9, 12}));
}

QTEST_GUILESS_MAIN(TestVantorRun)
#include "tst_vantorrun.moc"
