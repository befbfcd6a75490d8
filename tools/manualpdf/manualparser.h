// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manualblock.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reads the markup of the plain-text manual:
//   - the title block: every line before the first heading;
//   - a chapter heading: a line followed by a line of "=" of the same length;
//   - a section heading: the same with "-";
//   - a paragraph: lines that start at the left edge, up to a blank line;
//   - a bullet item: a line starting "  - ", continued by the lines below it
//     that are indented by four or more blanks;
//   - a numbered item: "  1. " and so on, continued the same way;
//   - an example block: lines indented by four blanks that do not continue an
//     item; blank lines between two such lines belong to the block.
// Tabs are expanded to the next multiple of eight columns. Anything the parser
// had to guess at is reported as a warning naming the input line.
class ManualParser
{
public:
    explicit ManualParser(const QString &text);

    QList<ManualBlock> blocks() const { return m_blocks; }
    // "line N: what was odd", in input order.
    QStringList warnings() const { return m_warnings; }

private:
    void parse();
    qsizetype parseTitle(qsizetype from);
    qsizetype parseItem(qsizetype from, ManualBlock::Kind kind, const QString &marker, qsizetype textColumn);
    qsizetype parseExample(qsizetype from);
    qsizetype parseParagraph(qsizetype from);
    // The kind of heading whose text is line i, or Paragraph when it is none.
    ManualBlock::Kind headingAt(qsizetype i) const;
    void warn(qsizetype index, const QString &text);

    QStringList m_lines;
    QList<ManualBlock> m_blocks;
    QStringList m_warnings;
};
