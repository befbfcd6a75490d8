// SPDX-License-Identifier: GPL-3.0-or-later
#include "manualparser.h"

#include <QTest>

// How the markup of the plain-text manual is read. Each block is written as
// "kind:content" (T title lines, C chapter, S section, P paragraph, B bullet,
// N numbered item with its marker, E example lines), lines joined by "|".
class TestManualParser : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data();
    void blocks();
};

namespace {

// Gives each block the one-line form the rows expect: the kind letter, the marker for numbered
// items, ':' and the text; title and example lines are joined with '|', so an empty line between
// two lines shows as '||'.
QString describe(const ManualBlock &block)
{
    switch (block.kind) {
    case ManualBlock::Kind::Title:
        return QStringLiteral("T:") + block.lines.join(QLatin1Char('|'));
    case ManualBlock::Kind::Chapter:
        return QStringLiteral("C:") + block.text;
    case ManualBlock::Kind::Section:
        return QStringLiteral("S:") + block.text;
    case ManualBlock::Kind::Paragraph:
        return QStringLiteral("P:") + block.text;
    case ManualBlock::Kind::Bullet:
        return QStringLiteral("B:") + block.text;
    case ManualBlock::Kind::Numbered:
        return QStringLiteral("N") + block.marker + QLatin1Char(':') + block.text;
    case ManualBlock::Kind::Example:
        return QStringLiteral("E:") + block.lines.join(QLatin1Char('|'));
    }
    // Reached only for a kind outside the enumerators; the empty text then matches no expected
    // row.
    return QString();
}

} // namespace

// The third column counts warnings: a row that warns still yields all its blocks.
void TestManualParser::blocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("warnings");

    // Three blank lines between title lines come out as one empty line, and the title lines lose
    // their leading blanks.
    QTest::newRow("title block up to the first heading, blank runs kept as one")
        << QStringLiteral("   Manual\n\n\n  Subtitle\n\n1. One\n======\n")
        << QStringList{QStringLiteral("T:Manual||Subtitle"), QStringLiteral("C:1. One")} << 0;
    QTest::newRow("no title block when the text starts with a heading")
        << QStringLiteral("One\n===\nText.\n") << QStringList{QStringLiteral("C:One"), QStringLiteral("P:Text.")} << 0;
    // 'Sub' is three characters and its underline five, yet it is still a section heading; the
    // mismatch only warns.
    QTest::newRow("section heading, and an underline of another length warns")
        << QStringLiteral("Head\n====\n\nSub\n-----\n")
        << QStringList{QStringLiteral("C:Head"), QStringLiteral("S:Sub")} << 1;
    // Paragraph lines are joined with one space; 'Next' starts a section because the line below it
    // is an underline.
    QTest::newRow("paragraph lines joined; a heading right below ends it")
        << QStringLiteral("Hey\n===\nfirst\nsecond\nNext\n----\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("P:first second"), QStringLiteral("S:Next")} << 0;
    QTest::newRow("bullet with an aligned continuation line")
        << QStringLiteral("Hey\n===\n  - one\n    more\n  - two\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("B:one more"), QStringLiteral("B:two")} << 0;
    QTest::newRow("numbered items, continuation aligned with the text")
        << QStringLiteral("Hey\n===\n  1. one\n     more\n  2. two\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("N1.:one more"), QStringLiteral("N2.:two")} << 0;
    // 'ls -l' at indent 4, under item text at indent 5, continues the item instead of starting an
    // example, and counts one warning.
    QTest::newRow("an indented line right under an item continues it, with a warning when misaligned")
        << QStringLiteral("Hey\n===\n  1. one\n    ls -l\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("N1.:one ls -l")} << 1;
    // An indent of 4 comes off each example line, leaving '  b' with 2, and the blank line between
    // b and c stays; the blank line before 'After.' ends the example.
    QTest::newRow("example block: indent removed, deeper indent and inner blank lines kept")
        << QStringLiteral("Hey\n===\nSee:\n\n    a\n      b\n\n    c\n\nAfter.\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("P:See:"), QStringLiteral("E:a|  b||c"),
                       QStringLiteral("P:After.")}
        << 0;
    QTest::newRow("example block right under a paragraph line warns")
        << QStringLiteral("Hey\n===\nSee:\n    a\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("P:See:"), QStringLiteral("E:a")} << 1;
    QTest::newRow("example ends at a bullet after a blank line")
        << QStringLiteral("Hey\n===\n\n    a\n\n  - b\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("E:a"), QStringLiteral("B:b")} << 0;
    QTest::newRow("CR LF line ends and trailing blanks")
        << QStringLiteral("Head  \r\n====\r\nx \r\n")
        << QStringList{QStringLiteral("C:Head"), QStringLiteral("P:x")} << 0;
    // The tab at column 0 becomes 8 spaces; once the example's indent of 4 is removed, 4 remain.
    QTest::newRow("tab expanded to the next multiple of eight, with a warning")
        << QStringLiteral("Hey\n===\n\n\tx\n") << QStringList{QStringLiteral("C:Hey"), QStringLiteral("E:    x")} << 1;
    // Without a heading line right above it, a line of dashes is plain paragraph text.
    QTest::newRow("a line of dashes after a blank line is not an underline")
        << QStringLiteral("Hey\n===\n\n----\n")
        << QStringList{QStringLiteral("C:Hey"), QStringLiteral("P:----")} << 0;
}

void TestManualParser::blocks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, warnings);

    // The parser reads the whole text when built; blocks() and warnings() are only read
    // afterwards.
    const ManualParser parser(text);
    QStringList actual;
    for (const ManualBlock &block : parser.blocks())
        actual << describe(block);
    QCOMPARE(actual, expected);
    // Only the number of warnings is compared, not their wording.
    QCOMPARE(parser.warnings().size(), warnings);
}

QTEST_GUILESS_MAIN(TestManualParser)
#include "tst_manualparser.moc"
