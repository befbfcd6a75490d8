// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/expandcodes.h"
#include "core/script/scriptlines.h"
#include "core/script/scriptnumber.h"
#include "core/script/taglist.h"

#include <QTest>

#include <limits>

// Registers ScriptKeyword with the Qt meta-type system, which addColumn<ScriptKeyword>, QFETCH and
// QTEST need before the keyword can be a column type in classifyLine_data.
Q_DECLARE_METATYPE(ScriptKeyword)

namespace {

// A script text from readable pieces: "\r" and "\n" are written as they are.
QString latin1(const char *text, qsizetype size = -1)
{
    // The default size of -1 reads up to the first NUL byte, so rows that expect NUL characters,
    // such as latin1("\0\0", 2), pass an explicit size to keep them.
    return QString::fromLatin1(text, size);
}

// These limits are the clamped results that the scriptInt and scriptHexInt rows expect when a
// number falls outside the int range.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();
// The scriptValue rows expect this value, or its negative, when a number overflows a double.
constexpr double LargestDouble = std::numeric_limits<double>::max();

} // namespace

// Each test slot reads the rows that its matching _data slot adds, then compares the function's
// result with the expected columns through QTEST.
class TestScriptLanguage : public QObject
{
    Q_OBJECT
private slots:
    void splitScriptLines_data();
    void splitScriptLines();
    void scriptLineAt_data();
    void scriptLineAt();
    void classifyLine_data();
    void classifyLine();
    void parseTagList_data();
    void parseTagList();
    void expandAscii_data();
    void expandAscii();
    void expandInput_data();
    void expandInput();
    void expandLetsEventsRunAfterEachCharacter();
    void scriptValue_data();
    void scriptValue();
    void scriptInt_data();
    void scriptInt();
    void scriptHexInt_data();
    void scriptHexInt();
};

void TestScriptLanguage::splitScriptLines_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("lines");
    // Only the CR LF pair ends a line, and a line end after the last line does not add an empty
    // line after it.
    QTest::newRow("last line without line end") << "A\r\nB" << QStringList{"A", "B"};
    QTest::newRow("final line end adds no empty line") << "A\r\nB\r\n" << QStringList{"A", "B"};
    QTest::newRow("empty line between two line ends") << "A\r\n\r\nB" << QStringList{"A", "", "B"};
    // A lone CR or a lone LF is ordinary line text, so the whole script stays one line.
    QTest::newRow("lone CR and lone LF stay in the line") << "A\rB\n" << QStringList{"A\rB\n"};
    QTest::newRow("CR just before the line end") << "A\r\r\nB" << QStringList{"A\r", "B"};
    // The CR LF pair is taken first, so the LF that follows it starts the next line.
    QTest::newRow("LF just after the line end") << "A\r\n\nB" << QStringList{"A", "\nB"};
    QTest::newRow("LF CR is no line end") << "A\n\rB" << QStringList{"A\n\rB"};
    QTest::newRow("line end alone is one empty line") << "\r\n" << QStringList{""};
    // An empty script has no lines at all, while a lone CR LF counts as one empty line.
    QTest::newRow("empty script") << "" << QStringList{};
}

void TestScriptLanguage::splitScriptLines()
{
    QFETCH(QString, script);
    QTEST(::splitScriptLines(script), "lines");
}

void TestScriptLanguage::scriptLineAt_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("next");
    QTest::addColumn<bool>("hasLineEnd");
    // Indexes: A=0, CR LF at 1-2, B=3, C=4, lone CR=5, D=6, CR LF at 7-8, E=9, length 10. The next
    // index skips past the CR LF, so the line from 3 gives next 9.
    const QString script = "A\r\nBC\rD\r\nE";
    QTest::newRow("first line") << script << qsizetype(0) << "A" << qsizetype(3) << true;
    QTest::newRow("line with a lone CR") << script << qsizetype(3) << "BC\rD" << qsizetype(9) << true;
    // Starting at 5 begins on the lone CR, which is kept as text, so the line is "\rD".
    QTest::newRow("from inside a line") << script << qsizetype(5) << "\rD" << qsizetype(9) << true;
    QTest::newRow("last line without line end") << script << qsizetype(9) << "E" << qsizetype(10) << false;
    QTest::newRow("at the end") << script << qsizetype(10) << "" << qsizetype(10) << false;
    // A start at or past the end gives empty text, next clamped to the script length 10, and no
    // line end.
    QTest::newRow("past the end") << script << qsizetype(99) << "" << qsizetype(10) << false;
}

void TestScriptLanguage::scriptLineAt()
{
    QFETCH(QString, script);
    QFETCH(qsizetype, from);
    const ScriptLine line = ::scriptLineAt(script, from);
    QTEST(line.text, "text");
    QTEST(line.next, "next");
    QTEST(line.hasLineEnd, "hasLineEnd");
}

void TestScriptLanguage::classifyLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ScriptKeyword>("keyword");
    QTest::addColumn<QString>("argument");

    // Each keyword once, in varied case, so that a misspelt entry shows.
    QTest::newRow("prompt") << "--<PROMPT>Ready?" << ScriptKeyword::Prompt << "Ready?";
    // The argument is everything after the keyword's closing bracket, including any further tags
    // and the blank before the text.
    QTest::newRow("branch") << "--<branch><YY><NN> ok?" << ScriptKeyword::Branch << "<YY><NN> ok?";
    QTest::newRow("jump") << "--<Jump><Loc>" << ScriptKeyword::Jump << "<Loc>";
    QTest::newRow("loop") << "--<LOOP><Loc><3>" << ScriptKeyword::Loop << "<Loc><3>";
    QTest::newRow("marker") << "--<MaRkEr><Loc> ...insert target" << ScriptKeyword::Marker
                            << "<Loc> ...insert target";
    QTest::newRow("notes in capitals") << "--<NOTES>x" << ScriptKeyword::Notes << "x";
    QTest::newRow("notes in mixed case") << "--<Notes>x" << ScriptKeyword::Notes << "x";
    QTest::newRow("input") << "--<input>set <value>" << ScriptKeyword::Input << "set <value>";
    QTest::newRow("ascii") << "--<ASCII><13>" << ScriptKeyword::Ascii << "<13>";
    QTest::newRow("setup") << "--<setup><baud>9600" << ScriptKeyword::Setup << "<baud>9600";
    // Trailing blanks stay in the argument, so the argument is not trimmed.
    QTest::newRow("board") << "--<BOARD>QX-140  " << ScriptKeyword::Board << "QX-140  ";
    QTest::newRow("delay with a letter") << "--<DELAY>abc" << ScriptKeyword::Delay << "abc";
    // Text right after the keyword tag is kept, with its leading blank.
    QTest::newRow("end followed by text") << "--<End> and more" << ScriptKeyword::End << " and more";
    QTest::newRow("keyword alone") << "--<JUMP>" << ScriptKeyword::Jump << "";
    QTest::newRow("lone CR and LF in the argument") << "--<ASCII>a\rb\n" << ScriptKeyword::Ascii << "a\rb\n";

    // The "--<" must start the line, so a blank before it gives no keyword and an empty argument.
    QTest::newRow("blank before notes") << " --<NOTES>x" << ScriptKeyword::None << "";
    QTest::newRow("two dashes and a blank") << "-- <NOTES>" << ScriptKeyword::None << "";
    QTest::newRow("unknown tag") << "--<XYZ>" << ScriptKeyword::None << "";
    // The tag must match a keyword exactly up to ">", so a longer tag that starts with a keyword
    // is rejected.
    QTest::newRow("longer tag than delay") << "--<DELAYS>5" << ScriptKeyword::None << "";
    QTest::newRow("longer tag than end") << "--<ENDING>" << ScriptKeyword::None << "";
    // Without a closing ">" the line has no keyword, even when the letters match.
    QTest::newRow("keyword cut short") << "--<END" << ScriptKeyword::None << "";
    QTest::newRow("empty line") << "" << ScriptKeyword::None << "";
    QTest::newRow("accented letter is not a letter of the keyword")
        << latin1("--<\xC9ND>") << ScriptKeyword::None << "";
}

void TestScriptLanguage::classifyLine()
{
    QFETCH(QString, line);
    const ClassifiedLine classified = ClassifyLine(line);
    QTEST(classified.keyword, "keyword");
    QTEST(classified.argument, "argument");
}

void TestScriptLanguage::parseTagList_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("trailing");
    // The list always has five slots, and unused slots hold empty strings. The trailing text keeps
    // its leading blank.
    QTest::newRow("branch question") << "<YY><NN> Did you see results?"
                                     << QStringList{"<YY>", "<NN>", "", "", ""} << " Did you see results?";
    QTest::newRow("loop with count") << "<Loc><0> ...insert target and count"
                                     << QStringList{"<Loc>", "<0>", "", "", ""} << " ...insert target and count";
    // The rows expect text before and between complete tags to be dropped, while an unclosed tag
    // at the end becomes the trailing text.
    QTest::newRow("text around tags, unclosed last") << "x<A>y<B" << QStringList{"<A>", "", "", "", ""} << "<B";
    // A "<" inside an open tag drops what was read so far and starts a new tag, so "<a" is lost.
    QTest::newRow("second < restarts the tag") << "<a<b>c" << QStringList{"<b>", "", "", "", ""} << "c";
    // A ">" with no open tag is plain text and needs no matching "<".
    QTest::newRow("> without < is text") << "x>y<A> p>q" << QStringList{"<A>", "", "", "", ""} << " p>q";
    QTest::newRow("empty tag") << "<Loc><>" << QStringList{"<Loc>", "<>", "", "", ""} << "";
    QTest::newRow("no tags") << "plain text" << QStringList{"", "", "", "", ""} << "plain text";
    QTest::newRow("empty") << "" << QStringList{"", "", "", "", ""} << "";
    QTest::newRow("five tags fill the list") << "<1><2><3><4><5> end"
                                             << QStringList{"<1>", "<2>", "<3>", "<4>", "<5>"} << " end";
    // Capacity: later tags are read and dropped, neither stored nor trailing.
    QTest::newRow("sixth and seventh tags dropped") << "<1><2><3><4><5><6><7> end"
                                                    << QStringList{"<1>", "<2>", "<3>", "<4>", "<5>"} << " end";
    QTest::newRow("unclosed tag after the capacity") << "<1><2><3><4><5><6><7"
                                                     << QStringList{"<1>", "<2>", "<3>", "<4>", "<5>"} << "<7";
}

void TestScriptLanguage::parseTagList()
{
    QFETCH(QString, argument);
    const TagList list = ParseTagList(argument);
    // The tags container is turned into a QStringList so that QTEST can compare it with the
    // expected column.
    QTEST(QStringList(list.tags.begin(), list.tags.end()), "tags");
    QTEST(list.trailing, "trailing");
}

void TestScriptLanguage::expandAscii_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expanded");
    // Angle brackets hold a decimal code and square brackets a hexadecimal one, and each code
    // becomes the character with that code.
    QTest::newRow("line end codes") << "AB<13><10>" << "AB\r\n";
    QTest::newRow("decimal and hexadecimal A") << "<65>[41]" << "AA";
    QTest::newRow("square code then unclosed angle") << "[4]<5" << latin1("\x04<5");
    QTest::newRow("empty brackets give code 0") << "<>[]" << latin1("\0\0", 2);
    QTest::newRow("no number gives code 0") << "<abc>[xyz]" << latin1("\0\0", 2);
    // A code outside 0 to 255 gives the literal text "<invalid>" or "[invalid]", matching the kind
    // of bracket.
    QTest::newRow("decimal 300") << "<300>" << "<invalid>";
    QTest::newRow("decimal -1") << "<-1>" << "<invalid>";
    QTest::newRow("hexadecimal 1FF") << "[1FF]" << "[invalid]";
    QTest::newRow("beyond the int range") << "<99999999999999999999>[FFFFFFFFFFFFFFFFFFFF]"
                                          << "<invalid>[invalid]";
    QTest::newRow("highest code") << "<255>[fF]" << latin1("\xFF\xFF");
    QTest::newRow("one past the highest code") << "<256>[100]" << "<invalid>[invalid]";
    // Codes are rounded half to even before the range check: 255.5 rounds to 256 and fails, while
    // 255.4 rounds to 255.
    QTest::newRow("rounds up past the highest code") << "<255.5>" << "<invalid>";
    QTest::newRow("rounds down to the highest code") << "<255.4>" << latin1("\xFF");
    // 66.5 rounds down to the even 66 and 65.5 rounds up to the even 66, so both give "B".
    QTest::newRow("half to the even code") << "<66.5><65.5>" << "BB";
    QTest::newRow("just below 0 rounds to 0") << "<-0.4>" << latin1("\0", 1);
    QTest::newRow("blanks inside codes") << "< 6 5 >[4 1]" << "AA";
    // An angle code also accepts the &H hexadecimal form, so &H41, that is 65, gives "A".
    QTest::newRow("&H in an angle code") << "<&H41>" << "A";
    QTest::newRow("text between codes keeps its blanks") << " a <65> b " << " a A b ";
    // A square code with no closing bracket is sent as written.
    QTest::newRow("unclosed square code") << "x[41" << "x[41";
    QTest::newRow("< inside an open code restarts it") << "<6<65>" << "<6A";
    QTest::newRow("[ inside an open code restarts it") << "[4[41]" << "[4A";
    QTest::newRow("closing brackets alone are text") << "a]b>" << "a]b>";
    // The first code gives "<", and the "65>" after it is copied as text instead of being read as
    // a new code.
    QTest::newRow("a produced bracket is not read again") << "<60>65>" << "<65>";
    QTest::newRow("empty") << "" << "";
}

void TestScriptLanguage::expandAscii()
{
    QFETCH(QString, argument);
    // Ascii mode must never ask the user, so this callback fails the test if it is called. It
    // returns a QString only to match AskFunction.
    const AskFunction mustNotAsk = [](const QString &prompt, const QString &) {
        // __FILE__ and __LINE__ make the failure report point at this callback.
        QTest::qFail(qPrintable("asked in Ascii mode: " + prompt), __FILE__, __LINE__);
        return QString();
    };
    QTEST(ExpandCodes(argument, ExpandMode::Ascii, mustNotAsk), "expanded");
}

void TestScriptLanguage::expandInput_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<QStringList>("prompts");
    // An empty answer, as from a cancelled question, leaves nothing in place of the tag. The
    // prompt is the tag text without its brackets.
    QTest::newRow("cancelled question leaves an empty line")
        << "<prompt/response>" << QStringList{""} << "" << QStringList{"prompt/response"};
    QTest::newRow("two questions in order")
        << "set <a>=<b>;" << QStringList{"1", "2"} << "set 1=2;" << QStringList{"a", "b"};
    // In Input mode square brackets are not codes, so "[41]" stays as text.
    QTest::newRow("square brackets are text") << "[41]<x>" << QStringList{"y"} << "[41]y" << QStringList{"x"};
    QTest::newRow("a number is a question too") << "<65>" << QStringList{"z"} << "z" << QStringList{"65"};
    QTest::newRow("empty tag asks with an empty prompt") << "<>" << QStringList{"z"} << "z" << QStringList{""};
    // An answer that looks like a tag is inserted as it is and is not expanded again.
    QTest::newRow("answer is not read again") << "<q>" << QStringList{"<r>"} << "<r>" << QStringList{"q"};
    QTest::newRow("unclosed tag is sent as written") << "a<b" << QStringList{} << "a<b" << QStringList{};
}

void TestScriptLanguage::expandInput()
{
    QFETCH(QString, argument);
    QFETCH(QStringList, answers);
    QStringList prompts;
    QStringList titles;
    // Records every prompt and title, then hands out the answers in order, giving an empty string
    // once they run out.
    const AskFunction ask = [&](const QString &prompt, const QString &title) {
        prompts << prompt;
        titles << title;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    QTEST(ExpandCodes(argument, ExpandMode::Input, ask), "expanded");
    QTEST(prompts, "prompts");
    // Every question must use the title "Script Input", so the expected list is that title
    // repeated once for each recorded prompt.
    QCOMPARE(titles, QStringList(prompts.size(), QStringLiteral("Script Input")));
}

void TestScriptLanguage::expandLetsEventsRunAfterEachCharacter()
{
    // "<" and "[" that restart a code are read twice but are one character.
    QString argument = "ab<c[d]<65>";
    int calls = 0;
    // No ask callback is given because Ascii mode never asks. The fourth argument runs after each
    // character, and here it reassigns the argument.
    const QString expanded = ExpandCodes(argument, ExpandMode::Ascii, {}, [&] {
        ++calls;
        argument = "changed by an event";
    });
    QCOMPARE(calls, 11);
    // "[d]" is hexadecimal 13, which gives CR, and "<c" is kept as text. The result is unchanged
    // by the reassignment made in the callback.
    QCOMPARE(expanded, latin1("ab<c\x0D" "A"));
}

void TestScriptLanguage::scriptValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digits") << "25" << 25.0;
    QTest::newRow("minus") << "-3" << -3.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("point first") << "-.5" << -0.5;
    QTest::newRow("point last") << "5." << 5.0;
    QTest::newRow("exponent") << "1E2" << 100.0;
    QTest::newRow("small e, negative exponent") << "5e-3" << 0.005;
    QTest::newRow("exponent with plus") << "2.5e+1" << 25.0;
    QTest::newRow("E without digits is not read") << "7E" << 7.0;
    QTest::newRow("D is not an exponent") << "1D2" << 1.0;
    // Blanks, tabs and LF are skipped anywhere, even inside the digits, so " 1\t2\n3 " reads as
    // 123.
    QTest::newRow("blanks, tabs and LF anywhere") << " 1\t2\n3 " << 123.0;
    QTest::newRow("blank between sign and digits") << "- 5" << -5.0;
    QTest::newRow("blanks inside the exponent") << "1 E - 2" << 0.01;
    // CR is not skipped, so reading stops after the "1".
    QTest::newRow("CR is not ignored") << "1\r2" << 1.0;
    QTest::newRow("text after the number") << "10 seconds" << 10.0;
    // Reading stops at the first character that cannot continue the number, and the value read so
    // far is returned.
    QTest::newRow("second point ends the number") << "1.2.3" << 1.2;
    QTest::newRow("hexadecimal") << "&H1F" << 31.0;
    QTest::newRow("hexadecimal in small letters") << "&hff" << 255.0;
    QTest::newRow("hexadecimal with blanks") << "& H 1 0" << 16.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // An octal number stops at the first digit above 7, so "78" gives 7.
    QTest::newRow("octal stops at 8") << "&o78" << 7.0;
    QTest::newRow("&H without digits") << "&H" << 0.0;
    QTest::newRow("& without radix") << "&17" << 0.0;
    // A sign before &H is not accepted, so the value is 0.
    QTest::newRow("sign before &H") << "-&H10" << 0.0;
    QTest::newRow("letters first") << "abc" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // Overflow clamps to the largest double and keeps the sign.
    QTest::newRow("beyond the double range") << "1E999" << LargestDouble;
    QTest::newRow("beyond the double range, negative") << "-1E999" << -LargestDouble;
    QTest::newRow("exponent of many digits") << "1E" + QString(40, QLatin1Char('9')) << LargestDouble;
    QTest::newRow("mantissa of many digits") << QString(400, QLatin1Char('9')) << LargestDouble;
    // Underflow gives 0.
    QTest::newRow("below the smallest double") << "1E-999" << 0.0;
    // The value is 1e-401 written out, then multiplied by 1E401. The expected 1.0 shows that the
    // long fraction does not underflow before the exponent is applied.
    QTest::newRow("exponent balances a long fraction") << "0." + QString(400, QLatin1Char('0')) + "1E401" << 1.0;
    // 300 hexadecimal digits are far above the double range, so the value clamps to the largest
    // double.
    QTest::newRow("long hexadecimal") << "&H" + QString(300, QLatin1Char('F')) << LargestDouble;
}

void TestScriptLanguage::scriptValue()
{
    QFETCH(QString, text);
    QTEST(::scriptValue(text), "value");
}

void TestScriptLanguage::scriptInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Rounding to int is half to even: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    QTest::newRow("half to even, down") << "2.5" << 2;
    QTest::newRow("half to even, up") << "3.5" << 4;
    QTest::newRow("negative half to even") << "-2.5" << -2;
    QTest::newRow("nearest") << "2.6" << 3;
    QTest::newRow("exponent gives a whole number") << "1.5E1" << 15;
    QTest::newRow("hexadecimal") << "&H41" << 65;
    QTest::newRow("int maximum") << "2147483647" << IntMax;
    // Values outside the int range clamp to IntMax or IntMin, even after a double overflow.
    QTest::newRow("too large clamps") << "99999999999" << IntMax;
    QTest::newRow("too small clamps") << "-99999999999" << IntMin;
    QTest::newRow("beyond the double range clamps") << "1E999" << IntMax;
    QTest::newRow("hexadecimal beyond int clamps") << "&HFFFFFFFFFF" << IntMax;
    // Text that does not start as a number gives 0.
    QTest::newRow("not a number") << "abc" << 0;
}

void TestScriptLanguage::scriptInt()
{
    QFETCH(QString, text);
    QTEST(::scriptInt(text), "value");
}

void TestScriptLanguage::scriptHexInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("capitals") << "1FF" << 511;
    QTest::newRow("small letters") << "ff" << 255;
    QTest::newRow("stops at a non-hex character") << "4G" << 4;
    // Blanks and tabs are skipped, so " 4\t1 " reads as hexadecimal 41, that is 65.
    QTest::newRow("blanks ignored") << " 4\t1 " << 65;
    QTest::newRow("no digits") << "G1" << 0;
    // A sign, like "&" in "&H41", is not a hexadecimal digit, so reading stops at once and gives
    // 0.
    QTest::newRow("sign is not a digit") << "-1" << 0;
    QTest::newRow("&H is not a digit") << "&H41" << 0;
    QTest::newRow("empty") << "" << 0;
    // Twenty F digits are beyond int, so the value clamps to IntMax.
    QTest::newRow("beyond int clamps") << QString(20, QLatin1Char('F')) << IntMax;
}

void TestScriptLanguage::scriptHexInt()
{
    QFETCH(QString, text);
    QTEST(::scriptHexInt(text), "value");
}

// QTEST_GUILESS_MAIN builds a main function with a QCoreApplication, and no GUI is needed since
// none of these tests show anything.
QTEST_GUILESS_MAIN(TestScriptLanguage)
#include "tst_scriptlanguage.moc"
