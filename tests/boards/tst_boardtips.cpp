// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boards/boardtips.h"

#include <QFile>
#include <QTest>

// Every tips text is checked, byte for byte, against its file in
// tests/data/tips (Latin-1, CR LF line ends as shown): a changed character,
// blank or line end anywhere in the program's copy fails its row. The files
// were first checked against digests computed outside the program from the
// published paragraph lists and layout rules.
class TestBoardTips : public QObject
{
    Q_OBJECT
private slots:
    void tips_data();
    void tips();
};

enum class Layout { Board, Custom, General };
Q_DECLARE_METATYPE(Layout)

namespace {
const QString crlf = QStringLiteral("\r\n");

QString tipsFile(const QByteArray &name)
{
    QFile f(QStringLiteral(VANTOR_TEST_DATA "/tips/") + QString::fromLatin1(name) + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
} // namespace

void TestBoardTips::tips_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("picturedTag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("golden");
    QTest::addColumn<Layout>("layout");

    // A board is chosen with its own picture shown.
    auto board = [](const char *tag, const char *title, const char *golden) {
        QTest::newRow(tag) << tag << tag << title << QByteArray(golden) << Layout::Board;
    };
    // One file under different titles is intended: those boards share their text.
    board("370/140", "VQB021 with VQ140 and VQ370", "board-370-140-380-140");
    board("380/140", "VQB021 with VQ140 and VQ380", "board-370-140-380-140");
    board("370", "VQB021 with VQ370", "board-370-380");
    board("380", "VQB021 with VQ380", "board-370-380");
    board("140", "VQB140 with VQ140", "board-140");
    board("260/140", "VQB260 with VQ140", "board-260-140");
    board("260", "VQB260 with VQ260", "board-260");
    board("610/140", "VQB610 with VQ140", "board-610-140");
    board("630/140", "VQB630 with VQ140", "board-630-140");
    board("640/140", "VQB640 with VQ140", "board-640-140");
    board("870/140", "VQB870 with VQ140", "board-870-140");
    board("870", "VQB870 with VQ870", "board-870");
    board("890/140", "VQB890 with VQ140", "board-890-140");
    board("890", "VQB890 with VQ890", "board-890");

    // "Custom" warns about the pictured board only when a real board is pictured.
    const QByteArray customWithPicture = "custom-board-pictured";
    const QByteArray customWithoutPicture = "custom-no-board-pictured";
    QTest::newRow("Custom, no picture shown")
        << "Custom" << "" << "Custom Board" << customWithoutPicture << Layout::Custom;
    QTest::newRow("Custom, Custom pictured")
        << "Custom" << "Custom" << "Custom Board" << customWithoutPicture << Layout::Custom;
    QTest::newRow("Custom, 370/140 pictured")
        << "Custom" << "370/140" << "Custom Board" << customWithPicture << Layout::Custom;
    QTest::newRow("Custom, 890 pictured")
        << "Custom" << "890" << "Custom Board" << customWithPicture << Layout::Custom;

    // Tags are matched exactly: anything else is "no board selected".
    const QByteArray general = "no-board-selected";
    QTest::newRow("empty tag") << "" << "" << "Vantor Utility" << general << Layout::General;
    QTest::newRow("lower-case custom") << "custom" << "370" << "Vantor Utility" << general << Layout::General;
    QTest::newRow("tag with trailing blank") << "370 " << "370" << "Vantor Utility" << general << Layout::General;
    QTest::newRow("chip order reversed") << "140/370" << "" << "Vantor Utility" << general << Layout::General;
}

void TestBoardTips::tips()
{
    QFETCH(QString, tag);
    QFETCH(QString, picturedTag);
    QFETCH(QByteArray, golden);
    QFETCH(Layout, layout);

    const BoardTips tips = boardTips(tag, picturedTag);
    QTEST(tips.title, "title");

    // The layout rules first, stated on their own so that a failure names the broken rule.
    if (layout == Layout::General) {
        QVERIFY2(tips.text.startsWith(crlf) && !tips.text.startsWith(crlf + crlf), "begins with one line end");
        QVERIFY2(!tips.text.endsWith(crlf), "no line end after the last paragraph");
    } else {
        QVERIFY2(!tips.text.startsWith(crlf), "no leading line end");
        QVERIFY2(tips.text.endsWith(crlf + crlf) && !tips.text.endsWith(crlf + crlf + crlf),
                 "ends with one empty line");
    }
    // A board's "TEST:" heading follows an empty line and sits directly above
    // the instructions in parentheses.
    const int testHeadings = layout == Layout::Board ? 1 : 0;
    QCOMPARE(tips.text.count(QStringLiteral("TEST:")), testHeadings);
    QCOMPARE(tips.text.count(crlf + crlf + QStringLiteral("TEST:") + crlf + QLatin1Char('(')), testHeadings);

    const QString expected = tipsFile(golden);
    QVERIFY2(!expected.isEmpty(), golden.constData());
    QCOMPARE(tips.text, expected);
}

QTEST_GUILESS_MAIN(TestBoardTips)
#include "tst_boardtips.moc"
