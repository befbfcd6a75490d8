// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/scriptlines.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Only the CR LF pair ends a line; scriptLineAt searches for these two characters and steps over
// both.
const QString LineEnd = QStringLiteral("\r\n");

struct KeywordText
{
    ScriptKeyword keyword;
    QLatin1StringView text;
};

// The array's order is the order in which ClassifyLine tests the keywords. Each text is written in
// capitals because startsWithAsciiCaseless raises only the line's letters to upper case, never the
// keyword's.
constexpr std::array<KeywordText, 17> Keywords{{
    {ScriptKeyword::Prompt, QLatin1StringView("--<PROMPT>")},
    {ScriptKeyword::Branch, QLatin1StringView("--<BRANCH>")},
    {ScriptKeyword::Jump, QLatin1StringView("--<JUMP>")},
    {ScriptKeyword::Loop, QLatin1StringView("--<LOOP>")},
    {ScriptKeyword::Marker, QLatin1StringView("--<MARKER>")},
    {ScriptKeyword::Notes, QLatin1StringView("--<NOTES>")},
    {ScriptKeyword::Input, QLatin1StringView("--<INPUT>")},
    {ScriptKeyword::Ascii, QLatin1StringView("--<ASCII>")},
    {ScriptKeyword::Setup, QLatin1StringView("--<SETUP>")},
    {ScriptKeyword::Board, QLatin1StringView("--<BOARD>")},
    {ScriptKeyword::Delay, QLatin1StringView("--<DELAY>")},
    {ScriptKeyword::End, QLatin1StringView("--<END>")},
    {ScriptKeyword::Wait, QLatin1StringView("--<WAIT>")},
    {ScriptKeyword::IfReply, QLatin1StringView("--<IFREPLY>")},
    {ScriptKeyword::OnTimeout, QLatin1StringView("--<ONTIMEOUT>")},
    {ScriptKeyword::SendReply, QLatin1StringView("--<SENDREPLY>")},
    {ScriptKeyword::ShowReply, QLatin1StringView("--<SHOWREPLY>")},
}};

// Only a to z are shifted, so 'd' becomes 'D'. Every other character is returned unchanged, so a
// non-ASCII letter can never match a capital in a keyword.
char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// Qt's case folding would also fold characters outside ASCII onto ASCII
// letters; a keyword must be spelt with the letters themselves. The keywords
// are written in capitals.
bool startsWithAsciiCaseless(const QString &line, QLatin1StringView keyword)
{
    // A line shorter than the keyword cannot match, and this check also keeps line.at(i) inside
    // the line.
    if (line.size() < keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        if (asciiUpper(line.at(i).unicode()) != keyword.at(i).unicode())
            return false;
    }
    return true;
}

} // namespace

// For example, with "AB\r\nC": from 0 gives "AB" with next 4 and a line end, and from 4 gives "C"
// with next 5 and no line end.
ScriptLine scriptLineAt(const QString &script, qsizetype from)
{
    ScriptLine line;
    // Clamping keeps indexOf and mid in range. A negative from starts at 0, and a from past the
    // end gives an empty line at the script's length.
    line.start = std::clamp<qsizetype>(from, 0, script.size());
    const qsizetype end = script.indexOf(LineEnd, line.start);
    if (end < 0) {
        line.text = script.mid(line.start);
        line.next = script.size();
    } else {
        line.text = script.mid(line.start, end - line.start);
        line.next = end + LineEnd.size();
        line.hasLineEnd = true;
    }
    return line;
}

QStringList splitScriptLines(const QString &script)
{
    QStringList lines;
    // The loop ends once from reaches the length, so the empty text after a final CR LF adds no
    // line. "\r\n" alone still gives one empty line, because the first call returns "" with next
    // 2.
    for (qsizetype from = 0; from < script.size();) {
        ScriptLine line = scriptLineAt(script, from);
        from = line.next;
        lines.append(std::move(line.text));
    }
    return lines;
}

ClassifiedLine ClassifyLine(const QString &line)
{
    // Every keyword begins with "--<", which has no letters, so an exact comparison rejects most
    // text lines before the keyword loop runs.
    if (!line.startsWith(QLatin1StringView("--<")))
        return {};
    for (const KeywordText &keyword : Keywords) {
        if (startsWithAsciiCaseless(line, keyword.text))
            return {keyword.keyword, line.mid(keyword.text.size())};
    }
    // When no keyword matches, the result is the default: None with an empty argument.
    return {};
}
