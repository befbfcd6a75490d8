// SPDX-License-Identifier: GPL-3.0-or-later
// vantor-run on a test bench: several scripts in one call, the JUnit report
// a build server reads, and boards on a bench host served by ser2net, run
// from two jobs at once.

#include "common/pty.h"
#include "common/replyingdevice.h"
#include "common/runprocess.h"
#include "common/ser2net.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

#include <cerrno>
#include <csignal>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

// One testcase element of the report. The result starts as "passed" and is replaced when a failure
// or skipped child follows the case.
struct ReportCase
{
    QString name;
    QString className;
    // -1 is left when the time attribute is missing or is not a number.
    double seconds = -1;
    QString result = QStringLiteral("passed"); // or "failed: MESSAGE", "skipped: MESSAGE"
    QString out;
};

struct Report
{
    // A report that opened and parsed keeps this empty. A parse error can still leave cases read
    // before the error.
    QString error; // why it could not be read; empty when it was
    // The totals stay -1 until a testsuite element is read, so a report without one fails every
    // total comparison. toInt gives 0 for a missing attribute, not -1.
    int tests = -1;
    int failures = -1;
    int skipped = -1;
    double seconds = -1;
    QList<ReportCase> cases;
};

double secondsAttribute(const QXmlStreamAttributes &attributes)
{
    bool ok = false;
    const double s = attributes.value(QStringLiteral("time")).toDouble(&ok);
    return ok ? s : -1;
}

// The report as a build server's reader sees it.
Report readReport(const QString &path)
{
    Report r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = file.errorString();
        return r;
    }
    QXmlStreamReader xml(&file);
    // Only start elements are handled. The failure, skipped and system-out elements change the
    // last case read, so they count only after their testcase. Before any case they are ignored.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("testsuite")) {
            r.tests = a.value(QStringLiteral("tests")).toInt();
            r.failures = a.value(QStringLiteral("failures")).toInt();
            r.skipped = a.value(QStringLiteral("skipped")).toInt();
            r.seconds = secondsAttribute(a);
        } else if (xml.name() == QLatin1String("testcase")) {
            r.cases.append({a.value(QStringLiteral("name")).toString(), a.value(QStringLiteral("classname")).toString(),
                            secondsAttribute(a), QStringLiteral("passed"), QString()});
        } else if (xml.name() == QLatin1String("failure") && !r.cases.isEmpty()) {
            r.cases.last().result = QStringLiteral("failed: ") + a.value(QStringLiteral("message")).toString();
        } else if (xml.name() == QLatin1String("skipped") && !r.cases.isEmpty()) {
            r.cases.last().result = QStringLiteral("skipped: ") + a.value(QStringLiteral("message")).toString();
        } else if (xml.name() == QLatin1String("system-out") && !r.cases.isEmpty()) {
            // readElementText consumes the element up to its end tag and returns its text, which
            // is the case's transcript.
            r.cases.last().out = xml.readElementText();
        }
    }
    if (xml.hasError())
        r.error = xml.errorString();
    return r;
}

// The scripts the tests name, by what they do.
const QList<std::pair<const char *, QByteArray>> Scripts = {
    {"pass.scp", "? P\n--<WAIT><P=><5>\n"},
    {"fail.scp", "? Q\n--<WAIT><Q=><0.3>\n"},
    {"ask.scp", "--<PROMPT>Ready?\nASKED\n"},
    {"escape.scp", "A\x1b" "B\n"},
    {"input.scp", "--<INPUT>V<value>\n"},
};

// Writes each entry of Scripts into the folder. It stops with false at the first file for which
// writeFile returns an empty path.
bool writeScripts(const QTemporaryDir &dir)
{
    for (const auto &[name, text] : Scripts)
        if (writeFile(dir, QString::fromLatin1(name), text).isEmpty())
            return false;
    return true;
}

} // namespace

class TestBenchRun : public QObject
{
    Q_OBJECT
private slots:
    void severalScriptsReported_data();
    void severalScriptsReported();
    void stoppedRunStillReports();
    void longTranscriptKeepsItsEnds();
    void twoBoardsThroughSer2net();
};

void TestBenchRun::severalScriptsReported_data()
{
    QTest::addColumn<QStringList>("arguments"); // after --port and the report
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("results");   // for each case
    QTest::addColumn<QStringList>("outs");      // in each case's transcript
    QTest::addColumn<QString>("err");

    const QString passed = QStringLiteral("passed");
    const QString waitFailed = QStringLiteral("failed: line 2: no reply containing \"Q=\" within 0.3 s");
    QTest::newRow("every script passes")
        << QStringList{"pass.scp", "escape.scp", "pass.scp"} << 0 << QStringList{passed, passed, passed}
        << QStringList{"> ? P\nP=1\n", "> A<27>B\n", "> ? P\nP=1\n"} << QString();
    // The answer holds a character outside the 16-bit range, a surrogate pair in UTF-16.
    // input.scp's transcript must show it whole, indented by two blanks.
    QTest::newRow("an answer beyond 16 bits kept whole")
        << QStringList{"--answer", QStringLiteral("\u03a9\U0001F600"), "input.scp"} << 0 << QStringList{passed}
        << QStringList{QStringLiteral("  \u03a9\U0001F600\n")} << QString();
    // Without --keep-going the first failure stops the run. Later scripts are reported as skipped
    // with an empty transcript, and the status is 1.
    QTest::newRow("the first failure ends the run")
        << QStringList{"pass.scp", "fail.scp", "pass.scp"} << 1
        << QStringList{passed, waitFailed, "skipped: not run: an earlier script failed"}
        << QStringList{"P=1", "> ? Q", ""}
        << "vantor-run: fail.scp: line 2: no reply containing \"Q=\" within 0.3 s\n";
    // ask.scp's PROMPT has no --answer to use, so it fails on its own. Each failure adds one line
    // to standard error.
    QTest::newRow("--keep-going: each failure its own")
        << QStringList{"--keep-going", "fail.scp", "pass.scp", "ask.scp", "pass.scp"} << 1
        << QStringList{waitFailed, passed, "failed: no answer left for: Script Pause: Ready? [OK/Cancel]", passed}
        << QStringList{"> ? Q", "P=1", "? Script Pause: Ready?", "P=1"}
        << "vantor-run: fail.scp: line 2: no reply containing \"Q=\" within 0.3 s\n"
           "vantor-run: ask.scp: no answer left for: Script Pause: Ready? [OK/Cancel]\n";
    // An unreadable script is found before anything runs. The status is 2 and the readable script
    // is reported as skipped.
    QTest::newRow("a script that cannot be read: nothing runs")
        << QStringList{"pass.scp", "missing.scp"} << 2
        << QStringList{"skipped: not run: a script cannot be read",
                       "failed: the script missing.scp cannot be read: No such file or directory"}
        << QStringList{"", ""} << "vantor-run: the script missing.scp cannot be read: No such file or directory\n";
    QTest::newRow("a board that is not there")
        << QStringList{"--board", "999", "pass.scp"} << 2 << QStringList{"failed: no board has the tag 999"}
        << QStringList{""} << "vantor-run: no board has the tag 999\n";
    // This later --port replaces the pseudo-terminal given first. A port that cannot open fails
    // every case with the same message.
    QTest::newRow("a port that cannot be opened")
        << QStringList{"--port", "/nonexistent/tty", "pass.scp", "fail.scp"} << 2
        << QStringList{"failed: the port /nonexistent/tty cannot be opened: No such device.",
                       "failed: the port /nonexistent/tty cannot be opened: No such device."}
        << QStringList{"", ""} << "vantor-run: the port /nonexistent/tty cannot be opened: No such device.\n";
}

// One call, several scripts on one port: a case each, in order, with its
// time, its failure or why it did not run, and what it printed; the exit
// status over all of them.
void TestBenchRun::severalScriptsReported()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, results);
    QFETCH(QStringList, outs);
    QFETCH(QString, err);
    Pty pty;
    // The chip answers "? P" with "P=1" after 20 ms, which is what pass.scp waits for.
    ReplyingDevice chip(pty.masterFd(), "? P\\r|20|P=1\\r\n? P\\r|20|P=1\\r\n? P\\r|20|P=1\\r\n");
    QTemporaryDir dir;
    QVERIFY(writeScripts(dir));
    // report.xml and the script names are relative paths, resolved in the temporary folder given
    // as the working directory.
    const RunResult r = runProgram(QStringLiteral(VANTOR_RUN_EXE),
                                   QStringList{QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--junit"),
                                               QStringLiteral("report.xml")}
                                       + arguments,
                                   {}, 20000, dir.path());
    QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1\n%2%3").arg(r.status).arg(r.out, r.err)));
    QCOMPARE(r.err, err);

    const Report report = readReport(dir.filePath(QStringLiteral("report.xml")));
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    QCOMPARE(report.cases.size(), results.size());
    QCOMPARE(report.tests, results.size());
    // The suite totals must equal the number of results beginning with "failed" and with
    // "skipped".
    QCOMPARE(report.failures, results.filter(QRegularExpression(QStringLiteral("^failed"))).size());
    QCOMPARE(report.skipped, results.filter(QRegularExpression(QStringLiteral("^skipped"))).size());
    // Filtering on ".scp" drops option values such as "999", "maybe" or the answer text, leaving
    // the script names in call order.
    const QStringList scripts = arguments.filter(QRegularExpression(QStringLiteral("\\.scp$")));
    double total = 0;
    for (qsizetype i = 0; i < report.cases.size(); ++i) {
        const ReportCase &c = report.cases[i];
        QCOMPARE(c.name, scripts[i]);
        QCOMPARE(c.result, results[i]);
        QVERIFY2(c.out.contains(outs[i]), qPrintable(c.out));
        QVERIFY(c.seconds >= 0);
        // A wait that ran out must be timed at no less than its 0.3 s.
        if (c.result.startsWith(QLatin1String("failed: line 2")))
            QVERIFY(c.seconds >= 0.3);
        total += c.seconds;
    }
    // The suite's time must be the sum of the case times within 0.01 s.
    QVERIFY(qAbs(report.seconds - total) < 0.01);
    QVERIFY(!report.cases.isEmpty());
    // The class name is the port the run used. For the row that overrides --port, that is the
    // nonexistent path, not the pseudo-terminal.
    QCOMPARE(report.cases.first().className,
             arguments.contains(QStringLiteral("/nonexistent/tty")) ? QStringLiteral("/nonexistent/tty") : pty.slavePath());
}

// A stop (here SIGTERM from a build server cancelling the job) still leaves
// a report: the script it came in fails, the rest did not run.
void TestBenchRun::stoppedRunStillReports()
{
    Pty pty;
    QTemporaryDir dir;
    QVERIFY(writeScripts(dir));
    // long.scp sends HOLD and then waits up to 60 s for text that nothing sends, so the signal
    // lands inside that wait.
    QVERIFY(!writeFile(dir, QStringLiteral("long.scp"), "HOLD\n--<WAIT><never><60>\n").isEmpty());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--junit"),
                                             QStringLiteral("report.xml"), QStringLiteral("--keep-going"),
                                             QStringLiteral("long.scp"), QStringLiteral("pass.scp")});
    QVERIFY(p.waitForStarted());
    // Reading "HOLD\r" first proves the run has opened the port and reached the wait. Only then is
    // SIGTERM sent.
    QCOMPARE(pty.read(5), QByteArray("HOLD\r"));
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("vantor-run: long.scp: stopped by a signal\n"));
    const Report report = readReport(dir.filePath(QStringLiteral("report.xml")));
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    QCOMPARE(report.cases.size(), 2);
    QCOMPARE(report.cases[0].result, QStringLiteral("failed: stopped by a signal"));
    QVERIFY(report.cases[0].out.contains(QLatin1String("> HOLD")));
    QCOMPARE(report.cases[1].result, QStringLiteral("skipped: not run: the run was stopped"));
    // Nothing follows HOLD on the line, which shows pass.scp was skipped rather than run after the
    // stop.
    QCOMPARE(pty.drain(), QByteArray()); // pass.scp sent nothing
}

// A script that prints for hours must not make the report (or the run's
// memory) grow with it: its transcript keeps the beginning and the end.
void TestBenchRun::longTranscriptKeepsItsEnds()
{
    Pty pty;
    QByteArray flood;
    // Each line is "LINE ", six digits and a CR, 12 bytes in all, so 250000 lines make 3,000,000
    // bytes.
    const int lines = 250000; // 3 MB
    for (int i = 0; i < lines; ++i)
        flood += "LINE " + QByteArray::number(i).rightJustified(6, '0') + '\r';
    QTemporaryDir dir;
    const QString last = QStringLiteral("LINE %1").arg(lines - 1, 6, 10, QLatin1Char('0'));
    // The script sends GO and waits up to 60 s for the last line, so the run ends only after the
    // whole flood has been read.
    QVERIFY(!writeFile(dir, QStringLiteral("flood.scp"), "GO\n--<WAIT><" + last.toLatin1() + "><60>\n").isEmpty());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--junit"),
                                             QStringLiteral("report.xml"), QStringLiteral("flood.scp")});
    QVERIFY(p.waitForStarted());
    QCOMPARE(pty.read(3), QByteArray("GO\r"));
    // Written beside the wait for the run, which reads what it prints.
    std::thread chip([&] {
        for (qsizetype at = 0; at < flood.size();) {
            pollfd writable{pty.masterFd(), POLLOUT, 0};
            ::poll(&writable, 1, 1000);
            const ssize_t n = ::write(pty.masterFd(), flood.constData() + at, size_t(flood.size() - at));
            if (n > 0)
                at += n;
            else if (errno != EAGAIN && errno != EINTR)
                return;
        }
    });
    const bool finished = p.waitForFinished(60000);
    // The join comes before any check: a failed QVERIFY returns early, and destroying a joinable
    // std::thread calls std::terminate.
    chip.join();
    QVERIFY(finished);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    // The middle line reaches standard output but must be missing from the report. Only the
    // transcript is cut.
    QVERIFY(p.readAllStandardOutput().contains("LINE 125000\n")); // standard output has it all
    // The report must stay under 2 MiB although 3 MB were received.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("report.xml"))).size() < 2 * 1024 * 1024);
    const Report report = readReport(dir.filePath(QStringLiteral("report.xml")));
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    QCOMPARE(report.cases.size(), 1);
    const QString &out = report.cases[0].out;
    // The transcript keeps its start: the sent GO, then the first lines, with each CR shown as a
    // newline.
    QVERIFY(out.startsWith(QLatin1String("> GO\nLINE 000000\nLINE 000001\n")));
    QVERIFY(out.endsWith(last + QLatin1Char('\n')));
    QVERIFY(!out.contains(QLatin1String("LINE 125000\n")));
    // The cut is marked on its own line as "[… N bytes left out …]", using U+2026.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\n\\[\u2026 [0-9]+ bytes left out \u2026\\]\\n"))),
             qPrintable(out.left(200)));
}

// A lab's bench as the README shows it: a host serves two boards (here two
// simulators) with ser2net, and two jobs run vantor-run against them at
// once over RFC 2217, each writing its own report.
void TestBenchRun::twoBoardsThroughSer2net()
{
    // A missing ser2net fails the test rather than skipping it.
    const QString ser2net = ser2netExecutable();
    if (ser2net.isEmpty())
        QFAIL(qPrintable(ser2netMissing()));
    QTemporaryDir dir;
    const QStringList boards{QStringLiteral("870"), QStringLiteral("890")};
    std::vector<std::unique_ptr<QProcess>> simulators;
    QString config = QStringLiteral("%YAML 1.1\n---\n");
    // Two free TCP ports on which ser2net accepts RFC 2217 connections, one for each board.
    const QList<quint16> ports = freeLocalPorts(2);
    for (int i = 0; i < 2; ++i) {
        const QString link = dir.filePath(QStringLiteral("board%1").arg(i));
        simulators.push_back(std::make_unique<QProcess>());
        simulators.back()->start(QStringLiteral(VANTOR_SIM_EXE),
                                 {QStringLiteral("--board"), boards[i], QStringLiteral("--link"), link});
        QVERIFY(simulators.back()->waitForStarted());
        // The simulator creates its link path itself. The config refers to it only once it exists.
        QTRY_VERIFY(QFile::exists(link));
        config += QStringLiteral("connection: &board%1\n"
                                 "  accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                 "  connector: serialdev,%3,9600n81,local\n")
                      .arg(i)
                      .arg(ports[i])
                      .arg(link);
    }
    // One YAML document with a connection for each board. Each accepts telnet with RFC 2217 on its
    // port and connects to its simulator's link at 9600, 8 data bits, no parity, 1 stop bit.
    const QString configPath = writeFile(dir, QStringLiteral("ser2net.yaml"), config.toUtf8());
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // -n: in the foreground; -d: log to standard output; -u: no lock files.
    server.start(ser2net, {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-c"), configPath});
    QVERIFY(server.waitForStarted());
    QString problem;
    // Returns false with the reason in problem when ser2net does not come to listen on both ports.
    QVERIFY2(waitUntilListening(ports, server, problem), qPrintable(problem));

    // A second's delay in each, so that the runs overlap however the
    // machine schedules them.
    QVERIFY(!writeFile(dir, QStringLiteral("stepper.scp"),
                       "\n\n--<DELAY>10\nP  30\n?  P\n--<WAIT><P=><5>\n")
                 .isEmpty());
    std::vector<std::unique_ptr<QProcess>> jobs;
    for (int i = 0; i < 2; ++i) {
        jobs.push_back(std::make_unique<QProcess>());
        jobs.back()->setWorkingDirectory(dir.path());
        jobs.back()->start(QStringLiteral(VANTOR_RUN_EXE),
                           {QStringLiteral("--port"), QStringLiteral("rfc2217://127.0.0.1:%1").arg(ports[i]),
                            QStringLiteral("--junit"), QStringLiteral("report%1.xml").arg(i), QStringLiteral("stepper.scp")});
        QVERIFY(jobs.back()->waitForStarted());
    }
    // The first job still runs after the second has started, which shows the two runs overlap.
    QCOMPARE(jobs[0]->state(), QProcess::Running); // both at once
    for (int i = 0; i < 2; ++i) {
        QVERIFY(jobs[i]->waitForFinished(20000));
        QVERIFY2(jobs[i]->exitCode() == 0, jobs[i]->readAllStandardError().constData());
        const Report report = readReport(dir.filePath(QStringLiteral("report%1.xml").arg(i)));
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(report.cases.size(), 1);
        QCOMPARE(report.cases[0].result, QStringLiteral("passed"));
        // The class name is the RFC 2217 address of the job's own board, so the two reports are
        // not mixed up.
        QCOMPARE(report.cases[0].className, QStringLiteral("rfc2217://127.0.0.1:%1").arg(ports[i]));
        // The stepper moved to 30 and reports P=00000030, padded to eight digits.
        QVERIFY2(report.cases[0].out.contains(QLatin1String("> ?  P\nP=00000030\n")), qPrintable(report.cases[0].out));
    }
    // A failed check above returns before this point. The QProcess destructors then end the
    // server, the simulators and the jobs.
    server.kill();
    server.waitForFinished();
    for (auto &sim : simulators) {
        sim->terminate();
        sim->waitForFinished();
    }
}

QTEST_GUILESS_MAIN(TestBenchRun)
#include "tst_benchrun.moc"
