// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "common/programrig.h"
#include "ui/windows/scriptbox.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Edit menu items by their place in the menu.
enum Item { Notes = 2, Prompt = 3, Input = 4, Branch = 6, Jump = 7, Loop = 8, Marker = 9, Ascii = 11,
            Delay = 12, Board = 14, Setup = 15, End = 16, Wait = 18, IfReply = 19, OnTimeout = 20, SendReply = 21,
            ShowReply = 22 };

// What the setup item writes with the settings of a fresh start.
const QString freshSetupBlock = QStringLiteral(
    "--<notes>===================\r\n"
    "--<notes>...the following <setup> fields redefine Custom Board settings.\r\n"
    "--<setup><com>1\r\n"
    "--<setup><baud>9600\r\n"
    "--<setup><par>None\r\n"
    "--<setup><dbit>8\r\n"
    "--<setup><sbit>1\r\n"
    "--<setup><cts>No\r\n"
    "--<setup><dtr>No\r\n"
    "--<notes>...the following <setup> fields are system settings.\r\n"
    "--<setup><Rbuf>1024\r\n"
    "--<setup><Tbuf>512\r\n"
    "--<setup><rcvNull>No\r\n"
    "--<setup><reset>...reset Com port with new Custom Board settings.\r\n"
    "--<notes>...the remaining <setup> fields do not require Com reset.\r\n"
    "--<setup><delay>OFF\r\n"
    "--<setup><autoCR>Yes\r\n"
    "--<setup><addr>None\r\n"
    "--<notes>===================\r\n");

// The program on screen with a new script showing in the folder, so that the
// Edit menu offers its items.
struct Rig : ProgramRig
{
    Rig()
    {
        main->show();
        main->menus().MenuFileNew->trigger();
    }
    ScriptBox *box() const { return folder()->scriptBox(); }
};

// marked: the script with the caret at a '|', or the selection between two.
void placeCaret(ScriptBox *box, QString marked)
{
    const qsizetype start = marked.indexOf(QLatin1Char('|'));
    marked.remove(start, 1);
    qsizetype end = marked.indexOf(QLatin1Char('|'));
    if (end < 0)
        end = start;
    else
        marked.remove(end, 1);
    box->setScriptText(marked);
    box->selectScript(start, end - start);
}

// As a user chooses it: a click on the menu bar opens the Edit menu (which
// runs its enabling rules), a click on the item chooses it.
void chooseFromEditMenu(ComMain &main, QAction *item)
{
    QMenuBar *bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main.menus().MenuInsert->menuAction()).center());
    QTRY_VERIFY(main.menus().MenuInsert->isVisible());
    QVERIFY(item->isEnabled());
    QTest::mouseClick(main.menus().MenuInsert, Qt::LeftButton, {}, main.menus().MenuInsert->actionGeometry(item).center());
    QTRY_VERIFY(!main.menus().MenuInsert->isVisible());
}

} // namespace

class TestInsertUi : public QObject
{
    Q_OBJECT
private slots:
    void typingReplacesTheSample_data();
    void typingReplacesTheSample();
};

void TestInsertUi::typingReplacesTheSample_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("script"); // '|' marks the caret, two of them a selection
    QTest::addColumn<QString>("typed");  // the script after the insert and a typed "Q"

    QTest::newRow("prompt before a line") << int(Prompt) << "W00Hi\r\n|W00Hello\r\n"
                                          << "W00Hi\r\n--<prompt>Q\r\nW00Hello\r\n";
    QTest::newRow("prompt before the first line") << int(Prompt) << "|W00Hello" << "--<prompt>Q\r\nW00Hello";
    QTest::newRow("prompt mid-line") << int(Prompt) << "W00|Hello\r\n" << "W00\r\n--<prompt>Q\r\nHello\r\n";
    QTest::newRow("prompt at the end of a line") << int(Prompt) << "W00Hi|\r\nW00Hello"
                                                 << "W00Hi\r\n--<prompt>Q\r\nW00Hello";
    QTest::newRow("prompt at the end of the text") << int(Prompt) << "W00Hello|" << "W00Hello\r\n--<prompt>Q\r\n";
    QTest::newRow("prompt after the last line end") << int(Prompt) << "W00Hello\r\n|"
                                                    << "W00Hello\r\n--<prompt>Q\r\n";
    QTest::newRow("prompt in an empty script") << int(Prompt) << "|" << "--<prompt>Q\r\n";
    QTest::newRow("prompt over a selected line") << int(Prompt) << "W00Hi\r\n|XYZ|\r\nW00Hello"
                                                 << "W00Hi\r\n--<prompt>Q\r\nW00Hello";
    QTest::newRow("input before a line") << int(Input) << "|W00Hello\r\n" << "--<input>Q\r\nW00Hello\r\n";
    QTest::newRow("branch mid-line: the labels stay") << int(Branch) << "W00|Hello"
                                                      << "W00\r\n--<branch><YY><NN>Q\r\nHello";
    QTest::newRow("jump at the end of a line: the label stays") << int(Jump) << "W00Hi|\r\nW00Hello\r\n"
                                                                << "W00Hi\r\n--<jump><Loc>Q\r\nW00Hello\r\n";
    QTest::newRow("loop before a line: label and count stay") << int(Loop) << "W00Hi\r\n|W00Hello"
                                                              << "W00Hi\r\n--<loop><Loc><0>Q\r\nW00Hello";
    QTest::newRow("marker in an empty script") << int(Marker) << "|" << "--<marker><Loc>Q\r\n";
    // Without a sample the caret ends the control's line.
    QTest::newRow("notes before a line") << int(Notes) << "|W00Hello\r\n" << "--<notes>Q\r\nW00Hello\r\n";
    QTest::newRow("ascii mid-line") << int(Ascii) << "W00|Hello" << "W00\r\n--<ascii>Q\r\nHello";
    QTest::newRow("delay at the end of the text") << int(Delay) << "W00Hello|" << "W00Hello\r\n--<delay>Q\r\n";
    QTest::newRow("end before a line") << int(End) << "W00Hi\r\n|W00Hello" << "W00Hi\r\n--<end>Q\r\nW00Hello";
    QTest::newRow("board before a line: the board tag stays") << int(Board) << "|W00Hello\r\n"
                                                          << "--<board>NoneQ\r\nW00Hello\r\n";
    // The block ends with a line end; typing goes on the empty line below it.
    QTest::newRow("setup before a line") << int(Setup) << "W00Hi\r\n|W00Hello\r\n"
                                         << "W00Hi\r\n" + freshSetupBlock + "Q\r\nW00Hello\r\n";
    QTest::newRow("setup mid-line") << int(Setup) << "W00|Hello" << "W00\r\n" + freshSetupBlock + "Q\r\nHello";
    QTest::newRow("setup in an empty script") << int(Setup) << "|" << freshSetupBlock + "Q\r\n";
    // The reply lines: the sample (text and time, text and label, ...) is
    // what typing replaces.
    QTest::newRow("wait after a line") << int(Wait) << "? P\r\n|" << "? P\r\n--<wait>Q\r\n";
    QTest::newRow("ifreply before a line") << int(IfReply) << "|W00Hello\r\n" << "--<ifreply>Q\r\nW00Hello\r\n";
    QTest::newRow("ontimeout in an empty script") << int(OnTimeout) << "|" << "--<ontimeout>Q\r\n";
    QTest::newRow("sendreply mid-line") << int(SendReply) << "W00|Hello" << "W00\r\n--<sendreply>Q\r\nHello";
    QTest::newRow("showreply at the end of the text") << int(ShowReply) << "W00Hello|"
                                                      << "W00Hello\r\n--<showreply>Q\r\n";
}

void TestInsertUi::typingReplacesTheSample()
{
    QFETCH(int, item);
    QFETCH(QString, script);
    QFETCH(QString, typed);
    Rig r;
    QVERIFY(QTest::qWaitForWindowActive(r.main.get()));
    placeCaret(r.box(), script);

    chooseFromEditMenu(*r.main, r.main->menus().MenuInsertText[item]);
    if (QTest::currentTestFailed())
        return;

    // The user types into whatever has the focus: the insert hands it to the box.
    QCOMPARE(QApplication::focusWidget(), r.box());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q"));
    QCOMPARE(r.folder()->scriptText(), typed);
}

QTEST_MAIN(TestInsertUi)
#include "tst_insertui.moc"
