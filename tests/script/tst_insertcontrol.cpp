// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/insertcontrol.h"

#include <QTest>

#include <utility>

namespace {

// Captions passed as the menu entry's text; the table and `placement` use the same strings for
// indexes 2 and 7.
const QString notesCaption = QStringLiteral("<Notes>   .. not transmitted. ");
const QString jumpCaption = QStringLiteral("<Jump>    .. Jump to marker location.");

// Every field holds a value that differs from the defaults, so each `--<setup>` line in
// `setupBlockLines` shows which field it came from. Numbers and flags come out as words: `cts` 2
// and `rcvNull` 1 as Yes, `dtr` 0 and `autoCR` false as No.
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
    // The leading blank is kept as written: the block line is `--<setup><delay> 5`.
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

// `index` is the entry's position in the menu. The heading at 0 and the separators at 5, 17 and 23
// give empty text. `board` is the current board tag, and only the board entry uses it.
void TestInsertControl::controlTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("lead");   // before the caret: keyword and labels
    QTest::addColumn<QString>("sample"); // left selected for typing to replace
    // No sample here, so `sampleLength` must be 0 and the caret ends up after `--<notes>`.
    QTest::newRow("notes") << 2 << notesCaption << "" << "--<notes>" << "";
    QTest::newRow("prompt: the message") << 3 << "<Prompt> .. prompt user to continue." << "" << "--<prompt>"
                                         << " Continue?";
    QTest::newRow("input: the whole question") << 4 << "<Input>    .. prompt user for script variable." << ""
                                               << "--<input>" << "<prompt/response>";
    QTest::newRow("branch: the question after the labels")
        << 6 << "<Branch> .. prompt user for Y/N branch or cancel download." << "" << "--<branch><YY><NN>"
        << " Did you see results?";
    QTest::newRow("jump: the hint after the label") << 7 << jumpCaption << "" << "--<jump><Loc>"
                                                    << " ...insert target";
    QTest::newRow("loop: the hint after label and count")
        << 8 << "<Loop>    .. Loop to marker location for count." << "" << "--<loop><Loc><0>"
        << " ...insert target and count";
    QTest::newRow("marker: the hint after the label")
        << 9 << "<Marker> .. target location for Jump, Loop, or Yes/No branch." << "" << "--<marker><Loc>"
        << " ...insert target";
    QTest::newRow("ascii") << 11 << "<Ascii>     .. <Dec> or [Hex] codes embedded in line." << "" << "--<ascii>"
                           << "";
    QTest::newRow("delay") << 12 << "<Delay>   .. value x 1/10 Second between all subsequent lines." << ""
                           << "--<delay>" << "";
    // An empty board tag is written as None.
    QTest::newRow("board before any choice") << 14 << "<Board>   .. Set board to be opened (inserts current board)."
                                             << "" << "--<board>None" << "";
    QTest::newRow("board Custom") << 14 << "<Board>   .. Set board to be opened (inserts current board)."
                                  << "Custom" << "--<board>Custom" << "";
    QTest::newRow("end") << 16 << "<End>      .. Optional.  Download will terminate at this statement." << ""
                         << "--<end>" << "";
    QTest::newRow("wait: text and seconds are the sample")
        << 18 << "<Wait>      .. wait for a reply holding the text, up to the seconds." << "" << "--<wait>"
        << "<P=><5>";
    QTest::newRow("ifreply: text and label are the sample")
        << 19 << "<IfReply>  .. Jump to marker when the last reply holds the text." << "" << "--<ifreply>"
        << "<ERR><Loc>";
    QTest::newRow("ontimeout") << 20 << "<OnTimeout> .. marker to Jump to when a Wait runs out." << ""
                               << "--<ontimeout>" << "<Loc>";
    QTest::newRow("sendreply") << 21 << "<SendReply> .. send the line, <REPLY> standing for the last reply." << ""
                               << "--<sendreply>" << "W01<REPLY>";
    QTest::newRow("showreply") << 22 << "<ShowReply> .. prompt user with the line and the last reply." << ""
                               << "--<showreply>" << " Reply: <REPLY>";
    // The lead spans five lines and has no final CR LF. The caret sits after `--<delay>0`, and
    // there is no sample.
    QTest::newRow("lines: a reset pulse, the caret after it")
        << 24 << "<Lines>    .. DTR or RTS line, or a break (inserts a reset pulse)." << ""
        << "--<notes>...control lines: <dtrLine>ON or OFF, <rts>ON or OFF, <break>ms. A reset pulse:\r\n"
           "--<setup><dtrLine>OFF\r\n--<delay>1\r\n--<setup><dtrLine>ON\r\n--<delay>0"
        << "";
    QTest::newRow("separator before the reply lines") << 17 << "-" << "" << "" << "";
    QTest::newRow("separator before the lines") << 23 << "-" << "" << "" << "";
    QTest::newRow("heading inserts nothing") << 0 << "Insert any of these Program Controls in Script File : "
                                             << "" << "" << "";
    QTest::newRow("separator inserts nothing") << 5 << "-" << "" << "" << "";
}

// For the prompt row: `lead` is `--<prompt>`, 10 characters, so the caret is 10. The 10 characters
// from there must be ` Continue?`.
void TestInsertControl::controlTexts()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, board);
    QFETCH(QString, lead);
    QFETCH(QString, sample);
    const ControlText c = programControlText(index, caption, board, SetupValues{});
    QCOMPARE(c.text, lead + sample);
    QCOMPARE(c.caret, lead.size());
    QCOMPARE(c.text.mid(c.caret, c.sampleLength), sample);
}

// `result` is the whole script after placement, with N standing for the control's text. `caret` is
// counted in that result: notes text is `--<notes>`, 9 characters. For example, `AB\r\n` with the
// caret at 1 gives `A\r\n--<notes>\r\nB\r\n`, caret 3+9=12.
void TestInsertControl::placement_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret"); // where the notes control leaves the caret
    QTest::newRow("empty script, caret at 0") << "" << 0 << 0 << "N\r\n" << 9;
    QTest::newRow("mid-line splits the line") << "AB\r\n" << 1 << 0 << "A\r\nN\r\nB\r\n" << 12;
    // At the end of AB the control goes on a new line below, giving `AB\r\n--<notes>`, caret
    // 4+9=13.
    QTest::newRow("end of a line with text goes below it") << "AB\r\nCD\r\n" << 2 << 0 << "AB\r\nN\r\nCD\r\n" << 13;
    QTest::newRow("start of a line with text goes above it") << "AB\r\nCD\r\n" << 4 << 0 << "AB\r\nN\r\nCD\r\n"
                                                             << 13;
    QTest::newRow("start of the script") << "AB\r\n" << 0 << 0 << "N\r\nAB\r\n" << 9;
    // The empty line is taken by the control, not kept beside it: only one `\r\n` follows N.
    QTest::newRow("empty line between two lines") << "AB\r\n\r\nCD\r\n" << 4 << 0 << "AB\r\nN\r\nCD\r\n" << 13;
    QTest::newRow("very end after CR LF") << "AB\r\n" << 4 << 0 << "AB\r\nN\r\n" << 13;
    // With no line end after AB, one is added before the control and one after it.
    QTest::newRow("very end without CR LF") << "AB" << 2 << 0 << "AB\r\nN\r\n" << 13;
    QTest::newRow("caret at 1") << "AB\r\n" << 1 << 0 << "A\r\nN\r\nB\r\n" << 12;
    // XYZ at 4, length 3, is replaced; the result matches the caret at 4 of `AB\r\nCD\r\n`.
    QTest::newRow("selection replaced") << "AB\r\nXYZ\r\nCD\r\n" << 4 << 3 << "AB\r\nN\r\nCD\r\n" << 13;
}

// Wherever the control goes, the selection afterwards is its sample (or the
// caret at its end) and never takes in a line end: typing over it must leave
// the line after the control a line of its own.
void TestInsertControl::placement()
{
    QFETCH(QString, script);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, result);
    QFETCH(int, caret);
    // Writes `ins.text` over the same range of the original script. So `ins.text` must carry every
    // line end `placeControl` adds, and its `selStart`/`selLength` are positions in the whole
    // result.
    const auto place = [&](const ControlText &control) {
        const Insertion ins = placeControl(script, selStart, selLength, control);
        QString whole = script;
        whole.replace(selStart, selLength, ins.text);
        return std::pair{ins, whole};
    };

    // Notes has no sample, so the caret sits right after `--<notes>` with nothing selected, before
    // the line end.
    const ControlText notes = programControlText(2, notesCaption, QString(), SetupValues{});
    const auto [n, withNotes] = place(notes);
    QCOMPARE(withNotes, QString(result).replace(QLatin1Char('N'), notes.text));
    QCOMPARE(int(n.selStart), caret);
    QCOMPARE(int(n.selLength), 0);

    const ControlText prompt =
        programControlText(3, QStringLiteral("<Prompt> .. prompt user to continue."), QString(), SetupValues{});
    const auto [p, withPrompt] = place(prompt);
    QCOMPARE(withPrompt, QString(result).replace(QLatin1Char('N'), prompt.text));
    // With a sample, the selection afterwards is exactly the sample, so typing replaces only it
    // and not the line end.
    QCOMPARE(withPrompt.mid(p.selStart, p.selLength), QStringLiteral(" Continue?"));

    const ControlText jump = programControlText(7, jumpCaption, QString(), SetupValues{});
    const auto [j, withJump] = place(jump);
    QCOMPARE(withJump.mid(j.selStart, j.selLength), QStringLiteral(" ...insert target"));
    // The 5 characters before the selection are `<Loc>`, so the hint is selected while the label
    // stays.
    QCOMPARE(withJump.mid(j.selStart - 5, 5), QStringLiteral("<Loc>"));
}

// The block must end with CR LF. Chopping it before the split keeps an empty last element out of
// the list.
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
    // Setup entry 15 with the same settings inserts exactly `setupBlock`'s text.
    const ControlText c = programControlText(15, "<Setup>   .. Com port setup parameters (inserts current values).",
                                             QString(), someSettings());
    QCOMPARE(c.text, block);
    // No sample: the caret goes after the block's last line end, nothing selected.
    QCOMPARE(c.caret, block.size());
    QCOMPARE(c.sampleLength, 0);
}

// Only plain functions of insertcontrol are called, so no window or widget is set up.
QTEST_GUILESS_MAIN(TestInsertControl)
#include "tst_insertcontrol.moc"
