// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boards/boardpresets.h"

#include <QTest>

// Registers BoardEntry with Qt's meta-type system so that a whole row can be a QTest data column.
Q_DECLARE_METATYPE(BoardEntry)

// The locking rule of a board row: which fields the board fixes and how the
// handshake boxes end up. Rows are written out here, not taken from the
// catalogue, so that each case shows the one value it turns on.
class TestBoardPresets : public QObject
{
    Q_OBJECT
private slots:
    void locks_data();
    void locks();
    void selections_data();
    void selections();
    void handshakeCodes_data();
    void handshakeCodes();
};

namespace {

// Builds a catalogue-like row with caption "board", port "1", parity "None", 1 stop bit and
// address "None", so that each case differs only in tag, baud text, handshake codes and data bits.
BoardEntry row(const char *tag, const char *baud, qint16 cts, qint16 dtr, const char *dataBits)
{
    BoardEntry e;
    e.Caption = QStringLiteral("board");
    e.Tag = QString::fromLatin1(tag);
    e.ComPort = QStringLiteral("1");
    e.Baud = QString::fromLatin1(baud);
    e.CtsMode = cts;
    e.DtrMode = dtr;
    e.Parity = QStringLiteral("None");
    e.DataBits = QString::fromLatin1(dataBits);
    e.StopCount = QStringLiteral("1");
    e.Address = QStringLiteral("None");
    return e;
}

// B baud, P parity, D data bits, S stop bits, A address: upper case = free.
QString lockLetters(const BoardPresets &p)
{
    // The order of the flags matches the letters "BPDSA", so the flag at index i sets letter i.
    const bool locked[] = {p.baudLocked, p.parityLocked, p.dataBitsLocked, p.stopBitsLocked, p.addressLocked};
    QString letters;
    for (int i = 0; i < 5; ++i) {
        const QChar c = QLatin1String("BPDSA")[i];
        // A locked field gives the lower-case letter; with only the address free the result is
        // "bpdsA".
        letters += locked[i] ? c.toLower() : c;
    }
    return letters;
}

// Final value and e(nabled)/d(isabled) of CTS, then DTR: "1d0e".
QString boxes(const BoardPresets &p)
{
    // For ctsFinal 2 locked and dtrFinal 0 unlocked the text is "2d0e".
    return QString::number(p.ctsFinal) + (p.ctsLocked ? QLatin1Char('d') : QLatin1Char('e'))
        + QString::number(p.dtrFinal) + (p.dtrLocked ? QLatin1Char('d') : QLatin1Char('e'));
}

} // namespace

void TestBoardPresets::locks_data()
{
    QTest::addColumn<BoardEntry>("entry");
    QTest::addColumn<QString>("locks");
    QTest::addColumn<QString>("boxes");
    // Takes ctsValue then dtrValue; codes -1, 0 and 1 give 1, 0 and 2, so a row with codes -1 and
    // 0 reads "10".
    QTest::addColumn<QString>("defaults"); // CTS and DTR values as the row sets them
    QTest::addColumn<bool>("adaptive");
    QTest::addColumn<bool>("network");

    QTest::newRow("fixed chip: everything locked, ticked CTS fixed")
        << row("370", "9600", -1, 0, "8") << "bpdsa" << "1d0d" << "10" << false << false;
    QTest::newRow("network chip: address free, boxes fixed as set")
        << row("370/140", "2400", 0, 0, "8") << "bpdsA" << "0d0d" << "00" << false << true;
    // Tag "999/140" is not in the catalogue; it ends in "140", so it counts as a network chip, and
    // DTR code 5 gives 2 just as code 1 does.
    QTest::newRow("network chip keeps a greyed box greyed")
        << row("999/140", "2400", 1, 5, "8") << "bpdsA" << "2d2d" << "22" << false << true;
    // Only the trailing "A" on "2400A" frees the baud list; parity, data bits and stop bits stay
    // locked.
    QTest::newRow("adaptive rate frees the baud list")
        << row("260/140", "2400A", 0, 0, "8") << "BpdsA" << "0d0d" << "00" << true << true;
    // The "+" on "8+" frees parity and data bits, while stop bits stay locked.
    QTest::newRow("free format keeps stop bits fixed")
        << row("140", "9600A", 0, 0, "8+") << "BPDsA" << "0d0d" << "00" << true << true;
    // CTS code 1 sets ctsValue to 2, yet the box ends at 0 and enabled on a chip whose tag does
    // not end in "140".
    QTest::newRow("greyed CTS on a plain chip ends clear and free")
        << row("870", "9600A", 1, 0, "8") << "Bpdsa" << "0e0d" << "20" << true << false;
    QTest::newRow("greyed DTR beside a ticked CTS")
        << row("890", "9600A", -1, 1, "8") << "Bpdsa" << "1d0e" << "12" << true << false;
    QTest::newRow("Custom frees every field and both boxes")
        << row("Custom", "9600", 0, 0, "8+") << "BPDSA" << "0e0e" << "00" << false << false;
    // Tag "Custom" overrides the fixed "8" data bits and both codes: every letter is upper case
    // and both boxes are enabled, with values 1 and 2.
    QTest::newRow("Custom with a fixed format still frees it")
        << row("Custom", "9600", -1, 1, "8") << "BPDSA" << "1e2e" << "12" << false << false;
    // The last three characters of "1400" are "400", not "140", so nothing is freed and
    // networkChip stays false.
    QTest::newRow("only the last three characters name the network chip")
        << row("1400", "9600", 0, 0, "8") << "bpdsa" << "0d0d" << "00" << false << false;
    // "A9600" ends in "0", so the rate is not adaptive and the baud list stays locked.
    QTest::newRow("\"A\" only counts at the end of the rate")
        << row("370", "A9600", 0, 0, "8") << "bpdsa" << "0d0d" << "00" << false << false;
}

void TestBoardPresets::locks()
{
    QFETCH(BoardEntry, entry);
    const BoardPresets p = boardPresets(entry);
    QTEST(lockLetters(p), "locks");
    QTEST(boxes(p), "boxes");
    // The raw box values the row implies, before locking changes them, are joined as two digits.
    QTEST(QString::number(p.ctsValue) + QString::number(p.dtrValue), "defaults");
    QTEST(p.adaptiveBaud, "adaptive");
    QTEST(p.networkChip, "network");
}

void TestBoardPresets::selections_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("wantBaud");
    QTest::addColumn<QString>("wantData");

    QTest::newRow("plain numbers") << "2400" << "8" << "2400" << "8";
    // The baud and data-bit entries are the leading number only: "9600A" gives "9600" and "8+"
    // gives "8".
    QTest::newRow("suffixes dropped") << "9600A" << "8+" << "9600" << "8";
    QTest::newRow("leading blanks dropped") << " 300" << " 7+" << "300" << "7";
    // Empty texts have no number and yield "0" for both.
    QTest::newRow("no number reads 0") << "" << "" << "0" << "0";
}

void TestBoardPresets::selections()
{
    QFETCH(QString, baud);
    QFETCH(QString, dataBits);
    // The helper row's empty baud and data texts are replaced per case, and the other fields are
    // set to values unlike the helper's defaults so that a copied default would fail.
    BoardEntry e = row("370", "", 0, 0, "");
    e.Baud = baud;
    e.DataBits = dataBits;
    e.ComPort = QStringLiteral("3");
    e.Parity = QStringLiteral("Even");
    e.StopCount = QStringLiteral("2");
    e.Address = QStringLiteral("00");
    const BoardPresets p = boardPresets(e);
    QTEST(p.baud, "wantBaud");
    QTEST(p.dataBits, "wantData");
    // The other entries are selected by their text exactly as the row has it.
    QCOMPARE(p.comPort, QStringLiteral("3"));
    QCOMPARE(p.parity, QStringLiteral("Even"));
    QCOMPARE(p.stopBits, QStringLiteral("2"));
    QCOMPARE(p.address, QStringLiteral("00"));
}

void TestBoardPresets::handshakeCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    // Maps each stored handshake code to a check-box value: 1 ticked, 0 clear, 2 greyed.
    QTest::newRow("-1 ticked") << -1 << 1;
    QTest::newRow("0 clear") << 0 << 0;
    QTest::newRow("1 greyed") << 1 << 2;
    // Code -2 gives 2 like code 1, so more than one code ends greyed.
    QTest::newRow("-2 greyed") << -2 << 2;
}

void TestBoardPresets::handshakeCodes()
{
    QFETCH(int, code);
    QTEST(handshakeBoxValue(qint16(code)), "value");
}

QTEST_GUILESS_MAIN(TestBoardPresets)
#include "tst_boardpresets.moc"
