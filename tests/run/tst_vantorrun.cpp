// vantor-run as a test bench or a build pipeline runs it: the real program,
// a script file, a pseudo-terminal with a chip that answers (or the
// simulator), and its exit status, standard output and standard error.

#include "common/pty.h"
#include "common/replyingdevice.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run vantorRun(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(VANTOR_RUN_EXE), arguments);
    Run r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not end within 20 s");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return f.fileName();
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
    QTest::newRow("wait runs out") << QByteArray("? P\n--<WAIT><P=><0.3>\nAFTER\n") << QByteArray() << QStringList()
                                   << 1 << "> ? P" << "a wait ran out";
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
    QTest::newRow("no such board") << QByteArray("A\n") << QByteArray()
                                   << QStringList{QStringLiteral("--board"), QStringLiteral("999")} << 2 << ""
                                   << "no board has the tag 999";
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
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains(" TX ? P\\r\n"));
}

QTEST_GUILESS_MAIN(TestVantorRun)
#include "tst_vantorrun.moc"
