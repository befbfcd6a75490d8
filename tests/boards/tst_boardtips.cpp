#include "core/boards/boardtips.h"

#include <QCryptographicHash>
#include <QTest>

// Every tips text is checked against the SHA-256 digest of its Latin-1 bytes.
// The digests were computed outside the program from the published paragraph
// lists and layout rules, so a changed character, blank or line end anywhere
// in the program's copy fails its row.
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
}

void TestBoardTips::tips_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("picturedTag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("sha256");
    QTest::addColumn<Layout>("layout");

    // A board is chosen with its own picture shown.
    auto board = [](const char *tag, const char *title, const char *sha256) {
        QTest::newRow(tag) << tag << tag << title << QByteArray(sha256) << Layout::Board;
    };
    // Identical digests under different titles are intended: those boards share their text.
    board("370/140", "VQB021 with VQ140 and VQ370", "faf2a93e49cdf36ad7bd89edeefcb55a321ba5ad9762b685a1c4520d404592cc");
    board("380/140", "VQB021 with VQ140 and VQ380", "faf2a93e49cdf36ad7bd89edeefcb55a321ba5ad9762b685a1c4520d404592cc");
    board("370", "VQB021 with VQ370", "2f781edb03881396978d4c3c5926eab97393ef0cdc0243f542c8ef8f77ec93bb");
    board("380", "VQB021 with VQ380", "2f781edb03881396978d4c3c5926eab97393ef0cdc0243f542c8ef8f77ec93bb");
    board("140", "VQB140 with VQ140", "9877886916fe6b8b4898edb721d44b99ad8ee2885521061805f5aea0662a5698");
    board("260/140", "VQB260 with VQ140", "b8422ba66b758e44a5e083af463c9184f4772f7c241b0a5fc06f3789a8f4a5ff");
    board("260", "VQB260 with VQ260", "f4003c719b3a4a889648a6b53f60cf5216ab988757e2753f7758e5efafc52fff");
    board("610/140", "VQB610 with VQ140", "0508616fa5187c69430d1d74523b514f0ae24ac9f2fc7bee9779d5a0c8ca60b5");
    board("630/140", "VQB630 with VQ140", "35a5bceea46721ea55f6f1caef43c3c12081393d1e05ee7e49a5dee6ec3eaf0d");
    board("640/140", "VQB640 with VQ140", "093ca9ed8e76722fa57ef2c935f709a133ab2a353285ae645003e485345fe506");
    board("870/140", "VQB870 with VQ140", "997ecc634bcd65ebe7d60cc67b476cbc5466a9f6b37cc76a49fc9459766794c3");
    board("870", "VQB870 with VQ870", "24b64be7972d7434f8df0a713e6af335b0145df0f38fa6183fb4ea7bc0b89ed8");
    board("890/140", "VQB890 with VQ140", "3a45f0823bf0696cbc380b7dbd61ed78fb96dcbddeadc8ec9600350f206f332c");
    board("890", "VQB890 with VQ890", "9d36d86aa456234ece731d0278d6c65871c14c714100976a4bdea9135efbe164");

    // "Custom" warns about the pictured board only when a real board is pictured.
    const QByteArray customWithPicture = "6864cebd1b0b8095440679a369892bdf8e79612c95c4eec1de86c41e3b1e79b5";
    const QByteArray customWithoutPicture = "e019b86226e0fd17b9a3b0dc40d8e6d8ecb5c36b98da2b042e7fb63ff5ebb3cc";
    QTest::newRow("Custom, no picture shown")
        << "Custom" << "" << "Custom Board" << customWithoutPicture << Layout::Custom;
    QTest::newRow("Custom, Custom pictured")
        << "Custom" << "Custom" << "Custom Board" << customWithoutPicture << Layout::Custom;
    QTest::newRow("Custom, 370/140 pictured")
        << "Custom" << "370/140" << "Custom Board" << customWithPicture << Layout::Custom;
    QTest::newRow("Custom, 890 pictured")
        << "Custom" << "890" << "Custom Board" << customWithPicture << Layout::Custom;

    // Tags are matched exactly: anything else is "no board selected".
    const QByteArray general = "1d7276940970b4a67be9431077cd2a500e45268bd1aa3fa08c80c43a0fc0113d";
    QTest::newRow("empty tag") << "" << "" << "Vantor Utility" << general << Layout::General;
    QTest::newRow("lower-case custom") << "custom" << "370" << "Vantor Utility" << general << Layout::General;
    QTest::newRow("tag with trailing blank") << "370 " << "370" << "Vantor Utility" << general << Layout::General;
    QTest::newRow("chip order reversed") << "140/370" << "" << "Vantor Utility" << general << Layout::General;
}

void TestBoardTips::tips()
{
    QFETCH(QString, tag);
    QFETCH(QString, picturedTag);
    QFETCH(QByteArray, sha256);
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

    const QByteArray digest = QCryptographicHash::hash(tips.text.toLatin1(), QCryptographicHash::Sha256).toHex();
    QVERIFY2(digest == sha256, qPrintable(QStringLiteral("unexpected text:\n") + tips.text));
}

QTEST_GUILESS_MAIN(TestBoardTips)
#include "tst_boardtips.moc"
