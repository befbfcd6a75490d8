// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic log's lines: every byte kept and recoverable, and readable.

#include "core/log/trafficformat.h"

#include <QTest>

class TestTrafficFormat : public QObject
{
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
    void everyByteComesBack();
    void notTraffic_data();
    void notTraffic();
};

// Each row gives the raw bytes and the exact text they must become in a log line; the escape slot
// also checks that the same bytes survive the full line and come back from parsing.
void TestTrafficFormat::escape_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("an answer") << QByteArray("OK\r\n") << QByteArray("OK\\r\\n");
    QTest::newRow("blanks stay, even at the end") << QByteArray(" B 70 ") << QByteArray(" B 70 ");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\\\b");
    // A backslash that precedes literal "x41" is doubled, so the line cannot parse back as a
    // single hex-escaped byte.
    QTest::newRow("a backslash before an x") << QByteArray("\\x41") << QByteArray("\\\\x41");
    // The length 4 is passed because the literal starts with a NUL byte, which would otherwise end
    // the array at length zero.
    QTest::newRow("control codes") << QByteArray("\x00\x03\t\x1B", 4) << QByteArray("\\x00\\x03\\t\\x1B");
    QTest::newRow("DEL and above") << QByteArray("\x7F\x80\xA0\xFF") << QByteArray("\\x7F\\x80\\xA0\\xFF");
}

void TestTrafficFormat::escape()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, escaped);
    QCOMPARE(escapeTraffic(bytes), escaped);
    // A line is the time, a blank, RX for received bytes, a blank, the escaped bytes and one
    // newline, as the next comparison spells out.
    const QByteArray line = trafficLine("2026-12-13 18:40:01.130", TrafficDirection::Received, bytes);
    QCOMPARE(line, "2026-12-13 18:40:01.130 RX " + escaped + '\n');
    const auto entry = parseTrafficLine(line);
    QVERIFY(entry);
    QCOMPARE(entry->time, QByteArray("2026-12-13 18:40:01.130"));
    QCOMPARE(entry->direction, TrafficDirection::Received);
    QCOMPARE(entry->bytes, bytes);
}

// All 256 byte values are written in one chunk and then repeated three times (768 bytes). Each
// must stay a single line, so no raw newline may survive escaping, and each must parse back to the
// same bytes.
void TestTrafficFormat::everyByteComesBack()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    for (const QByteArray &bytes : {all, all.repeated(3)}) {
        const QByteArray line = trafficLine("2026-12-13 18:40:01.130", TrafficDirection::Sent, bytes);
        QCOMPARE(line.count('\n'), 1); // one chunk, one line
        QVERIFY(line.endsWith('\n'));
        const auto entry = parseTrafficLine(line);
        QVERIFY(entry);
        QCOMPARE(entry->direction, TrafficDirection::Sent);
        QCOMPARE(entry->bytes, bytes);
    }
    // Each value is also checked alone, so no byte relies on its neighbours to come back.
    for (int i = 0; i < 256; ++i) {
        const auto entry = parseTrafficLine(trafficLine("2026-12-13 18:40:01.130", TrafficDirection::Sent,
                                                        QByteArray(1, char(i))));
        QVERIFY(entry);
        QCOMPARE(entry->bytes, QByteArray(1, char(i)));
    }
}

// Lines the parser must reject: a note line, an empty line, an unknown direction, a missing time,
// an unknown escape, a hex escape with one digit or no hex digits, and a trailing lone backslash.
void TestTrafficFormat::notTraffic_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("a note") << QByteArray("# Vantor traffic log, started 2026-12-13 18:40:01.123 CET\n");
    QTest::newRow("empty") << QByteArray("\n");
    QTest::newRow("another direction") << QByteArray("2026-12-13 18:40:01.130 XX abc\n");
    QTest::newRow("no time") << QByteArray("TX abc\n");
    QTest::newRow("an unknown escape") << QByteArray("2026-12-13 18:40:01.130 TX a\\qb\n");
    QTest::newRow("half a byte") << QByteArray("2026-12-13 18:40:01.130 TX a\\x4\n");
    QTest::newRow("no hex") << QByteArray("2026-12-13 18:40:01.130 TX \\xZZ\n");
    QTest::newRow("a lone backslash at the end") << QByteArray("2026-12-13 18:40:01.130 TX abc\\\n");
}

void TestTrafficFormat::notTraffic()
{
    QFETCH(QByteArray, line);
    // An empty result means the line is not traffic.
    QVERIFY(!parseTrafficLine(line));
}

QTEST_GUILESS_MAIN(TestTrafficFormat)
#include "tst_trafficformat.moc"
