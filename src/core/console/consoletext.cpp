// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/consoletext.h"

#include "core/settings/numbertext.h"

#include <algorithm>
#include <cstring>

namespace {

void appendCode(QString &out, uint code)
{
    out += QLatin1Char('<');
    out += QString::number(code);
    out += QLatin1Char('>');
}

// How many of the newest characters a window of length characters keeps
// (after "... ") before an append of n: see keptInSendBox.
qsizetype keptAfterCut(qsizetype length, qsizetype n, bool cutToFourFifths, qsizetype maxLength)
{
    if (!needsTrim(length, n, maxLength))
        return WindowUntouched;
    if (maxLength > ConsoleBoxMaxLength) {
        // A long history is cut in large steps, to four fifths of its
        // length with the new text: cutting just enough for each new piece
        // would copy the whole history for every piece once it is full.
        const qsizetype keep = qMax<qsizetype>(0, maxLength * 4 / 5 - n);
        return keep > 0 ? keep : WindowEmptied;
    }
    if (cutToFourFifths) // the count rounded half to even
        return roundHalfEven(0.8 * double(length));
    if (n + 4 < length)
        return length - n - 4;
    return WindowEmptied;
}

QString trimmed(const QString &text, qsizetype keep)
{
    if (keep == WindowUntouched)
        return text;
    if (keep == WindowEmptied)
        return QString();
    return QStringLiteral("... ") + text.right(keep);
}

} // namespace

namespace {

// The rendering of every byte value, as up to six characters in a fixed
// slot that is copied whole: what the byte shows as (shown characters),
// and for 13 the receive window's line end after it (windowLength).
struct ReceivedCodes
{
    static constexpr int Slot = 8;
    char16_t text[256][Slot] = {};
    quint8 shown[256] = {};
    quint8 windowLength[256] = {};
    ReceivedCodes()
    {
        for (int b = 0; b < 256; ++b) {
            QString code;
            if (b <= 31 || (b >= 128 && b <= 159))
                appendCode(code, uint(b));
            else
                code = QChar(char16_t(b));
            shown[b] = quint8(code.size());
            if (b == 13)
                code += QLatin1String("\r\n");
            std::copy(code.utf16(), code.utf16() + code.size(), text[b]);
            windowLength[b] = quint8(code.size());
        }
    }
};

const ReceivedCodes &receivedCodes()
{
    static const ReceivedCodes codes;
    return codes;
}

} // namespace

QStringView receivedByteText(uchar byte)
{
    const ReceivedCodes &codes = receivedCodes();
    return QStringView(codes.text[byte], codes.shown[byte]);
}

void appendReceived(QString &out, const char *bytes, qsizetype count)
{
    const ReceivedCodes &codes = receivedCodes();
    // Written straight into the string's buffer, sized for the longest
    // rendering ("<13>" and CR LF: six characters) plus the slack of the
    // last whole slot, and cut back afterwards.
    const qsizetype start = out.size();
    out.resize(start + count * 6 + ReceivedCodes::Slot);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
    for (qsizetype i = 0; i < count; ++i) {
        const uchar b = uchar(bytes[i]);
        std::memcpy(to, codes.text[b], sizeof codes.text[b]);
        to += codes.windowLength[b];
    }
    out.resize(to - reinterpret_cast<const char16_t *>(out.constData()));
}

void appendReceivedLines(QString &out, QByteArrayView bytes, bool &lastWasCr)
{
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            // Not the line feed of a CR LF pair.
            if (c == '\r' || !lastWasCr)
                out += QLatin1Char('\n');
        } else {
            out += receivedByteText(uchar(c));
        }
        lastWasCr = c == '\r';
    }
}

namespace {

const QLatin1String CrMark("<13>");
const QLatin1String LfMark("<10>");

// The length of the line break at i in text (CR LF, LF, CR or a paragraph
// separator), 0 where there is none; none reaches past end.
qsizetype breakAt(QStringView text, qsizetype i, qsizetype end)
{
    if (i >= end)
        return 0;
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r'))
        return i + 1 < end && text.at(i + 1) == QLatin1Char('\n') ? 2 : 1;
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator ? 1 : 0;
}

bool markAt(QStringView text, qsizetype i, qsizetype end, QLatin1String mark)
{
    return i + mark.size() <= end && text.sliced(i, mark.size()) == mark;
}

} // namespace

QString copiedAsText(QStringView window, qsizetype from, qsizetype to)
{
    from = qBound<qsizetype>(0, from, window.size());
    to = qBound<qsizetype>(from, to, window.size());
    qsizetype i = from;
    // The copied part may start inside the line end of a CR shown before it:
    // after its "<13>" (the break and a "<10>" of a CR LF belong to it), or
    // after its break (a "<10>" does).
    const QStringView before = window.first(from);
    if (before.endsWith(CrMark)) {
        i += breakAt(window, i, to);
        if (markAt(window, i, to, LfMark))
            i += LfMark.size();
    } else {
        qsizetype b = 0;
        if (before.endsWith(QLatin1Char('\n')) || before.endsWith(QChar::ParagraphSeparator))
            b = before.size() >= 2 && before.at(before.size() - 2) == QLatin1Char('\r') ? 2 : 1;
        else if (before.endsWith(QLatin1Char('\r')))
            b = 1;
        if (b > 0 && before.chopped(b).endsWith(CrMark) && markAt(window, i, to, LfMark))
            i += LfMark.size();
    }

    QString out;
    out.reserve(to - i);
    while (i < to) {
        if (markAt(window, i, to, CrMark)) {
            out += QLatin1Char('\n');
            i += CrMark.size();
            i += breakAt(window, i, to);
            if (markAt(window, i, to, LfMark))
                i += LfMark.size();
        } else if (markAt(window, i, to, LfMark)) {
            out += QLatin1Char('\n');
            i += LfMark.size();
        } else if (const qsizetype b = breakAt(window, i, to)) {
            // The break of a CR whose mark is cut by the copied part's start
            // is its line end, with the LF of a CR LF after it.
            out += QLatin1Char('\n');
            const bool ofCr = window.first(i).endsWith(CrMark);
            i += b;
            if (ofCr && markAt(window, i, to, LfMark))
                i += LfMark.size();
        } else {
            out += window.at(i);
            ++i;
        }
    }
    return out;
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
    const ReceivedCodes &codes = receivedCodes();
    out += QStringView(codes.text[byte], codes.windowLength[byte]);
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

qsizetype keptInSendBox(qsizetype length, qsizetype n, bool delayOn, qsizetype maxLength)
{
    return keptAfterCut(length, n, delayOn, maxLength);
}

qsizetype keptInReadBox(qsizetype length, qsizetype n, qsizetype maxLength)
{
    return keptAfterCut(length, n, n < 26, maxLength);
}

QString trimmedSendBox(const QString &text, qsizetype n, bool delayOn, qsizetype maxLength)
{
    return trimmed(text, keptInSendBox(text.size(), n, delayOn, maxLength));
}

QString trimmedReadBox(const QString &text, qsizetype n, qsizetype maxLength)
{
    return trimmed(text, keptInReadBox(text.size(), n, maxLength));
}
