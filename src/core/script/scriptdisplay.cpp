// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/scriptdisplay.h"

namespace {

constexpr char16_t ParagraphSeparator = 0x2029;
constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t DeletePicture = 0x2421;

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c.unicode() == ParagraphSeparator;
}

// A file byte is the Latin-1 character of the same number.
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

char16_t unit(char16_t c)
{
    return c;
}

// One pass from a script's characters (char16_t or file bytes) to the box's
// text. Written through a raw pointer: a script may be tens of megabytes,
// and appending character by character costs several times as much. With
// lfEndsLines, an LF on its own is a line break as well.
template<typename Char>
QString toDisplay(const Char *from, qsizetype n, bool lfEndsLines)
{
    QString out(n, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = unit(from[i]);
        if (c == '\r' && i + 1 < n && from[i + 1] == '\n') {
            to[w++] = '\n';
            ++i;
        } else if (c == '\n' && lfEndsLines) {
            to[w++] = '\n';
        } else if (c < 0x20 && c != '\t') {
            to[w++] = char16_t(ControlPictures + c);
        } else if (c == 0x7f) {
            to[w++] = DeletePicture;
        } else {
            to[w++] = c;
        }
    }
    out.truncate(w);
    return out;
}

} // namespace

QString scriptToDisplay(const QString &script)
{
    return toDisplay(reinterpret_cast<const char16_t *>(script.constData()), script.size(), false);
}

QString scriptFileToDisplay(const QByteArray &bytes, bool lfEndsLines)
{
    return toDisplay(bytes.constData(), bytes.size(), lfEndsLines);
}

QString displayToScript(const QString &display)
{
    QString out;
    out.reserve(display.size() + display.size() / 16);
    for (const QChar ch : display) {
        const char16_t c = ch.unicode();
        if (isBreak(ch))
            out += QLatin1String("\r\n");
        else if (c >= ControlPictures && c < ControlPictures + 0x20)
            out += QChar(char16_t(c - ControlPictures));
        else if (c == DeletePicture)
            out += QChar(char16_t(0x7f));
        else if (c > 0xff)
            out += QLatin1Char('?');
        else
            out += ch;
    }
    return out;
}

qsizetype scriptPosition(const QString &display, qsizetype displayPos)
{
    qsizetype pos = 0;
    const qsizetype end = qMin(displayPos, display.size());
    for (qsizetype i = 0; i < end; ++i)
        pos += isBreak(display.at(i)) ? 2 : 1;
    return pos + qMax<qsizetype>(0, displayPos - end);
}

qsizetype displayPosition(const QString &script, qsizetype scriptPos)
{
    qsizetype pos = 0;
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < scriptPos && i < n) {
        if (script.at(i) == QLatin1Char('\r') && i + 1 < n && script.at(i + 1) == QLatin1Char('\n'))
            i += 2;
        else
            ++i;
        ++pos;
    }
    if (i > scriptPos) // the position fell between CR and LF
        --pos;
    return pos;
}
