#include "script/insertcontrol.h"

#include <QTest>

namespace {

const QString notesCaption = QStringLiteral("<Notes>   .. not transmitted. ");
const QString jumpCaption = QStringLiteral("<Jump>    .. Jump to marker location.");

SetupValues someSettings()
{
    SetupValues v;
    v.port = QStringLiteral("2");
    v.baud = QStringLiteral("19200");
    v.parity = QStringLiteral("Even");
    v.dataBits = QStringLiteral("7");
    v.stopBits = QStringLiteral("2");
    v.cts = 2; // greyed counts as ticked
    v.dtr = 0;
    v.rcvBuffer = QStringLiteral("OFF");
    v.xmtBuffer = QStringLiteral("4096");
    v.rcvNull = 1;
    v.delay = QStringLiteral(" 5");
    v.autoCR = false;
    v.address = QStringLiteral("03");
    return v;
}

} // namespace

class TestInsertControl : public QObject
{
    Q_OBJECT
private slots:
    void controlTexts_data();
    void controlTexts();
    void placement_data();
    void placement();
    void setupBlockLines();
};

void TestInsertControl::controlTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret"); // -1: after the whole text
    QTest::newRow("notes") << 2 << notesCaption << "" << "--<notes>" << -1;
    QTest::newRow("prompt") << 3 << "<Prompt> .. prompt user to continue." << "" << "--<prompt> Continue?" << -1;
    QTest::newRow("input") << 4 << "<Input>    .. prompt user for script variable." << ""
                           << "--<input><prompt/response>" << -1;
    QTest::newRow("branch") << 6 << "<Branch> .. prompt user for Y/N branch or cancel download." << ""
                            << "--<branch><YY><NN> Did you see results?" << -1;
    QTest::newRow("jump: caret after the label") << 7 << jumpCaption << "" << "--<jump><Loc> ...insert target"
                                                 << 13;
    QTest::newRow("loop: caret after label and count")
        << 8 << "<Loop>    .. Loop to marker location for count." << ""
        << "--<loop><Loc><0> ...insert target and count" << 16;
    QTest::newRow("marker") << 9 << "<Marker> .. target location for Jump, Loop, or Yes/No branch." << ""
                            << "--<marker><Loc> ...insert target" << 15;
    QTest::newRow("ascii") << 11 << "<Ascii>     .. <Dec> or [Hex] codes embedded in line." << "" << "--<ascii>" << -1;
    QTest::newRow("delay") << 12 << "<Delay>   .. value x 1/10 Second between all subsequent lines." << ""
                           << "--<delay>" << -1;
    QTest::newRow("board before any choice") << 14 << "<Board>   .. Set board to be opened (inserts current board)."
                                             << "" << "--<board>None" << -1;
    QTest::newRow("board Custom") << 14 << "<Board>   .. Set board to be opened (inserts current board)."
                                  << "Custom" << "--<board>Custom" << -1;
    QTest::newRow("end") << 16 << "<End>      .. Optional.  Download will terminate at this statement." << ""
                         << "--<end>" << -1;
    QTest::newRow("heading inserts nothing") << 0 << "Insert any of these Program Controls in Script File : "
                                             << "" << "" << 0;
    QTest::newRow("separator inserts nothing") << 5 << "-" << "" << "" << 0;
}

void TestInsertControl::controlTexts()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, board);
    QFETCH(QString, text);
    QFETCH(int, caret);
    const ControlText c = programControlText(index, caption, board, SetupValues{});
    QCOMPARE(c.text, text);
    QCOMPARE(c.caret, caret < 0 ? text.size() : caret);
}

void TestInsertControl::placement_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("newSelStart");
    QTest::addColumn<int>("newSelLength");
    // Notes: "--<notes>" selected to its end; jump: " ...insert target" selected.
    QTest::newRow("empty script, caret at 0") << "" << 0 << 0 << "N\r\n" << 9 << 2;
    QTest::newRow("mid-line splits the line") << "AB\r\n" << 1 << 0 << "A\r\nN\r\nB\r\n" << 12 << 2;
    QTest::newRow("end of a line with text goes below it") << "AB\r\nCD\r\n" << 2 << 0 << "AB\r\nN\r\nCD\r\n" << 13
                                                           << 0;
    QTest::newRow("empty line between two lines") << "AB\r\n\r\nCD\r\n" << 4 << 0 << "AB\r\nN\r\nCD\r\n" << 13 << 0;
    QTest::newRow("very end after CR LF") << "AB\r\n" << 4 << 0 << "AB\r\nN\r\n" << 13 << 2;
    QTest::newRow("very end without CR LF") << "AB" << 2 << 0 << "AB\r\nN\r\n" << 13 << 2;
    QTest::newRow("caret at 1") << "AB\r\n" << 1 << 0 << "A\r\nN\r\nB\r\n" << 12 << 2;
    QTest::newRow("selection replaced") << "AB\r\nXYZ\r\nCD\r\n" << 4 << 3 << "AB\r\nN\r\nCD\r\n" << 13 << 0;
}

void TestInsertControl::placement()
{
    QFETCH(QString, script);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, result);
    const ControlText notes = programControlText(2, notesCaption, QString(), SetupValues{});
    const Insertion ins = placeControl(script, selStart, selLength, notes);
    QString whole = script;
    whole.replace(selStart, selLength, ins.text);
    result.replace(QLatin1Char('N'), notes.text);
    QCOMPARE(whole, result);
    QTEST(int(ins.selStart), "newSelStart");
    QTEST(int(ins.selLength), "newSelLength");

    // The jump leaves its hint selected, whatever line ends surround it.
    const ControlText jump = programControlText(7, jumpCaption, QString(), SetupValues{});
    const Insertion j = placeControl(script, selStart, selLength, jump);
    QCOMPARE(j.text.mid(j.selStart - selStart, 17), QStringLiteral(" ...insert target"));
}

void TestInsertControl::setupBlockLines()
{
    const QString block = setupBlock(someSettings());
    QVERIFY(block.endsWith(QLatin1String("\r\n")));
    const QStringList lines = block.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines, QStringList({
                        "--<notes>===================",
                        "--<notes>...the following <setup> fields redefine Custom Board settings.",
                        "--<setup><com>2",
                        "--<setup><baud>19200",
                        "--<setup><par>Even",
                        "--<setup><dbit>7",
                        "--<setup><sbit>2",
                        "--<setup><cts>Yes",
                        "--<setup><dtr>No",
                        "--<notes>...the following <setup> fields are system settings.",
                        "--<setup><Rbuf>OFF",
                        "--<setup><Tbuf>4096",
                        "--<setup><rcvNull>Yes",
                        "--<setup><reset>...reset Com port with new Custom Board settings.",
                        "--<notes>...the remaining <setup> fields do not require Com reset.",
                        "--<setup><delay> 5",
                        "--<setup><autoCR>No",
                        "--<setup><addr>03",
                        "--<notes>===================",
                    }));
    const ControlText c = programControlText(15, "<Setup>   .. Com port setup parameters (inserts current values).",
                                             QString(), someSettings());
    QCOMPARE(c.text, block);
    QCOMPARE(c.caret, block.size());
}

QTEST_GUILESS_MAIN(TestInsertControl)
#include "tst_insertcontrol.moc"
