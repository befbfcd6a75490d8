// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic log behind a real port: what went out and what came in, in
// order and exactly, and a log that cannot be written stopping by itself.

#include "serial/seriallink.h"
#include "serial/trafficlog.h"
#include "common/pty.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestTrafficLog : public QObject
{
    Q_OBJECT
private slots:
    void knownExchange();
    void floodReadWithNestedEvents();
    void fileThatCannotBeOpened();
    void fullDiskStopsTheLog();
    void searchFindsWordsSplitAcrossReads_data();
    void searchFindsWordsSplitAcrossReads();
    void initTestCase();
    void scriptNamesStayInTheLogFolder_data();
    void scriptNamesStayInTheLogFolder();
    void deletedFolderStopsTheLog();
    void aLogThatGaveUpIsNotWaitedFor();
    void aStoppedLogsFailureStopsNoOther();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_runtime; // the session's private folder, where the ports' locks go
};

namespace {

struct Logged
{
    QList<QByteArray> notes;
    QList<TrafficEntry> entries;
};

Logged readLog(const QString &path)
{
    Logged logged;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return logged;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break; // cut short where the disk was full
        if (const auto entry = parseTrafficLine(line))
            logged.entries.append(*entry);
        else
            logged.notes.append(line);
    }
    return logged;
}

// The chunks joined where the direction stays the same: how the bytes
// were split into reads and writes is the system's affair.
QList<QPair<TrafficDirection, QByteArray>> exchange(const QList<TrafficEntry> &entries)
{
    QList<QPair<TrafficDirection, QByteArray>> turns;
    for (const TrafficEntry &e : entries) {
        if (!turns.isEmpty() && turns.last().first == e.direction)
            turns.last().second += e.bytes;
        else
            turns.append({e.direction, e.bytes});
    }
    return turns;
}

// Whether this process has the file open.
bool isOpenHere(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}

SerialLink::Settings settingsFor(const Pty &pty)
{
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    SerialLink::Settings s;
    s.settings = QStringLiteral("9600,N,8,1");
    s.keepNulls = true;
    return s;
}

// Holds the process's file size limit at a few kilobytes while it lives:
// a log's writes then fail as on a full disk (SIGXFSZ is ignored).
struct SmallFileLimit
{
    SmallFileLimit()
    {
        ok = ::getrlimit(RLIMIT_FSIZE, &before) == 0;
        rlimit small = before;
        small.rlim_cur = 16384;
        ok = ok && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallFileLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    rlimit before{};
    bool ok = false;
};

} // namespace

void TestTrafficLog::knownExchange()
{
    Pty pty;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    SerialLink link;
    TrafficLog log;
    link.setTrafficLog(&log);
    QVERIFY2(log.start(path, TrafficLog::Mode::Replace, QStringLiteral("COM1: pts open")), qPrintable(log.errorString()));
    QVERIFY(log.isRunning());
    QVERIFY2(link.open(settingsFor(pty)), qPrintable(link.errorString()));

    QByteArray every;
    for (int i = 0; i < 256; ++i)
        every.append(char(i));
    QVERIFY(link.write("W00HELLO"));
    QVERIFY(link.write("\r")); // as Auto CR sends it: on its own
    QCOMPARE(pty.read(9), QByteArray("W00HELLO\r"));
    QVERIFY(pty.write("OK\r\n" + every));
    QByteArray got;
    QTRY_VERIFY((got += link.takeAll()).size() >= 4 + 256);
    QVERIFY(link.write("AGAIN"));
    QCOMPARE(pty.read(5), QByteArray("AGAIN"));
    log.stop();
    QVERIFY(!log.isRunning());
    log.waitForStopped();

    const Logged logged = readLog(path);
    QVERIFY(logged.notes.size() >= 2);
    QVERIFY(logged.notes.first().startsWith("# Vantor traffic log, started "));
    QVERIFY(logged.notes.contains("# COM1: pts open\n"));
    for (const QByteArray &note : logged.notes)
        QVERIFY2(note.startsWith('#'), note.constData());
    using D = TrafficDirection;
    const QList<QPair<D, QByteArray>> expected{
        {D::Sent, "W00HELLO\r"}, {D::Received, "OK\r\n" + every}, {D::Sent, "AGAIN"}};
    QCOMPARE(exchange(logged.entries), expected);
    for (qsizetype i = 1; i < logged.entries.size(); ++i) {
        const TrafficEntry &before = logged.entries[i - 1];
        const TrafficEntry &entry = logged.entries[i];
        QVERIFY(before.time <= entry.time);
        // Chunks of one direction and millisecond share their line.
        QVERIFY(before.time != entry.time || before.direction != entry.direction);
    }
}

// The console reads what came while window events run (nested in the
// notification), and the port goes on reading meanwhile: every byte read,
// however it was taken, is in the log, in order.
void TestTrafficLog::floodReadWithNestedEvents()
{
    Pty pty;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    SerialLink link;
    TrafficLog log;
    link.setTrafficLog(&log);
    QVERIFY2(log.start(path, TrafficLog::Mode::Replace, QString()), qPrintable(log.errorString()));
    QVERIFY2(link.open(settingsFor(pty)), qPrintable(link.errorString()));

    QByteArray flood;
    for (int i = 0; flood.size() < (1 << 20); ++i)
        flood += "line " + QByteArray::number(i) + "\r\n";
    QByteArray got;
    connect(&link, &SerialLink::received, this, [&] {
        QCoreApplication::processEvents();
        got += link.takeAll();
    });
    std::thread writer([&] {
        for (qsizetype at = 0; at < flood.size(); at += 4096) {
            const QByteArray piece = flood.mid(at, 4096);
            qsizetype done = 0;
            while (done < piece.size()) {
                const ssize_t n = ::write(pty.masterFd(), piece.constData() + done, size_t(piece.size() - done));
                if (n > 0)
                    done += n;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(got.size() >= flood.size(), 20000);
    writer.join();
    QCOMPARE(got, flood);
    log.stop();
    QVERIFY(log.waitForStopped());
    QByteArray logged;
    for (const TrafficEntry &e : readLog(path).entries)
        logged += e.bytes;
    QCOMPARE(logged.size(), flood.size());
    QVERIFY(logged == flood);
}

void TestTrafficLog::fileThatCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/traffic.log"));
    TrafficLog log;
    QVERIFY(!log.start(path, TrafficLog::Mode::Replace, QString()));
    QVERIFY(!log.isRunning());
    QCOMPARE(log.errorString(), QStringLiteral("The log file %1 cannot be opened: No such file or directory.").arg(path));
}

// A disk that fills up: the file may grow no further than the limit. The
// log stops and says why; what was written up to the limit stays.
void TestTrafficLog::fullDiskStopsTheLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    {
    const SmallFileLimit limit;
    QVERIFY(limit.ok);

    TrafficLog log;
    QSignalSpy failed(&log, &TrafficLog::failed);
    QVERIFY2(log.start(path, TrafficLog::Mode::Replace, QString()), qPrintable(log.errorString()));
    for (int i = 0; i < 200; ++i) // each on a line of its own: the directions take turns
        log.record(i % 2 ? TrafficDirection::Received : TrafficDirection::Sent, QByteArray(500, 'x'));
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("The traffic log %1 stopped: File too large.").arg(path));
    QVERIFY(!log.isRunning());
    log.record(TrafficDirection::Received, "after"); // goes nowhere, harms nothing
    log.waitForStopped();
    }
    const Logged logged = readLog(path);
    QVERIFY(QFileInfo(path).size() <= 16384);
    QVERIFY(!logged.entries.isEmpty());
    for (const TrafficEntry &e : logged.entries)
        QCOMPARE(e.bytes, QByteArray(500, 'x'));
}

void TestTrafficLog::searchFindsWordsSplitAcrossReads_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks"); // "R:" received, "T:" sent
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("found");
    const QList<QByteArray> split{"R:xxNEE", "R:DLEyy", "T:NEEDLE", "R:needle", "T:nee", "R:dle"};
    QTest::newRow("split across two reads, any case") << split << false << 3;
    QTest::newRow("split across two reads, case kept") << split << true << 2;
    // Across the pieces a long run is searched in.
    QTest::newRow("across a megabyte") << QList<QByteArray>{"R:" + QByteArray((1 << 20) - 3, 'a') + "NEE",
                                                            "R:DLE" + QByteArray(100, 'b')}
                                       << true << 1;
    QTest::newRow("overlapping") << QList<QByteArray>{"R:NEEDLENEEDLE"} << true << 2;
}

void TestTrafficLog::searchFindsWordsSplitAcrossReads()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, caseSensitive);
    QFETCH(int, found);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Vantor traffic log\n");
    for (const QByteArray &chunk : chunks)
        file.write(trafficLine("2026-12-13 18:40:01.130",
                               chunk.startsWith("T:") ? TrafficDirection::Sent : TrafficDirection::Received,
                               chunk.mid(2)));
    file.close();
    const TrafficLogMatches matches = searchTrafficLog(path, "NEEDLE", caseSensitive, 500);
    QVERIFY(matches.error.isEmpty());
    QCOMPARE(matches.total, found);
    QCOMPARE(matches.shown.size(), found);
    for (const QString &line : matches.shown)
        QVERIFY2(line.startsWith(QLatin1String("18:40:01.130 ")), qPrintable(line));
    QCOMPARE(searchTrafficLog(path, "NEEDLE", caseSensitive, 1).shown.size(), qMin(found, 1));
    QVERIFY(!searchTrafficLog(dir.filePath(QStringLiteral("none.log")), "x", true, 1).error.isEmpty());
}

// The user's documents folder is the home folder itself, as it is where
// no Documents folder was ever made: logs a script names must still not
// land among the home folder's own files.
void TestTrafficLog::initTestCase()
{
    // As each program's main() has it: a log past the file size limit
    // (fullDiskStopsTheLog) or on a pipe whose reader went away fails its
    // write rather than ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    const QString config = m_home.filePath(QStringLiteral(".config"));
    QVERIFY(QDir().mkpath(config));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
}

void TestTrafficLog::scriptNamesStayInTheLogFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");    // in the log folder; empty: refused
    QTest::addColumn<QString>("refusal"); // what the refusal says, in part

    const QString noFolder = QStringLiteral("without a folder");
    QTest::newRow("plain name") << "run1" << "run1.log" << "";
    QTest::newRow("blanks around") << "  run1 " << "run1.log" << "";
    QTest::newRow("ends in .log") << "Bench.LOG" << "Bench.LOG" << "";
    QTest::newRow("another ending") << "run1.txt" << "run1.txt.log" << "";
    QTest::newRow("a Vantor log to add to") << "earlier" << "earlier.log" << "";
    QTest::newRow("the shell's start file") << ".bashrc" << "" << "does not start with a dot";
    QTest::newRow("dot dot") << ".." << "" << "does not start with a dot";
    QTest::newRow("up a folder") << "../x" << "" << noFolder;
    QTest::newRow("absolute") << "/tmp/x" << "" << noFolder;
    QTest::newRow("backslash") << "a\\b" << "" << noFolder;
    QTest::newRow("control character") << "a\x01b" << "" << "printable characters only";
    QTest::newRow("line feed") << "a\nb" << "" << "printable characters only";
    QTest::newRow("empty") << "  " << "" << "needs a name";
    QTest::newRow("too long") << QString(200, QLatin1Char('a')) << "" << "at most";
    QTest::newRow("not a Vantor log") << "notes" << "" << "is not a Vantor log";
    QTest::newRow("a link to the shell's start file") << "link" << "" << "is not a Vantor log";
    QTest::newRow("a pipe") << "pipe" << "" << "is not a Vantor log";
}

void TestTrafficLog::scriptNamesStayInTheLogFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, refusal);

    const QByteArray bashrc = "alias ll='ls -l'\n";
    QFile shellStart(m_home.filePath(QStringLiteral(".bashrc")));
    QVERIFY(shellStart.open(QIODevice::WriteOnly));
    shellStart.write(bashrc);
    shellStart.close();
    const QString folder = TrafficLog::scriptLogFolder().value_or(QString());
    QCOMPARE(folder, m_home.filePath(QStringLiteral("Vantor logs")));
    const auto put = [&folder](const char *name, const QByteArray &bytes) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(put("earlier.log", "# Vantor traffic log, started 2026-12-13 10:00:00.000 UTC\n"));
    QVERIFY(put("notes.log", "my own notes\n"));
    QFile::remove(QDir(folder).filePath(QStringLiteral("link.log")));
    QVERIFY(QFile::link(shellStart.fileName(), QDir(folder).filePath(QStringLiteral("link.log"))));
    const QByteArray pipe = QFile::encodeName(QDir(folder).filePath(QStringLiteral("pipe.log")));
    ::unlink(pipe.constData());
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);

    TrafficLog log;
    const bool started = log.startScriptLog(name, QString());
    if (file.isEmpty()) {
        QVERIFY(!started);
        QVERIFY2(log.errorString().contains(refusal), qPrintable(log.errorString()));
    } else {
        QVERIFY2(started, qPrintable(log.errorString()));
        QCOMPARE(log.path(), QDir(folder).filePath(file));
        log.record(TrafficDirection::Sent, "hello $(id)\r");
        log.stop();
        QVERIFY(log.waitForStopped());
        const Logged logged = readLog(log.path());
        QVERIFY(!logged.entries.isEmpty());
        QCOMPARE(logged.entries.last().bytes, QByteArray("hello $(id)\r"));
        QVERIFY(logged.notes.first().startsWith("# Vantor traffic log, started "));
    }
    // Nothing else in the home folder, and its files untouched.
    QCOMPARE(QDir(m_home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral(".bashrc"), QStringLiteral(".config"), QStringLiteral("Vantor logs")}));
    QVERIFY(shellStart.open(QIODevice::ReadOnly));
    QCOMPARE(shellStart.readAll(), bashrc);
    QFile notes(QDir(folder).filePath(QStringLiteral("notes.log")));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("my own notes\n"));
}

// The folder of a running log removed: the log notices within about a
// second, stops and says so; it does not write on into a deleted file.
void TestTrafficLog::deletedFolderStopsTheLog()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/traffic.log");
    TrafficLog log;
    QSignalSpy failed(&log, &TrafficLog::failed);
    QVERIFY2(log.start(path, TrafficLog::Mode::Replace, QString()), qPrintable(log.errorString()));
    log.record(TrafficDirection::Sent, "ONE\r");
    QVERIFY(QDir(folder).removeRecursively());
    log.record(TrafficDirection::Received, "OK\r");
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().at(0).toString(),
             QStringLiteral("The traffic log %1 stopped: its file was deleted.").arg(path));
    QCOMPARE(failed.first().at(1).toBool(), false);
    QVERIFY(!log.isRunning());
}

// A log whose disk stopped taking anything (here a pipe nobody reads): once
// the log has given up, its backlog is dropped, and ending the log never
// waits on the disk for more than a moment.
void TestTrafficLog::aLogThatGaveUpIsNotWaitedFor()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("hung.log")));
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    // Should the log wait for the whole backlog after all, the disk comes
    // back after a while: the test then fails rather than hangs.
    std::atomic<bool> done{false};
    std::thread unblock([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char buffer[65536];
        while (!done) {
            pollfd p{reader, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0)
                [[maybe_unused]] const ssize_t n = ::read(reader, buffer, sizeof buffer);
        }
    });
    const auto cleanUp = qScopeGuard([&] {
        done = true;
        unblock.join();
        ::close(reader);
    });

    QElapsedTimer clock;
    {
        TrafficLog log;
        QSignalSpy failed(&log, &TrafficLog::failed);
        QVERIFY2(log.start(QFile::decodeName(path), TrafficLog::Mode::Replace, QString()), qPrintable(log.errorString()));
        const QByteArray chunk(1 << 20, 'x');
        for (qsizetype sent = 0; sent <= 2 * TrafficLog::MaxPending && failed.isEmpty(); sent += chunk.size())
            log.record(TrafficDirection::Received, chunk);
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(QLatin1String("does not keep up")),
                 qPrintable(failed.first().first().toString()));
        clock.start();
    } // the log ends here
    QVERIFY2(clock.elapsed() < TrafficLog::StopWaitMs + 2000, qPrintable(QString::number(clock.elapsed())));
}

// A log that failed, stopped and started anew before its failure was heard
// of: the report (it was posted before the stop) belongs to the log that
// ended, and must not stop the new one, wherever the new one's writer lives
// in memory.
void TestTrafficLog::aStoppedLogsFailureStopsNoOther()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.log"));
    const QString second = dir.filePath(QStringLiteral("second.log"));
    TrafficLog log;
    QSignalSpy failed(&log, &TrafficLog::failed);
    {
        const SmallFileLimit limit;
        QVERIFY(limit.ok);
        QVERIFY2(log.start(first, TrafficLog::Mode::Replace, QString()), qPrintable(log.errorString()));
        // Enough to be written at once; it fails at the limit.
        log.record(TrafficDirection::Received, QByteArray(2 << 20, 'x'));
        // The writer closes its file after it has posted its failure: no
        // event is handled meanwhile, so the report waits in the queue.
        QDeadlineTimer deadline(10000);
        while (isOpenHere(first) && !deadline.hasExpired())
            QThread::msleep(10);
        QVERIFY(!isOpenHere(first));
    }
    QVERIFY(log.isRunning()); // not heard of yet
    QVERIFY2(log.start(second, TrafficLog::Mode::Replace, QString()), qPrintable(log.errorString()));
    QCoreApplication::processEvents(); // the stale report arrives
    QVERIFY(failed.isEmpty());
    QVERIFY(log.isRunning());
    log.record(TrafficDirection::Sent, "still here\r");
    log.stop();
    QVERIFY(log.waitForStopped());
    QCOMPARE(readLog(second).entries.size(), 1);
}

QTEST_GUILESS_MAIN(TestTrafficLog)
#include "tst_trafficlog.moc"
