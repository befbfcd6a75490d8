// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boards/boardcatalogue.h"

#include <QTest>

// The catalogue checked row by row against the published table, written out
// here independently of the program's own data.
class TestBoardCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // One row per catalogue index from 0 to 19, holding every field that row() compares.
    void row_data();
    void row();
    void unusedRowsAreEmpty();
};

void TestBoardCatalogue::row_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("cts");
    QTest::addColumn<int>("dtr");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopCount");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("imageHeight");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<QString>("tabName");

    // A separator keeps the defaults every row gets before it is filled.
    auto separator = [](int index) {
        // Every separator carries "-" as caption, port "1", 9600 baud, parity "None", 8 data bits,
        // 1 stop bit, address "None", zero image size and no tab name.
        QTest::addRow("%d separator", index) << index << "-" << "" << "1" << "9600" << 0 << 0 << "None" << "8"
                                             << "1" << "None" << 0 << 0 << "";
    };
    // A board row always has port "1", parity "None" and 1 stop bit; the caption, tag, baud text,
    // handshake codes, data bits, address, image size and tab vary per call.
    auto board = [](int index, const char *caption, const char *tag, const char *baud, int cts, int dtr,
                    const char *dataBits, const char *address, int h, int w, const char *tab) {
        QTest::addRow("%d %s", index, tag) << index << caption << tag << "1" << baud << cts << dtr << "None"
                                          << dataBits << "1" << address << h << w << tab;
    };

    // Custom is the only row with empty port, parity and stop-bit texts, and it shares "8+" data
    // bits with row 10.
    QTest::addRow("0 Custom") << 0 << "Custom" << "Custom" << "" << "9600" << 0 << 0 << "" << "8+" << ""
                              << "None" << 265 << 436 << "Misc";
    separator(1);
    // The CTS and DTR codes are kept as the raw numbers the catalogue stores (-1, 0 or 1 here),
    // not as box states.
    board(2, "VQB021 with VQ370", "370", "9600", -1, 0, "8", "None", 171, 477, "LCD");
    board(3, "VQB021 with VQ370 and VQ140", "370/140", "2400", 0, 0, "8", "00", 171, 477, "LCD");
    board(4, "VQB021 with VQ380", "380", "9600", -1, 0, "8", "None", 171, 477, "LCD");
    board(5, "VQB021 with VQ380 and VQ140", "380/140", "2400", 0, 0, "8", "00", 171, 477, "LCD");
    separator(6);
    board(7, "VQB260 with VQ260", "260", "9600", 0, 0, "8", "None", 141, 495, "LED");
    // Baud texts may carry a trailing "A", as in "2400A" here and "9600A" on rows 10, 16 and 18.
    board(8, "VQB260 with VQ260 and VQ140", "260/140", "2400A", 0, 0, "8", "00", 141, 495, "LED");
    separator(9);
    board(10, "VQB140 with VQ140", "140", "9600A", 0, 0, "8+", "00", 265, 436, "Misc");
    separator(11);
    board(12, "VQB610 with VQ610 and VQ140", "610/140", "9600", 0, 0, "8", "00", 265, 419, "Stp2");
    board(13, "VQB610 with VQ630 and VQ140", "630/140", "9600", 0, 0, "8", "00", 265, 419, "Stp2");
    board(14, "VQB610 with VQ640 and VQ140", "640/140", "9600", 0, 0, "8", "00", 265, 419, "Stp2");
    separator(15);
    board(16, "VQB890 with VQ870", "870", "9600A", 1, 0, "8", "None", 265, 419, "Step");
    board(17, "VQB890 with VQ870 and VQ140", "870/140", "2400", 0, 0, "8", "00", 265, 419, "Step");
    board(18, "VQB890 with VQ890", "890", "9600A", -1, 1, "8", "None", 265, 419, "Step");
    board(19, "VQB890 with VQ890 and VQ140", "890/140", "2400", 0, 0, "8", "00", 265, 419, "Step");
}

void TestBoardCatalogue::row()
{
    QFETCH(int, index);
    // The catalogue is built afresh for each data row, so no row depends on an earlier one.
    const BoardEntry e = buildBoardCatalogue().at(index);
    QTEST(e.Caption, "caption");
    QTEST(e.Tag, "tag");
    QTEST(e.ComPort, "comPort");
    QTEST(e.Baud, "baud");
    // The handshake codes and image sizes are cast to int so that they match the int columns QTEST
    // compares them with.
    QTEST(int(e.CtsMode), "cts");
    QTEST(int(e.DtrMode), "dtr");
    QTEST(e.Parity, "parity");
    QTEST(e.DataBits, "dataBits");
    QTEST(e.StopCount, "stopCount");
    QTEST(e.Address, "address");
    QTEST(int(e.ImageHeight), "imageHeight");
    QTEST(int(e.ImageWidth), "imageWidth");
    QTEST(e.TabName, "tabName");
}

void TestBoardCatalogue::unusedRowsAreEmpty()
{
    const BoardCatalogue rows = buildBoardCatalogue();
    // The catalogue has 26 rows, and CatalogueLastBoardIndex names 19 as the last one in use,
    // leaving 20 to 25.
    QCOMPARE(int(rows.size()), 26);
    QCOMPARE(CatalogueLastBoardIndex, 19);
    // Each row past the last board must have every text field empty and its four number fields at
    // zero.
    for (int i = 20; i < 26; ++i) {
        const BoardEntry &e = rows[i];
        QVERIFY2(e.Caption.isEmpty() && e.Tag.isEmpty() && e.ComPort.isEmpty() && e.Baud.isEmpty()
                     && e.Parity.isEmpty() && e.DataBits.isEmpty() && e.StopCount.isEmpty()
                     && e.Address.isEmpty() && e.TabName.isEmpty(),
                 qPrintable(QString::number(i)));
        // The two handshake codes and the image height and width are checked together through
        // their sum.
        QCOMPARE(e.CtsMode + e.DtrMode + e.ImageHeight + e.ImageWidth, 0);
    }
}

QTEST_GUILESS_MAIN(TestBoardCatalogue)
#include "tst_boardcatalogue.moc"
