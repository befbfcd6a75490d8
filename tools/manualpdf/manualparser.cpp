// SPDX-License-Identifier: GPL-3.0-or-later
#include "manualparser.h"

#include <QRegularExpression>

namespace {

// Columns of leading blanks that make a line part of an example block; it is also the least indent
// a continuation line of an item may have, and parseExample strips exactly this many columns.
constexpr qsizetype ExampleIndent = 4;
constexpr qsizetype TabWidth = 8;

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

// Counts spaces only. The constructor has already expanded tabs, so the count is the column of the
// first visible character. For a line of blanks it is the whole length.
qsizetype indentOf(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// A line made only of c, at least three long: the underline of a heading.
bool isRule(const QString &line, QChar c)
{
    // Lines shorter than three characters, including empty ones, are never rules, so "==" stays
    // ordinary text.
    if (line.size() < 3)
        return false;
    for (const QChar ch : line)
        if (ch != c)
            return false;
    return true;
}

bool isBullet(const QString &line)
{
    // The marker must be exactly two blanks, a dash and a blank with text after it. A bare "  - "
    // is not an item; parse then reads it as an indented paragraph and warns.
    return line.startsWith(QLatin1String("  - ")) && !line.mid(4).trimmed().isEmpty();
}

const QRegularExpression &numberedPattern()
{
    // Exactly two leading blanks, one to three digits, a dot and at least one space. Capture 2
    // starts at the item text and serves as the text column: in "  12.  Go", captured(1) is "12"
    // and capturedStart(2) is 7.
    static const QRegularExpression pattern(QStringLiteral("^  (\\d{1,3})\\. +(\\S.*)$"));
    return pattern;
}

bool isNumbered(const QString &line)
{
    return numberedPattern().match(line).hasMatch();
}

QString expandTabs(const QString &line)
{
    QString out;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            out += QString(TabWidth - out.size() % TabWidth, QLatin1Char(' '));
        else
            out += c;
    }
    return out;
}

} // namespace

ManualParser::ManualParser(const QString &text)
{
    // A trailing newline leaves a final empty element; it is blank, so parse skips it.
    const QStringList raw = text.split(QLatin1Char('\n'));
    m_lines.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw.at(i);
        // Dropping the CR of CRLF input first lets the trailing-blank removal below see the blanks
        // before it.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.contains(QLatin1Char('\t'))) {
            m_warnings << QStringLiteral("line %1: tab expanded to blanks").arg(i + 1);
            line = expandTabs(line);
        }
        // Trailing blanks are cut so that isRule, which needs every character to match, and the
        // length check on underlines are not upset by invisible spaces.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        m_lines << line;
    }
    parse();
}

// Takes a 0-based index and reports it 1-based.
void ManualParser::warn(qsizetype index, const QString &text)
{
    m_warnings << QStringLiteral("line %1: %2").arg(index + 1).arg(text);
}

ManualBlock::Kind ManualParser::headingAt(qsizetype i) const
{
    // The last line cannot be a heading, because no underline can follow it.
    if (i + 1 >= m_lines.size())
        return ManualBlock::Kind::Paragraph;
    const QString &line = m_lines.at(i);
    // Blank, indented or rule lines cannot be heading text, so a row of "=" sitting above another
    // rule is not taken as a heading.
    if (isBlank(line) || indentOf(line) > 0 || isRule(line, QLatin1Char('=')) || isRule(line, QLatin1Char('-')))
        return ManualBlock::Kind::Paragraph;
    if (isRule(m_lines.at(i + 1), QLatin1Char('=')))
        return ManualBlock::Kind::Chapter;
    if (isRule(m_lines.at(i + 1), QLatin1Char('-')))
        return ManualBlock::Kind::Section;
    return ManualBlock::Kind::Paragraph;
}

void ManualParser::parse()
{
    qsizetype i = 0;
    while (i < m_lines.size() && isBlank(m_lines.at(i)))
        ++i;
    // A title block is read only when the first non-blank line is not itself a heading; a manual
    // that opens with a heading has no title block.
    if (i < m_lines.size() && headingAt(i) == ManualBlock::Kind::Paragraph)
        i = parseTitle(i);

    while (i < m_lines.size()) {
        const QString &line = m_lines.at(i);
        if (isBlank(line)) {
            ++i;
            continue;
        }
        const ManualBlock::Kind heading = headingAt(i);
        if (heading != ManualBlock::Kind::Paragraph) {
            ManualBlock block;
            block.kind = heading;
            block.text = line.trimmed();
            block.line = int(i + 1);
            // A wrong underline length only draws a warning; the heading is kept. The warning
            // names the underline line (index i + 1).
            if (m_lines.at(i + 1).size() != line.size())
                warn(i + 1, QStringLiteral("underline is %1 characters long, the heading %2")
                                .arg(m_lines.at(i + 1).size())
                                .arg(line.size()));
            m_blocks << block;
            // Steps over both the heading line and its underline.
            i += 2;
            continue;
        }
        if (isBullet(line)) {
            i = parseItem(i, ManualBlock::Kind::Bullet, QString(), 4);
            continue;
        }
        const QRegularExpressionMatch numbered = numberedPattern().match(line);
        if (numbered.hasMatch()) {
            // The marker keeps the number and the dot, for example "3.". Using the start of
            // capture 2 as the text column means continuation lines aligned under the text draw no
            // warning.
            i = parseItem(i, ManualBlock::Kind::Numbered, numbered.captured(1) + QLatin1Char('.'),
                          numbered.capturedStart(2));
            continue;
        }
        const qsizetype indent = indentOf(line);
        // Items consume their own continuation lines in parseItem, so a deep indent that reaches
        // this point begins an example.
        if (indent >= ExampleIndent) {
            // This happens, for example, when an indented line directly follows a paragraph,
            // because parseParagraph stops at any indented line. The warning names the example's
            // first line.
            if (i > 0 && !isBlank(m_lines.at(i - 1)))
                warn(i, QStringLiteral("example block without a blank line before it"));
            i = parseExample(i);
            continue;
        }
        // An indent of one to three blanks that is not an item is still read as a paragraph;
        // parseParagraph trims the blanks away.
        if (indent > 0)
            warn(i, QStringLiteral("indented by %1 blanks; read as a paragraph").arg(indent));
        i = parseParagraph(i);
    }
}

qsizetype ManualParser::parseTitle(qsizetype from)
{
    ManualBlock block;
    block.kind = ManualBlock::Kind::Title;
    block.line = int(from + 1);
    qsizetype i = from;
    for (; i < m_lines.size() && headingAt(i) == ManualBlock::Kind::Paragraph; ++i) {
        const QString text = m_lines.at(i).trimmed();
        // One empty string stands for any run of blank lines.
        if (text.isEmpty() && (block.lines.isEmpty() || block.lines.constLast().isEmpty()))
            continue;
        block.lines << text;
    }
    // The blanks before the first heading end up at the tail of the list, so they are removed
    // here.
    while (!block.lines.isEmpty() && block.lines.constLast().isEmpty())
        block.lines.removeLast();
    if (!block.lines.isEmpty())
        m_blocks << block;
    return i;
}

qsizetype ManualParser::parseItem(qsizetype from, ManualBlock::Kind kind, const QString &marker,
                                  qsizetype textColumn)
{
    ManualBlock block;
    block.kind = kind;
    block.marker = marker;
    block.line = int(from + 1);
    block.text = m_lines.at(from).mid(textColumn).trimmed();
    qsizetype i = from + 1;
    for (; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        // An item ends at a blank line, at a line indented less than ExampleIndent, or at the next
        // item.
        if (isBlank(line) || indentOf(line) < ExampleIndent || isBullet(line) || isNumbered(line))
            break;
        // A misaligned continuation line is still joined to the item; only a warning is given,
        // with the column counted from 1.
        if (indentOf(line) != textColumn)
            warn(i, QStringLiteral("continuation line not aligned with the item's text (column %1)")
                        .arg(textColumn + 1));
        block.text += QLatin1Char(' ') + line.trimmed();
    }
    m_blocks << block;
    return i;
}

qsizetype ManualParser::parseExample(qsizetype from)
{
    ManualBlock block;
    block.kind = ManualBlock::Kind::Example;
    block.line = int(from + 1);
    qsizetype i = from;
    while (i < m_lines.size()) {
        const QString &line = m_lines.at(i);
        if (isBlank(line)) {
            // A run of blank lines belongs to the example only when the next non-blank line is
            // also indented by at least ExampleIndent; then each blank becomes an empty line. "
            // a", "", "", "    b" gives ["a", "", "", "b"].
            qsizetype next = i;
            while (next < m_lines.size() && isBlank(m_lines.at(next)))
                ++next;
            // If the input ends or the indent drops, the block stops at the first blank line and
            // parse skips the rest of the blanks.
            if (next == m_lines.size() || indentOf(m_lines.at(next)) < ExampleIndent)
                break;
            for (; i < next; ++i)
                block.lines << QString();
            continue;
        }
        if (indentOf(line) < ExampleIndent)
            break;
        // Strips exactly four columns, so any deeper indentation survives relative to the block.
        block.lines << line.mid(ExampleIndent);
        ++i;
    }
    m_blocks << block;
    return i;
}

qsizetype ManualParser::parseParagraph(qsizetype from)
{
    ManualBlock block;
    block.kind = ManualBlock::Kind::Paragraph;
    block.line = int(from + 1);
    block.text = m_lines.at(from).trimmed();
    qsizetype i = from + 1;
    for (; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        // Stopping at a line that starts a heading keeps a heading that directly follows paragraph
        // text from being swallowed. Stopping at indented lines leaves items and examples to
        // parse.
        if (isBlank(line) || indentOf(line) > 0 || headingAt(i) != ManualBlock::Kind::Paragraph)
            break;
        block.text += QLatin1Char(' ') + line.trimmed();
    }
    m_blocks << block;
    return i;
}
