// SPDX-License-Identifier: GPL-3.0-or-later
// The reply a script waits for: a match is found wherever the reads cut it
// and however much one read brings, while the buffer stays bounded.

#include "core/script/replybuffer.h"

#include <QTest>

class TestReplyBuffer : public QObject
{
    Q_OBJECT
private slots:
    void watchFindsText_data();
    void watchFindsText();
    void staysBounded();
};

namespace {

QByteArray filler(qsizetype size)
{
    return QByteArray(size, 'x');
}

} // namespace

void TestReplyBuffer::watchFindsText_data()
{
    QTest::addColumn<QByteArrayList>("before"); // in the reply before the wait starts
    QTest::addColumn<QByteArrayList>("reads");  // arriving during the wait, one append each
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");

    const QByteArray mb5 = filler(5 * ReplyBuffer::Capacity);
    QTest::newRow("text at the start of one read far larger than the buffer")
        << QByteArrayList() << QByteArrayList{"MARK-OK" + mb5} << QByteArray("MARK-OK") << true;
    QTest::newRow("text split across a read that overflows the buffer")
        << QByteArrayList() << QByteArrayList{filler(ReplyBuffer::Capacity - 3) + "MAR", "K-OK" + mb5}
        << QByteArray("MARK-OK") << true;
    QTest::newRow("text split across three reads")
        << QByteArrayList() << QByteArrayList{"..M", "ARK", "-OK.."} << QByteArray("MARK-OK") << true;
    QTest::newRow("split between the reply before the wait and the first read")
        << QByteArrayList{"P"} << QByteArrayList{"=0030"} << QByteArray("P=") << true;
    QTest::newRow("already in the reply when the wait starts")
        << QByteArrayList{"P=0030\r"} << QByteArrayList() << QByteArray("P=") << true;
    QTest::newRow("not there") << QByteArrayList{"P"} << QByteArrayList{"-", mb5} << QByteArray("P=") << false;
    QTest::newRow("any byte") << QByteArrayList() << QByteArrayList{"\r"} << QByteArray() << true;
    QTest::newRow("any byte, nothing came") << QByteArrayList() << QByteArrayList() << QByteArray() << false;
    QTest::newRow("longer than half the buffer, split at the cut")
        << QByteArrayList()
        << QByteArrayList{filler(ReplyBuffer::Capacity / 2) + QByteArray(ReplyBuffer::Capacity / 2, 'M'),
                          QByteArray(ReplyBuffer::Capacity / 2, 'M') + "!"}
        << QByteArray(ReplyBuffer::Capacity, 'M') + '!' << true;
}

void TestReplyBuffer::watchFindsText()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, reads);
    QFETCH(QByteArray, text);
    QFETCH(bool, found);

    ReplyBuffer reply;
    for (const QByteArray &read : before)
        reply.append(read);
    reply.watch(text);
    for (const QByteArray &read : reads)
        reply.append(read);
    QCOMPARE(reply.watchedFound(), found);
    QVERIFY(reply.bytes().size() <= qMax(ReplyBuffer::Capacity, text.size()));
}

// A line sent starts the reply afresh, also for a watch under way; a chip
// that talks without end keeps the buffer within its capacity.
void TestReplyBuffer::staysBounded()
{
    ReplyBuffer reply;
    reply.watch("OK");
    reply.append("OK");
    QVERIFY(reply.watchedFound());
    reply.clear();
    QVERIFY(!reply.watchedFound());
    for (int i = 0; i < 100; ++i) {
        reply.append(filler(100'000));
        QVERIFY(reply.bytes().size() <= ReplyBuffer::Capacity);
    }
    QVERIFY(!reply.watchedFound());
    reply.append("O");
    reply.append("K");
    QVERIFY(reply.watchedFound());
}

QTEST_GUILESS_MAIN(TestReplyBuffer)
#include "tst_replybuffer.moc"
