// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The tags at the front of a "--<BRANCH>", "--<JUMP>" or "--<LOOP>" argument
// and the text after them.
struct TagList
{
    static constexpr int MaxTags = 5;

    // tags[0] is T1 (a label), tags[1] is T2 (the no-label of a branch, the
    // count tag of a loop), and so on; each tag keeps its brackets, and the
    // tags the argument does not have are empty.
    std::array<QString, MaxTags> tags;
    // What follows the last complete tag; when a "<" is never closed, the
    // unclosed part from that "<" on.
    QString trailing;
};

// Splits an argument into its tags. Reading from left to right, a "<" starts
// a new tag (dropping whatever was collected, so text before and between tags
// is lost and a tag never holds a second "<"), and a ">" closes the tag being
// collected; a ">" that follows no "<" is ordinary text.
// Capacity: only the first MaxTags tags are kept. Later tags are still read
// as tags, so they are not part of the trailing text, but they are dropped.
TagList ParseTagList(const QString &argument);
