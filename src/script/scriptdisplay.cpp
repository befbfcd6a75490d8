/*
 * The script's bytes are mapped to editor text and back. CR LF becomes one line break, every other
 * byte below 0x20 except tab becomes its Control Pictures character, and DEL becomes U+2421; the
 * way back turns these into bytes again. The position functions line the two forms up, one display
 * break against two script characters.
 */
#include "script/scriptdisplay.h"

namespace {

constexpr char16_t ParagraphSeparator = 0x2029;
constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t DeletePicture = 0x2421;

bool isBreak(QChar c)
{
    // Plain strings break with '\n' and QTextDocument raw text with U+2029; both count.
    return c == QLatin1Char('\n') || c.unicode() == ParagraphSeparator;
}

} // namespace

QString scriptToDisplay(const QString &script)
{
    QString out;
    out.reserve(script.size());
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = script.at(i).unicode();
        // Only CR followed by LF becomes a break; a lone CR or LF shows as a picture (LF as
        // U+240A) and maps back unchanged.
        if (c == '\r' && i + 1 < n && script.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if ((c < 0x20 && c != '\t') ) {
            // For example ESC (0x1b) shows as U+241B.
            out += QChar(char16_t(ControlPictures + c));
        } else if (c == 0x7f) {
            out += QChar(DeletePicture);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString displayToScript(const QString &display)
{
    QString out;
    // Each break grows from one character to two.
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
    // Positions past the end count one each: "a\nb" at 2 gives 1 + 2 = 3.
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
    // For script "a\r\nb" at 2, the loop ends with i = 3 and pos = 2, so it returns 1, before the
    // break.
    if (i > scriptPos) // the position fell between CR and LF
        --pos;
    return pos;
}
