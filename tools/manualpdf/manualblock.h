// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// One unit of the plain-text manual, as the parser recognised it.
struct ManualBlock
{
    enum class Kind {
        Title,     // the title block before the first heading: lines
        Chapter,   // a line underlined with "=": text
        Section,   // a line underlined with "-": text
        Paragraph, // lines at the left edge, joined: text
        Bullet,    // "  - " item, continuation lines joined: text
        Numbered,  // "  1. " item: marker ("1.") and text
        Example,   // lines indented by four blanks, indent removed: lines
    };

    Kind kind = Kind::Paragraph;
    QString text;
    QString marker;
    // Title: its lines, trimmed, an empty string for each blank line.
    // Example: its lines as written, blank lines inside kept.
    QStringList lines;
    int line = 0; // first line in the input, counted from 1
};
