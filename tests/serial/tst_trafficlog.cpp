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

#include <sys/resource.h>

class TestTrafficLog : public QObject
{
    Q_OBJECT
private slots:
    void knownExchange();
    void fileThatCannotBeOpened();
    void fullDiskStopsTheLog();
    void searchFindsWordsSplitAcrossReads_data();
    void searchFindsWordsSplitAcrossReads();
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

SerialLink::Settings settingsFor(const Pty &pty)
{
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    SerialLink::Settings s;
    s.settings = QStringLiteral("9600,N,8,1");
    s.keepNulls = true;
    return s;
}

} // namespace

void TestTrafficLog::knownExchange()
{
    Pty pty;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    SerialLink link;
    TrafficLog log;
    link.setTrafficLog(&log);
    QString error;
    QVERIFY2(log.start(path, TrafficLog::Mode::Replace, QStringLiteral("COM1: pts open"), &error), qPrintable(error));
    QVERIFY(log.isRunning());
    QCOMPARE(link.open(settingsFor(pty)), PortOpened);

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

void TestTrafficLog::fileThatCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/traffic.log"));
    TrafficLog log;
    QString error;
    QVERIFY(!log.start(path, TrafficLog::Mode::Replace, QString(), &error));
    QVERIFY(!log.isRunning());
    QCOMPARE(error, QStringLiteral("The log file %1 cannot be opened: No such file or directory.").arg(path));
}

// A disk that fills up: the file may grow no further than the limit. The
// log stops and says why; what was written up to the limit stays.
void TestTrafficLog::fullDiskStopsTheLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    {
    rlimit small = before;
    small.rlim_cur = 16384;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &before); });

    TrafficLog log;
    QSignalSpy failed(&log, &TrafficLog::failed);
    QString error;
    QVERIFY2(log.start(path, TrafficLog::Mode::Replace, QString(), &error), qPrintable(error));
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

QTEST_GUILESS_MAIN(TestTrafficLog)
#include "tst_trafficlog.moc"
