// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/comsettingsvalues.h"

#include <QTest>

// The settings snapshot's readings: list texts by position, the port string
// the serial link is opened with, and the caption numbers.
class TestComSettingsValues : public QObject
{
    Q_OBJECT
private slots:
    void listTexts_data();
    void listTexts();
    void portSettings_data();
    void portSettings();
    void captionNumbers_data();
    void captionNumbers();
    void rtsCts_data();
    void rtsCts();
};

namespace {

// Passed through the data table as an int column and cast back in listTexts.
enum class List { Port, Baud, Parity, Data, Stop, Address };

QString textAt(List list, int index)
{
    // A default snapshot with only one index set, so the text can come from that field alone.
    ComSettingsValues v;
    switch (list) {
    case List::Port: v.comIndex = index; return v.portText();
    case List::Baud: v.baudIndex = index; return v.baudText();
    case List::Parity: v.parityIndex = index; return v.parityText();
    case List::Data: v.dataIndex = index; return v.dataText();
    case List::Stop: v.stopIndex = index; return v.stopText();
    case List::Address: v.addrIndex = index; return v.addrText();
    }
    // Reached only for a value outside the enum's six members.
    return QString();
}

} // namespace

void TestComSettingsValues::listTexts_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    const struct
    {
        const char *name;
        List list;
        QString first;
        QString last;
        // Number of items in the list. The first and last rows use positions 0 and count - 1, and
        // -1, count and -2 must all read empty; for example, the baud list has 16 items, so index
        // 15 is "921600" and index 16 is empty.
        int count;
    } lists[] = {{"port", List::Port, QStringLiteral("1"), QStringLiteral("4"), 4},
                 {"baud", List::Baud, QStringLiteral("300"), QStringLiteral("921600"), 16},
                 {"parity", List::Parity, QStringLiteral("Mark"), QStringLiteral("None"), 5},
                 {"data bits", List::Data, QStringLiteral("7"), QStringLiteral("8"), 2},
                 {"stop bits", List::Stop, QStringLiteral("1"), QStringLiteral("2"), 2},
                 {"address", List::Address, QStringLiteral("None"), QStringLiteral("07"), 9}};
    for (const auto &l : lists) {
        const QString name = QString::fromLatin1(l.name);
        QTest::newRow(qPrintable(name + QStringLiteral(", first"))) << int(l.list) << 0 << l.first;
        QTest::newRow(qPrintable(name + QStringLiteral(", last"))) << int(l.list) << l.count - 1 << l.last;
        QTest::newRow(qPrintable(name + QStringLiteral(", no selection"))) << int(l.list) << -1 << QString();
        QTest::newRow(qPrintable(name + QStringLiteral(", one past the end"))) << int(l.list) << l.count << QString();
        QTest::newRow(qPrintable(name + QStringLiteral(", below -1"))) << int(l.list) << -2 << QString();
    }
    // Items inside the lists, where a table could be shifted by one.
    QTest::newRow("baud, the start-up rate") << int(List::Baud) << 5 << QStringLiteral("9600");
    QTest::newRow("baud, 56000 before 57600") << int(List::Baud) << 10 << QStringLiteral("56000");
    QTest::newRow("baud, 57600 where it always was") << int(List::Baud) << 11 << QStringLiteral("57600");
    QTest::newRow("baud, the first fast rate") << int(List::Baud) << 12 << QStringLiteral("115200");
    QTest::newRow("parity, start-up") << int(List::Parity) << 4 << QStringLiteral("None");
    QTest::newRow("parity, odd") << int(List::Parity) << 2 << QStringLiteral("Odd");
    QTest::newRow("address, first number") << int(List::Address) << 1 << QStringLiteral("00");
    QTest::newRow("address, two digits") << int(List::Address) << 4 << QStringLiteral("03");
}

void TestComSettingsValues::listTexts()
{
    QFETCH(int, list);
    QFETCH(int, index);
    QTEST(textAt(List(list), index), "text");
}

void TestComSettingsValues::portSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QString>("settings");
    QTest::newRow("start-up") << 5 << 4 << 1 << 0 << "9600,N,8,1";
    // Parity position 0 is "Mark", written as M; data 0 is "7" and stop 1 is "2".
    QTest::newRow("mark parity, seven bits, two stops") << 11 << 0 << 0 << 1 << "57600,M,7,2";
    QTest::newRow("even") << 0 << 1 << 1 << 0 << "300,E,8,1";
    QTest::newRow("odd") << 7 << 2 << 1 << 0 << "19200,O,8,1";
    QTest::newRow("space") << 3 << 3 << 0 << 0 << "2400,S,7,1";
    // With all four parts unselected, each part is empty and only the three commas remain.
    QTest::newRow("nothing selected") << -1 << -1 << -1 << -1 << ",,,";
    QTest::newRow("fast rate") << 12 << 4 << 1 << 0 << "115200,N,8,1";
    QTest::newRow("fastest rate") << 15 << 1 << 0 << 1 << "921600,E,7,2";
    // Baud 16 is one past the end, so only the baud part is empty.
    QTest::newRow("baud out of range") << 16 << 4 << 1 << 0 << ",N,8,1";
}

void TestComSettingsValues::portSettings()
{
    ComSettingsValues v;
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, data);
    QFETCH(int, stop);
    v.baudIndex = baud;
    v.parityIndex = parity;
    v.dataIndex = data;
    v.stopIndex = stop;
    QTEST(v.portSettings(), "settings");
}

void TestComSettingsValues::captionNumbers_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("value");
    QTest::newRow("OFF") << "OFF" << 0;
    QTest::newRow("size") << "8192" << 8192;
    QTest::newRow("signed format") << " 25" << 25;
    // A minus sign is read, so "-1" gives -1 rather than 0.
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("number then text") << "512xyz" << 512;
}

void TestComSettingsValues::captionNumbers()
{
    QFETCH(QString, caption);
    QFETCH(int, value);
    // Each caption read on its own, so a reading taken from the wrong one shows.
    ComSettingsValues v;
    // The other two captions hold 7 and 9, so a reading taken from the wrong caption gives the
    // wrong number.
    v.buffIn = caption;
    v.buffOut = QStringLiteral("7");
    v.xmtDelay = QStringLiteral("9");
    QCOMPARE(v.buffInSize(), value);
    QCOMPARE(v.buffOutSize(), 7);
    QCOMPARE(v.xmtDelayMs(), 9);
    // A fresh snapshot for each caption; default captions read as 0, which the checks below rely
    // on.
    v = ComSettingsValues();
    v.buffOut = caption;
    QCOMPARE(v.buffOutSize(), value);
    QCOMPARE(v.buffInSize(), 0);
    v = ComSettingsValues();
    v.xmtDelay = caption;
    QCOMPARE(v.xmtDelayMs(), value);
    QCOMPARE(v.buffOutSize(), 0);
}

void TestComSettingsValues::rtsCts_data()
{
    QTest::addColumn<int>("cts");
    QTest::addColumn<bool>("rtsCts");
    QTest::newRow("clear") << 0 << false;
    QTest::newRow("ticked") << 1 << true;
    QTest::newRow("greyed counts as off") << 2 << false;
}

void TestComSettingsValues::rtsCts()
{
    QFETCH(int, cts);
    ComSettingsValues v;
    v.ctsValue = cts;
    v.dtrValue = 1; // the other box does not count
    QTEST(v.rtsCts(), "rtsCts");
}

// The snapshot is tested without any widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestComSettingsValues)
#include "tst_comsettingsvalues.moc"
