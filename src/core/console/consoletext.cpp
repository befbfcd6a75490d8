#include "core/console/consoletext.h"

#include "core/settings/numbertext.h"

namespace {

void appendCode(QString &out, uint code)
{
    out += QLatin1Char('<');
    out += QString::number(code);
    out += QLatin1Char('>');
}

// "... " followed by the last 80 % of the text, the count rounded half to even.
QString keepFourFifths(const QString &text)
{
    const int k = roundHalfEven(0.8 * double(text.size()));
    return QStringLiteral("... ") + text.right(k);
}

QString trimmed(const QString &text, qsizetype n, bool cutToFourFifths, qsizetype maxLength)
{
    if (!needsTrim(text.size(), n, maxLength))
        return text;
    if (cutToFourFifths)
        return keepFourFifths(text);
    if (n + 4 < text.size())
        return QStringLiteral("... ") + text.right(text.size() - n - 4);
    return QString();
}

} // namespace

namespace {

// The rendering of every byte value the receive window shows as a code.
struct ReceivedCodes
{
    QString text[256];
    ReceivedCodes()
    {
        for (int b = 0; b < 256; ++b) {
            if (b <= 31 || (b >= 128 && b <= 159)) {
                appendCode(text[b], uint(b));
                if (b == 13)
                    text[b] += QLatin1String("\r\n");
            }
        }
    }
};

} // namespace

void appendReceived(QString &out, const char *bytes, qsizetype count)
{
    static const ReceivedCodes codes;
    // Written straight into the string's buffer, sized for the longest
    // rendering ("<13>" and CR LF: six characters) and cut back afterwards.
    const qsizetype start = out.size();
    out.resize(start + count * 6);
    QChar *to = out.data() + start;
    for (qsizetype i = 0; i < count; ++i) {
        const uchar b = uchar(bytes[i]);
        const QString &code = codes.text[b];
        if (code.isEmpty()) {
            *to++ = QChar(char16_t(b));
        } else {
            for (const QChar c : code)
                *to++ = c;
        }
    }
    out.resize(to - out.constData());
}

QString renderSent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const uint c = ch.unicode();
        if (c <= 31 || (c >= 129 && c <= 160))
            appendCode(out, c);
        else
            out += ch;
    }
    return out;
}

void appendReceived(QString &out, uchar byte)
{
    if (byte <= 31) {
        appendCode(out, byte);
        if (byte == 13)
            out += QLatin1String("\r\n");
    } else if (byte >= 128 && byte <= 159) {
        appendCode(out, byte);
    } else {
        out += QLatin1Char(char(byte));
    }
}

bool needsTrim(qsizetype length, qsizetype n, qsizetype maxLength)
{
    return n + length >= maxLength;
}

QString clippedAppend(const QString &data, qsizetype maxLength)
{
    if (data.size() < maxLength)
        return data;
    return QStringLiteral("... ") + data.right(maxLength - 5);
}

qsizetype firstShownReceivedByte(qsizetype count, qsizetype maxLength)
{
    return count >= maxLength ? count - (maxLength - 5) : 0;
}

QString clippedReceived(const QString &renderedFromFirstShown, qsizetype maxLength)
{
    return QStringLiteral("... ") + renderedFromFirstShown.right(maxLength - 5);
}

QString trimmedSendBox(const QString &text, qsizetype n, bool delayOn, qsizetype maxLength)
{
    return trimmed(text, n, delayOn, maxLength);
}

QString trimmedReadBox(const QString &text, qsizetype n, qsizetype maxLength)
{
    return trimmed(text, n, n < 26, maxLength);
}
