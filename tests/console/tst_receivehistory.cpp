// SPDX-License-Identifier: GPL-3.0-or-later
// The receive window's other views: arrival times and hex, over the
// history of what came in.

#include "core/console/receivehistory.h"

#include <QDateTime>
#include <QTest>

class TestReceiveHistory : public QObject
{
    Q_OBJECT
private slots:
    void hexOfEveryByteValue_data();
    void hexOfEveryByteValue();
    void hexRunsOnOrStartsAtEachChunk();
    void hexLinesStayWhenTheOldestGo();
    void timesStartEachChunksLine();
    void keepsItsCapacity();
};

namespace {

// 18:40:01.152 today, in local time.
qint64 at(int ms = 152)
{
    // The timestamp falls at 18:40:01 plus ms milliseconds in local time, so at(152) renders as
    // "18:40:01.152" and at(1) as "18:40:01.001", which the expected strings below depend on.
    return QDateTime(QDate::currentDate(), QTime(18, 40, 1, ms)).toMSecsSinceEpoch();
}

QStringList lines(const QString &text)
{
    // Every rendered line ends in CRLF, so splitting leaves one empty last element, which is
    // dropped: "a\r\nb\r\n" gives {"a","b"}, and empty text gives an empty list.
    QStringList all = text.split(QStringLiteral("\r\n"));
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

} // namespace

void TestReceiveHistory::hexOfEveryByteValue_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("control codes") << 0 << "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................";
    QTest::newRow("punctuation") << 2 << "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./";
    QTest::newRow("DEL") << 7 << "70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F  pqrstuvwxyz{|}~.";
    QTest::newRow("C1 codes") << 9 << "90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F  ................";
    QTest::newRow("Latin-1") << 15
                             << QString::fromLatin1("F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  "
                                                    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF");
}

void TestReceiveHistory::hexOfEveryByteValue()
{
    QFETCH(int, line);
    QFETCH(QString, shown);
    ReceiveHistory history(8192);
    QByteArray all;
    // All 256 byte values go in as one chunk, so the dump is exactly sixteen full lines.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    history.addBytes(at(), all);
    const QStringList hex = lines(renderHex(history, false));
    QCOMPARE(hex.size(), 16);
    QCOMPARE(hex.at(line), shown);
}

void TestReceiveHistory::hexRunsOnOrStartsAtEachChunk()
{
    ReceiveHistory history(8192);
    // Without times, bytes run on across chunks: the 4 bytes of "OK\r\n" and the first 12 of the
    // next chunk fill one line, and "CDEF" starts the second. The note takes a line of its own
    // without its CRLF, and "Z" then starts a fresh line. Short lines pad the hex column, so the
    // text always begins in the same column.
    history.addBytes(at(152), "OK\r\n");
    history.addBytes(at(160), "0123456789ABCDEF");
    history.addNote(at(170), QStringLiteral("--<disconnected>--\r\n"));
    history.addBytes(at(180), "Z");

    QCOMPARE(lines(renderHex(history, false)),
             QStringList({QStringLiteral("4F 4B 0D 0A 30 31 32 33 34 35 36 37 38 39 41 42  OK..0123456789AB"),
                          QStringLiteral("43 44 45 46                                      CDEF"),
                          QStringLiteral("--<disconnected>--"),
                          QStringLiteral("5A                                               Z")}));
    const QString pad(15, QLatin1Char(' '));
    // With times, each chunk starts its own stamped line, so the 16-byte chunk fills exactly one
    // line and is not split.
    QCOMPARE(lines(renderHex(history, true)),
             QStringList({QStringLiteral("[18:40:01.152] 4F 4B 0D 0A                                      OK.."),
                          QStringLiteral("[18:40:01.160] 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  0123456789ABCDEF"),
                          QStringLiteral("[18:40:01.170] --<disconnected>--"),
                          QStringLiteral("[18:40:01.180] 5A                                               Z")}));
    // Seventeen bytes overflow one line. The seventeenth wraps to an unstamped line that is
    // indented 15 spaces, the width of "[18:40:01.190] ", and "78" is padded to the same hex width
    // before "x".
    history.addBytes(at(190), QByteArray(17, 'x'));
    const QStringList withTimes = lines(renderHex(history, true));
    QCOMPARE(withTimes.last(), pad + QStringLiteral("78") + QString(46, QLatin1Char(' ')) + QStringLiteral(" x"));
}

// Bytes that run on keep their lines while the oldest are dropped: the
// first line shows what is left of its sixteen, in their columns; after a
// note the bytes start a line of their own again.
void TestReceiveHistory::hexLinesStayWhenTheOldestGo()
{
    // Capacity is 40, and 32 + 13 = 45, so the first 5 bytes go. The dump starts with a "... "
    // line, and the first data line blanks the 5 dropped columns in both halves: 15 spaces of hex,
    // and the text shifted by 5.
    ReceiveHistory history(40);
    history.addBytes(at(), "0123456789ABCDEF0123456789ABCDEF");
    history.addBytes(at(), "ghijklmnopqrs"); // 45 bytes: the oldest 5 go
    const QString blanks(15, QLatin1Char(' '));
    QCOMPARE(lines(renderHex(history, false)),
             QStringList({QStringLiteral("... "),
                          blanks + QStringLiteral("35 36 37 38 39 41 42 43 44 45 46       56789ABCDEF"),
                          QStringLiteral("30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  0123456789ABCDEF"),
                          QStringLiteral("67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73           ghijklmnopqrs")}));
    history.addNote(at(), QStringLiteral("--<disconnected>--"));
    history.addBytes(at(), "Z");
    // After this trim, the second line still begins with blank columns from the dropped bytes. "Z"
    // starts a line after the note, and the sixteen 'y' run on after it, leaving one 'y' for the
    // next line.
    history.addBytes(at(), QByteArray(16, 'y')); // the first chunk goes, and a note's worth more
    const QStringList hex = lines(renderHex(history, false));
    QCOMPARE(hex.at(1).left(15), blanks);
    QCOMPARE(hex.mid(2), QStringList({QStringLiteral("--<disconnected>--"),
                                      QStringLiteral("5A 79 79 79 79 79 79 79 79 79 79 79 79 79 79 79  Zyyyyyyyyyyyyyyy"),
                                      QStringLiteral("79                                               y")}));
}

void TestReceiveHistory::timesStartEachChunksLine()
{
    ReceiveHistory history(8192);
    // Each chunk starts a new stamped line, so "P=12" gets a line break although it had none. A CR
    // byte shows as "<13>" and a LF byte as "<10>", each followed by a break, and the note's own
    // CRLF ends its line once.
    history.addBytes(at(152), "OK\r\n");
    history.addBytes(at(153), "P=12");
    history.addBytes(at(154), "0\r");
    history.addNote(at(155), QStringLiteral("--<Closed Receiver>--\r\n"));
    QCOMPARE(renderWithTimes(history), QStringLiteral("[18:40:01.152] OK<13>\r\n<10>\r\n"
                                                      "[18:40:01.153] P=12\r\n"
                                                      "[18:40:01.154] 0<13>\r\n"
                                                      "[18:40:01.155] --<Closed Receiver>--\r\n"));
}

void TestReceiveHistory::keepsItsCapacity()
{
    // Capacity is 10. Six bytes fit, but twelve do not, so 2 bytes leave the oldest chunk, which
    // keeps "cdef", and trimmed() turns true.
    ReceiveHistory history(10);
    history.addBytes(at(1), "abcdef");
    QVERIFY(!history.trimmed());
    history.addBytes(at(2), "ghijkl");
    QVERIFY(history.trimmed());
    QCOMPARE(history.entries().size(), std::size_t(2));
    QCOMPARE(history.entries().front().bytes, QByteArray("cdef"));
    QVERIFY(renderWithTimes(history).startsWith(QStringLiteral("... \r\n[18:40:01.001] cdef\r\n")));
    // A chunk of 25 bytes, larger than the capacity, keeps only its newest 10 and pushes out every
    // older chunk.
    history.addBytes(at(3), QByteArray(25, 'z')); // more than it holds: the newest part
    QCOMPARE(history.entries().size(), std::size_t(1));
    QCOMPARE(history.entries().front().bytes, QByteArray(10, 'z'));
    // clear() empties the entries and also resets trimmed().
    history.clear();
    QVERIFY(history.entries().empty());
    QVERIFY(!history.trimmed());
}

QTEST_GUILESS_MAIN(TestReceiveHistory)
#include "tst_receivehistory.moc"
