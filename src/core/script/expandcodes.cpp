// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/expandcodes.h"

#include "core/script/scriptnumber.h"

namespace {

// The caller only passes tokens of at least two characters, so "<>" gives an empty inner text.
QString inner(const QString &code)
{
    return code.mid(1, code.size() - 2);
}

bool isCode(const QString &token, QLatin1Char open, QLatin1Char close)
{
    return token.size() >= 2 && token.startsWith(open) && token.endsWith(close);
}

// Any code outside 0 to 255 gives the marker passed in: "<300>" gives "<invalid>".
QString character(int code, QLatin1StringView invalid)
{
    if (code < 0 || code > 255)
        return invalid;
    return QString(QChar(char16_t(code)));
}

} // namespace

QString ExpandCodes(QString argument, ExpandMode mode, const AskFunction &ask,
                    const std::function<void()> &afterCharacter)
{
    QString result;
    // Holds the characters read since the last code ended or the last bracket restart.
    QString token;
    qsizetype i = 0;
    while (i < argument.size()) {
        const QChar c = argument.at(i);
        token.append(c);
        if (isCode(token, QLatin1Char('<'), QLatin1Char('>'))) {
            if (mode == ExpandMode::Input)
                result += ask ? ask(inner(token), QStringLiteral("Script Input")) : QString();
            else
                result += character(scriptInt(inner(token)), QLatin1StringView("<invalid>"));
            token.clear();
        } else if (mode == ExpandMode::Ascii && isCode(token, QLatin1Char('['), QLatin1Char(']'))) {
            result += character(scriptHexInt(inner(token)), QLatin1StringView("[invalid]"));
            token.clear();
        } else if ((c == QLatin1Char('[') || c == QLatin1Char('<')) && token.size() > 1) {
            // The bracket starts a new token: it is read again, as the first
            // character of that token.
            token.chop(1);
            // The chopped token goes out as plain text: for "<1<65>", the second "<" sends "<1",
            // and "<65>" then gives "A".
            result += token;
            token.clear();
            // Skips the step and afterCharacter, so the bracket is read again and afterCharacter
            // still runs once per character.
            continue;
        }
        ++i;
        if (afterCharacter)
            afterCharacter();
    }
    // A code still open at the end is sent as written.
    return result + token;
}
