// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/log/trafficformat.h"

#include <cstring>

namespace {

// Escapes are written with upper-case hex digits; hexValue reads either case back.
constexpr char Hex[] = "0123456789ABCDEF";
// "yyyy-MM-dd HH:mm:ss.zzz"
constexpr qsizetype TimeLength = 23;

// Returns -1 for anything that is not a hex digit, which the parser treats as a malformed line.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

namespace {

// Every byte's form in the log, in a slot of four that is copied whole.
struct Escapes
{
    // Each slot has four characters; only the first length[c] of them count, and the rest are zero
    // but are copied too.
    char text[256][4] = {};
    quint8 length[256] = {};
    Escapes()
    {
        for (int c = 0; c < 256; ++c) {
            char *to = text[c];
            // The backslash is excluded so that data holding a literal backslash and "n" is not
            // read back as a line feed.
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                to[0] = char(c);
                length[c] = 1;
                continue;
            }
            to[0] = '\\';
            length[c] = 2;
            switch (c) {
            case '\\':
                to[1] = '\\';
                break;
            case '\r':
                to[1] = 'r';
                break;
            case '\n':
                to[1] = 'n';
                break;
            case '\t':
                to[1] = 't';
                break;
            // Any other byte takes four characters, for example 0x07 as \x07 and 0xFF as \xFF.
            default:
                to[1] = 'x';
                to[2] = Hex[c >> 4];
                to[3] = Hex[c & 0xF];
                length[c] = 4;
            }
        }
    }
};

} // namespace

QByteArray escapeTraffic(QByteArrayView bytes)
{
    // Function-local static: the table is built once, on the first call.
    static const Escapes escapes;
    // Written through a pointer into room for the longest escape (4 bytes a
    // byte), then cut to length: a received flood passes through here.
    QByteArray out(bytes.size() * 4, Qt::Uninitialized);
    char *to = out.data();
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        // All four characters are copied whatever the length; the surplus is overwritten by the
        // next byte's form or cut by the truncate. Because the buffer holds four characters per
        // byte, the copy stays within it even for the last byte.
        std::memcpy(to, escapes.text[c], 4);
        to += escapes.length[c];
    }
    out.truncate(to - out.constData());
    return out;
}

QByteArray trafficLine(QByteArrayView time, TrafficDirection direction, QByteArrayView bytes)
{
    QByteArray line;
    // A size estimate that allows about a quarter of the bytes extra; a line with more escapes
    // makes the array grow.
    line.reserve(time.size() + 5 + bytes.size() + bytes.size() / 4 + 1);
    line.append(time.data(), time.size());
    line.append(direction == TrafficDirection::Sent ? " TX " : " RX ", 4);
    line.append(escapeTraffic(bytes));
    line.append('\n');
    return line;
}

std::optional<TrafficEntry> parseTrafficLine(QByteArrayView line)
{
    // The line feed is removed before the carriage return, so both LF and CR LF endings are
    // accepted.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1); // written with CR LF by an editor
    // The shortest accepted line is the time, a blank, two letters and a blank, 27 characters; an
    // empty chunk of bytes is allowed.
    if (line.size() < TimeLength + 4 || line.at(TimeLength) != ' ' || line.at(TimeLength + 3) != ' ')
        return std::nullopt;
    TrafficEntry entry;
    // The time is taken by position only; its digits are not checked.
    entry.time = line.first(TimeLength).toByteArray();
    const QByteArrayView direction = line.sliced(TimeLength + 1, 2);
    if (direction == "TX")
        entry.direction = TrafficDirection::Sent;
    else if (direction == "RX")
        entry.direction = TrafficDirection::Received;
    else
        return std::nullopt;
    const QByteArrayView text = line.sliced(TimeLength + 4);
    entry.bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\\') {
            entry.bytes.append(c);
            continue;
        }
        // A backslash as the line's last character has nothing to escape, so the line is refused.
        if (++i >= text.size())
            return std::nullopt;
        switch (text.at(i)) {
        case '\\': entry.bytes.append('\\'); break;
        case 'r': entry.bytes.append('\r'); break;
        case 'n': entry.bytes.append('\n'); break;
        case 't': entry.bytes.append('\t'); break;
        case 'x': {
            // Each hex digit is bounds-checked on its own, so a cut-off "\x4" at the end of the
            // line yields -1 and is refused.
            const int high = i + 1 < text.size() ? hexValue(text.at(i + 1)) : -1;
            const int low = i + 2 < text.size() ? hexValue(text.at(i + 2)) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            // For example "\x1B" gives high 1 and low 11, the byte 0x1B; i then skips past both
            // digits.
            entry.bytes.append(char(high << 4 | low));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return entry;
}
