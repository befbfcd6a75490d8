// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/taglist.h"

TagList ParseTagList(const QString &argument)
{
    TagList list;
    int stored = 0;
    QString token;
    for (const QChar c : argument) {
        if (c == QLatin1Char('<'))
            token.clear();
        token.append(c);
        // For "x<A>y<B", tags[0] becomes "<A>". The "x" and "y" are dropped when the next "<"
        // clears the token, and the trailing text is "<B".
        if (token.startsWith(QLatin1Char('<')) && token.endsWith(QLatin1Char('>'))) {
            if (stored < TagList::MaxTags)
                list.tags[stored++] = token;
            token.clear();
        }
    }
    list.trailing = token;
    return list;
}
