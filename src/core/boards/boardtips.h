// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The set-up and test procedure shown in the Help tab of the board folder.
struct BoardTips
{
    QString title;
    QString text;
};

// Tips for the board with `tag`, matched exactly and case-sensitively against
// the catalogue tags; any other tag, the empty one included, gets the general
// text that says no board is selected. `picturedTag` is the tag of the board
// whose picture is shown (empty when none): only the "Custom" text reads it,
// warning about that board and pointing back to its tips. `lineEnd` separates
// the paragraphs.
BoardTips boardTips(const QString &tag, const QString &picturedTag,
                    const QString &lineEnd = QStringLiteral("\r\n"));
