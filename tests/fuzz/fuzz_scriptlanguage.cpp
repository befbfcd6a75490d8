// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, read as a Latin-1 script, through the script
// language: line cutting, classification, tag lists, code expansion and the
// number readings, checking what each of them promises.

#include "fuzzcheck.h"
#include "core/script/expandcodes.h"
#include "core/script/scriptlines.h"
#include "core/script/scriptnumber.h"
#include "core/script/taglist.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

void checkTagList(const QString &argument)
{
    const TagList list = ParseTagList(argument);
    bool gap = false;
    for (const QString &tag : list.tags) {
        if (tag.isEmpty()) {
            gap = true;
            continue;
        }
        CHECK(!gap); // tags are filled from the first on
        CHECK(tag.size() >= 2 && tag.startsWith(QLatin1Char('<')) && tag.endsWith(QLatin1Char('>')));
        CHECK(tag.lastIndexOf(QLatin1Char('<')) == 0);
        CHECK(tag.indexOf(QLatin1Char('>')) == tag.size() - 1);
        CHECK(argument.contains(tag));
    }
    CHECK(argument.endsWith(list.trailing));
    // The trailing text is an unclosed tag or text that follows no "<".
    const qsizetype open = list.trailing.lastIndexOf(QLatin1Char('<'));
    CHECK(open <= 0);
    if (open == 0)
        CHECK(!list.trailing.contains(QLatin1Char('>')));
}

void checkExpansion(const QString &argument)
{
    qsizetype characters = 0;
    const QString ascii = ExpandCodes(argument, ExpandMode::Ascii, {}, [&] { ++characters; });
    CHECK(characters == argument.size());
    if (!argument.contains(QLatin1Char('<')) && !argument.contains(QLatin1Char('[')))
        CHECK(ascii == argument);
    // Each code takes at least two characters and gives at most nine.
    CHECK(ascii.size() <= argument.size() * 9 / 2 + 1);

    qsizetype questions = 0;
    const QString input = ExpandCodes(argument, ExpandMode::Input, [&](const QString &prompt, const QString &title) {
        CHECK(title == QLatin1String("Script Input"));
        CHECK(!prompt.contains(QLatin1Char('<')) && !prompt.contains(QLatin1Char('>')));
        ++questions;
        return QStringLiteral("#");
    });
    CHECK(questions <= argument.count(QLatin1Char('>')));
    if (!argument.contains(QLatin1Char('<')))
        CHECK(input == argument);
    // A cancelled answer removes each question with its brackets.
    const QString cancelled = ExpandCodes(argument, ExpandMode::Input, {});
    CHECK(cancelled.size() == input.size() - questions);
}

void checkNumbers(const QString &text)
{
    const double value = scriptValue(text);
    CHECK(std::isfinite(value));
    const int whole = scriptInt(text);
    CHECK(std::fabs(double(whole) - value) <= 0.5
          || whole == std::numeric_limits<int>::max() || whole == std::numeric_limits<int>::min());
    CHECK(scriptHexInt(text) >= 0);

    // Against the C library, on texts that both read the same way: no "&"
    // forms, and none of strtod's own extras (hexadecimal, inf, nan).
    QByteArray kept;
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            kept.append(char(c.unicode()));
    }
    static const QByteArray foreign = "&xXpPiInN";
    bool comparable = !kept.isEmpty() && kept.indexOf('\0') < 0;
    for (const char c : foreign)
        comparable = comparable && !kept.contains(c);
    if (comparable && (kept.at(0) == '+' || kept.at(0) == '-' || kept.at(0) == '.' || (kept.at(0) >= '0' && kept.at(0) <= '9'))) {
        double expected = std::strtod(kept.constData(), nullptr);
        if (std::isinf(expected))
            expected = std::copysign(std::numeric_limits<double>::max(), expected);
        CHECK(expected == value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString script = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList lines = splitScriptLines(script);
    QString joined = lines.join(LineEnd);
    if (script.endsWith(LineEnd))
        joined += LineEnd;
    CHECK(joined == script);

    qsizetype from = 0;
    qsizetype index = 0;
    while (from < script.size()) {
        const ScriptLine line = scriptLineAt(script, from);
        CHECK(line.start == from && line.next > from && line.next <= script.size());
        CHECK(index < lines.size() && line.text == lines.at(index));
        CHECK(!line.text.contains(LineEnd));
        CHECK(line.hasLineEnd == (line.next - line.start == line.text.size() + 2));
        from = line.next;
        ++index;
    }
    CHECK(index == lines.size());

    for (const QString &line : lines) {
        const ClassifiedLine classified = ClassifyLine(line);
        if (classified.keyword == ScriptKeyword::None) {
            CHECK(classified.argument.isEmpty());
            continue;
        }
        CHECK(line.startsWith(QLatin1String("--<")));
        CHECK(line.endsWith(classified.argument));
        const qsizetype keywordLength = line.size() - classified.argument.size();
        CHECK(keywordLength >= 7 && keywordLength <= 10 && line.at(keywordLength - 1) == QLatin1Char('>'));
        checkTagList(classified.argument);
        checkExpansion(classified.argument);
        checkNumbers(classified.argument);
    }

    // The whole text as one argument reaches the cases that lines cannot
    // hold (a CR LF inside a code or a number).
    checkTagList(script);
    checkExpansion(script);
    checkNumbers(script);
    return 0;
}
