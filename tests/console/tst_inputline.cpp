// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/inputhistory.h"
#include "core/console/inputline.h"

#include <QTest>

// Checks the pure input-line helpers without a window: the prefix put before a line, what a
// control chord or line end sends and echoes, how a key with its modifiers and text is classed,
// the first character past Latin-1, and how the remembered-lines file is read back and written.
// Each test pairs a _data table of rows with a body that fetches the columns and compares one
// helper's result. Declaring InputKey as a metatype lets it serve as a table column and be
// compared by QTEST.
Q_DECLARE_METATYPE(InputKey)

class TestInputLine : public QObject
{
    Q_OBJECT
private slots:
    void prefix_data();
    void prefix();
    void chords_data();
    void chords();
    void lineEndings_data();
    void lineEndings();
    void keys_data();
    void keys();
    void latin1_data();
    void latin1();
    void historyFile_data();
    void historyFile();
};

void TestInputLine::prefix_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("atLineStart");
    QTest::addColumn<QString>("prefix");
    // The prefix is "W" followed by the address. It is given only at the start of a line; inside a
    // line, or with the address "None", it is empty.
    QTest::newRow("address 00 at a new line") << "00" << true << "W00";
    QTest::newRow("address 31 at a new line") << "31" << true << "W31";
    QTest::newRow("address 00 inside a line") << "00" << false << "";
    QTest::newRow("no address") << "None" << true << "";
}

void TestInputLine::prefix()
{
    QFETCH(QString, address);
    QFETCH(bool, atLineStart);
    QTEST(addressPrefix(address, atLineStart), "prefix");
}

void TestInputLine::chords_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<bool>("atLineStart");
    // A letter chord sends its control code, which is its place in the alphabet (A is 1, C is 3, Z
    // is 26), and echoes it in readable form. Only the Enter rows leave the console at a line
    // start.
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << "" << QString(QChar(1)) << "<ctrl-A>" << false;
    // The prefix goes before both the wire bytes and the echo: "W00" plus code 3 goes out as
    // "W00\x03" and shows as "W00<ctrl-C>".
    QTest::newRow("Ctrl+C after the prefix") << int(Qt::Key_C) << "W00" << QStringLiteral("W00\x03") << "W00<ctrl-C>"
                                             << false;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << "" << QString(QChar(26)) << "<ctrl-Z>" << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << "" << "\r" << "<cr>" << true;
    QTest::newRow("Ctrl+keypad Enter after the prefix") << int(Qt::Key_Enter) << "W05" << "W05\r" << "W05<cr>" << true;
}

void TestInputLine::chords()
{
    QFETCH(int, key);
    QFETCH(QString, prefix);
    const LineSend s = chordSend(key, prefix);
    QTEST(s.wire, "wire");
    QTEST(s.echo, "echo");
    QTEST(s.atLineStart, "atLineStart");
}

void TestInputLine::lineEndings_data()
{
    QTest::addColumn<bool>("autoCR");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<bool>("atLineStart");
    QTest::newRow("auto CR on") << true << "\r" << "<cr>" << true;
    // With auto CR off, nothing is sent or echoed and atLineStart stays false.
    QTest::newRow("auto CR off") << false << "" << "" << false;
}

void TestInputLine::lineEndings()
{
    QFETCH(bool, autoCR);
    const LineSend s = lineEnding(autoCR);
    QTEST(s.wire, "wire");
    QTEST(s.echo, "echo");
    QTEST(s.atLineStart, "atLineStart");
}

void TestInputLine::keys_data()
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<InputKey>("action");
    QTest::newRow("a letter") << int(Qt::Key_A) << none << "a" << InputKey::Character;
    QTest::newRow("a capital") << int(Qt::Key_A) << shift << "A" << InputKey::Character;
    QTest::newRow("a Latin-1 letter") << int(Qt::Key_Eacute) << none << QStringLiteral("\u00e9") << InputKey::Character;
    // Key_unknown with the euro sign as text is refused: the class goes by the text, which lies
    // past U+00FF.
    QTest::newRow("beyond Latin-1") << int(Qt::Key_unknown) << none << QStringLiteral("\u20ac") << InputKey::Refuse;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r" << InputKey::SendLine;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << "\r" << InputKey::SendLine;
    // Shift alone does not change Enter, while Ctrl turns it into a chord and Ctrl+Shift into
    // EditTyped, so each modifier mix has its own row.
    QTest::newRow("Shift+Enter sends too") << int(Qt::Key_Return) << shift << "\r" << InputKey::SendLine;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << "" << InputKey::Chord;
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << (ctrl | keypad) << "" << InputKey::Chord;
    // Ctrl+C arrives with control code 3 as text and is a Chord; Ctrl+1 below keeps "1" as text
    // and is a CtrlCharacter instead.
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << QString(QChar(3)) << InputKey::Chord;
    QTest::newRow("Ctrl+Shift+Enter is neither") << int(Qt::Key_Return) << (ctrl | shift) << "\r"
                                                 << InputKey::EditTyped;
    QTest::newRow("Ctrl+Shift+C copies") << int(Qt::Key_C) << (ctrl | shift) << "" << InputKey::CopySelection;
    QTest::newRow("Ctrl+Shift+V pastes") << int(Qt::Key_V) << (ctrl | shift) << "" << InputKey::Paste;
    QTest::newRow("Shift+Insert pastes") << int(Qt::Key_Insert) << shift << "" << InputKey::Paste;
    QTest::newRow("Insert alone edits") << int(Qt::Key_Insert) << none << "" << InputKey::Edit;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "\x1b" << InputKey::PassOn;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << InputKey::Swallow;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << shift << "" << InputKey::Swallow;
    QTest::newRow("Left arrow") << int(Qt::Key_Left) << none << "" << InputKey::Edit;
    QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << "" << InputKey::Edit;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << InputKey::EditTyped;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << QString(QChar(127)) << InputKey::EditTyped;
    QTest::newRow("Ctrl+1 with a character") << int(Qt::Key_1) << ctrl << "1" << InputKey::CtrlCharacter;
    QTest::newRow("Up recalls") << int(Qt::Key_Up) << none << "" << InputKey::RecallOlder;
    QTest::newRow("Down recalls") << int(Qt::Key_Down) << none << "" << InputKey::RecallNewer;
    // The keypad modifier does not stop recall, but Shift or Ctrl on Up or Down hands the key to
    // editing.
    QTest::newRow("keypad Up recalls") << int(Qt::Key_Up) << keypad << "" << InputKey::RecallOlder;
    QTest::newRow("Shift+Up edits") << int(Qt::Key_Up) << shift << "" << InputKey::Edit;
    QTest::newRow("Ctrl+Down edits") << int(Qt::Key_Down) << ctrl << "" << InputKey::Edit;
}

void TestInputLine::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QString, text);
    QTEST(classifyInputKey(key, mods, text), "action");
}

void TestInputLine::latin1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::newRow("plain") << "ABC" << "";
    // U+00FF is still inside Latin-1, so this row has no answer. The test turns a null QChar into
    // a null QString, which compares equal to the empty column.
    QTest::newRow("all of Latin-1") << QStringLiteral("\u00ff\u0001") << "";
    // Only the first character past Latin-1 is returned: here U+0100, not the later euro sign.
    QTest::newRow("first of two") << QStringLiteral("a\u0100b\u20ac") << QStringLiteral("\u0100");
    QTest::newRow("empty") << "" << "";
}

void TestInputLine::latin1()
{
    QFETCH(QString, text);
    const QChar first = firstBeyondLatin1(text);
    QTEST(first.isNull() ? QString() : QString(first), "first");
}

// The end of the remembered lines' file, as read back: whatever a damaged,
// foreign or cut file holds, only lines the input line could have sent
// come back, newest first, at most 200.
void TestInputLine::historyFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("startsMidLine");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("oldest first, newest last") << QByteArray("one\ntwo\nW00three\n") << false
                                               << QStringList{"W00three", "two", "one"};
    QTest::newRow("line ends of another system") << QByteArray("one\r\ntwo\r\n") << false << QStringList{"two", "one"};
    QTest::newRow("no line end after the last") << QByteArray("one\ntwo") << false << QStringList{"two", "one"};
    QTest::newRow("empty lines are no entries") << QByteArray("\n\none\n\r\n") << false << QStringList{"one"};
    // With startsMidLine set, the bytes before the first line end are taken as the cut end of an
    // earlier line and dropped ("ece" here).
    QTest::newRow("a piece at the start is skipped") << QByteArray("ece\none\n") << true << QStringList{"one"};
    QTest::newRow("only a piece") << QByteArray("piece") << true << QStringList{};
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9\n") << false << QStringList{QStringLiteral("caf\u00e9")};
    // A line of 257 bytes is dropped, while one of 256 is kept even without a final line end, so
    // 256 characters is the longest entry.
    QTest::newRow("longer than the input line") << QByteArray(257, 'x') + "\n" + QByteArray(256, 'y') << false
                                                << QStringList{QString(256, QLatin1Char('y'))};
    QByteArray many;
    QStringList newest;
    // Lines L0 to L249 are written oldest first. The expected list prepends L50 onward, giving
    // L249 down to L50, the 200 newest.
    for (int i = 0; i < 250; ++i) {
        many += "L" + QByteArray::number(i) + "\n";
        if (i >= 50)
            newest.prepend(QStringLiteral("L%1").arg(i));
    }
    QTest::newRow("250 lines: the newest 200") << many << false << newest;
}

void TestInputLine::historyFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, startsMidLine);
    // setFileText's second argument says whether the bytes start inside a line, as when only the
    // end of the file is read.
    InputHistory history;
    history.setFileText(bytes, startsMidLine);
    QTEST(history.entries(), "entries");
    // Written back, it reads the same.
    InputHistory again;
    // Reading fileText back with startsMidLine false must give the same entries, so what fileText
    // writes keeps the order, the cap and the filtering.
    again.setFileText(history.fileText(), false);
    QCOMPARE(again.entries(), history.entries());
}

// The helpers touch no widgets, so QTEST_GUILESS_MAIN sets up only a QCoreApplication.
QTEST_GUILESS_MAIN(TestInputLine)
#include "tst_inputline.moc"
