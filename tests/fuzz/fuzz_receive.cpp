// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds bytes through the console's two windows the way the console does:
// received bytes arrive in passes of any size, are rendered and appended to
// the receive window; the same bytes, sent as typed lines, are
// echoed in the transmit window, character by character while the transmit
// delay is on. After every append the window must stay below its limit, end
// with what was just appended and have lost nothing but its oldest text.
//
// Input: one byte of options (bit 0: transmit delay on, bit 1: auto CR), then
// records, each starting with a byte h:
//   h < 0xF0         a pass of h bytes
//   0xF0 .. 0xFB     a pass of ((h & 0x0F) << 8 | next byte) bytes
//   0xFC             a click on the Receive caption (closes or opens the receiver)
//   0xFD             a receive-buffer overflow
//   0xFE             the transmit delay switched over
//   0xFF             a control key (next byte the letter) or, for an even
//                    next byte, a write error

#include "fuzzcheck.h"

#include "core/console/consoletext.h"

#include <QString>

#include <algorithm>
#include <cstdint>

namespace {

const QString LineEnd = QStringLiteral("\r\n");
const QLatin1String Cut("... ");

// Appends a piece to a window as the console does, trimming it first with
// trim(text, n) when the window would reach its limit, and checks the result:
// the window stays below its limit and holds what was kept of the old text,
// then the piece (or its newest part, when it is longer than the window can
// hold); only the oldest text is ever dropped.
template<typename Trim>
void append(QString &text, const QString &piece, Trim trim)
{
    const QString shown = clippedAppend(piece);
    if (piece.size() < ConsoleBoxMaxLength)
        CHECK(shown == piece);
    else
        CHECK(shown.startsWith(Cut) && piece.endsWith(shown.mid(Cut.size())));

    if (!needsTrim(text.size(), piece.size())) {
        CHECK(text.size() + piece.size() < ConsoleBoxMaxLength);
        text += shown; // the old text is kept whole
        CHECK(text.size() < ConsoleBoxMaxLength);
        return;
    }
    const QString before = text;
    text = trim(text, piece.size());
    text += shown;
    CHECK(text.size() < ConsoleBoxMaxLength);
    CHECK(text.endsWith(shown));
    const QString kept = text.left(text.size() - shown.size());
    CHECK(kept.isEmpty() || (kept.startsWith(Cut) && before.endsWith(kept.mid(Cut.size()))));
}

struct ReceiveWindow
{
    QString text;
    bool closed = false;

    void update(const QString &s) // UpdateReadBox
    {
        append(text, s, [](const QString &t, qsizetype n) { return trimmedReadBox(t, n); });
    }

    void pass(const uchar *bytes, qsizetype n) // one pass of ReadComPort
    {
        if (closed)
            return;
        // The console renders a pass in runs of bytes; the result is the
        // byte-by-byte rendering, whatever the run boundaries.
        constexpr qsizetype Run = 512;
        QString rendered;
        for (qsizetype at = 0; at < n; at += Run)
            appendReceived(rendered, reinterpret_cast<const char *>(bytes) + at, std::min(Run, n - at));
        QString byByte;
        for (qsizetype i = 0; i < n; ++i)
            appendReceived(byByte, bytes[i]);
        CHECK(rendered == byByte);
        // Control codes show as "<n>"; the only raw ones are the line break
        // that follows a carriage return's "<13>".
        CHECK(rendered.size() >= n && rendered.size() <= 6 * n);
        for (qsizetype i = 0; i < rendered.size(); ++i) {
            const char16_t c = rendered.at(i).unicode();
            CHECK(c <= 0xff && !(c >= 128 && c <= 159));
            if (c == '\r')
                CHECK(i >= 4 && rendered.mid(i - 4, 6) == QLatin1String("<13>\r\n"));
            else if (c == '\n')
                CHECK(i >= 5 && rendered.mid(i - 5, 6) == QLatin1String("<13>\r\n"));
            else
                CHECK(c >= 32);
        }
        update(rendered);
    }

    void labelClick() // RecvLabel_Click
    {
        if (closed) {
            update(QStringLiteral("--<Opened Receiver>--") + LineEnd);
            closed = false;
        } else {
            closed = true;
            update(QStringLiteral("--<Closed Receiver>--") + LineEnd);
        }
    }

    void overflow()
    {
        if (closed)
            return;
        closed = true;
        update(QStringLiteral("--<overflow>--") + LineEnd + QStringLiteral("--<Receiver closed>--") + LineEnd);
    }
};

struct TransmitWindow
{
    QString text;
    bool delayOn = false;
    bool autoCR = true;

    void update(const QString &s) // UpdateSendBox
    {
        const QString data = s == LineEnd ? s : renderSent(s);
        if (s != LineEnd) {
            CHECK(data.size() >= s.size());
            for (const QChar ch : data) {
                const char16_t c = ch.unicode();
                CHECK(c >= 32 && c <= 0xff && !(c >= 129 && c <= 160));
            }
        }
        append(text, data, [this](const QString &t, qsizetype n) { return trimmedSendBox(t, n, delayOn); });
    }

    void sendLine(const QString &line) // the echo of SendInputString
    {
        if (!line.isEmpty()) {
            if (delayOn) {
                for (const QChar ch : line)
                    update(QString(ch));
            } else {
                update(line);
            }
        }
        if (autoCR)
            update(QStringLiteral("<cr>"));
        update(LineEnd);
    }

    void controlKey(uchar letter)
    {
        update(QStringLiteral("W00<ctrl-") + QChar(ushort('A' + letter % 26)) + QLatin1Char('>'));
        update(LineEnd);
    }

    void writeError()
    {
        update(LineEnd);
        update(QStringLiteral("[Write Error] "));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ReceiveWindow receive;
    TransmitWindow transmit;
    transmit.delayOn = data[0] & 1;
    transmit.autoCR = data[0] & 2;

    size_t i = 1;
    while (i < size) {
        const uchar h = data[i++];
        size_t n = 0;
        if (h < 0xF0) {
            n = h;
        } else if (h <= 0xFB) {
            n = size_t(h & 0x0F) << 8;
            if (i < size)
                n |= data[i++];
        } else if (h == 0xFC) {
            receive.labelClick();
            continue;
        } else if (h == 0xFD) {
            receive.overflow();
            continue;
        } else if (h == 0xFE) {
            transmit.delayOn = !transmit.delayOn;
            continue;
        } else {
            const uchar what = i < size ? data[i++] : 0;
            if (what % 2 == 0)
                transmit.writeError();
            else
                transmit.controlKey(what / 2);
            continue;
        }
        n = std::min(n, size - i);
        receive.pass(data + i, qsizetype(n));
        transmit.sendLine(QString::fromLatin1(reinterpret_cast<const char *>(data + i), qsizetype(n)));
        i += n;
    }
    return 0;
}
