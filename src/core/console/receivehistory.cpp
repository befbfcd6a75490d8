// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/receivehistory.h"

#include "core/console/consoletext.h"

#include <QDateTime>

namespace {

const QString LineEnd = QStringLiteral("\r\n");
const QString Trimmed = QStringLiteral("... ");
constexpr qsizetype BytesPerLine = 16;

QString timePrefix(qint64 msecs)
{
    return QLatin1Char('[') + arrivalTime(msecs) + QStringLiteral("] ");
}

QChar readable(uchar c)
{
    // As the window's code page shows it, but only what is meant to be read.
    if ((c >= 0x20 && c < 0x7F) || c >= 0xA0)
        return QLatin1Char(char(c));
    return QLatin1Char('.');
}

// One line of hex appended to out: up to sixteen bytes, padded so the text
// column lines up; skip columns left empty in front (a line whose first
// bytes were trimmed). Written in place: a view of a whole history is
// thousands of these, drawn again as the history changes.
void appendHexLine(QString &out, QByteArrayView bytes, qsizetype skip = 0)
{
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    out.resize(start + BytesPerLine * 3 + 1 + skip + bytes.size());
    QChar *to = out.data() + start;
    for (qsizetype i = 0; i < BytesPerLine; ++i) {
        if (i >= skip && i - skip < bytes.size()) {
            const uchar c = uchar(bytes.at(i - skip));
            *to++ = QLatin1Char(digits[c >> 4]);
            *to++ = QLatin1Char(digits[c & 0xF]);
        } else {
            *to++ = QLatin1Char(' ');
            *to++ = QLatin1Char(' ');
        }
        *to++ = QLatin1Char(' ');
    }
    *to++ = QLatin1Char(' ');
    for (qsizetype i = 0; i < skip; ++i)
        *to++ = QLatin1Char(' ');
    for (const char c : bytes)
        *to++ = readable(uchar(c));
}

} // namespace

ReceiveHistory::ReceiveHistory(qsizetype capacity)
    : m_capacity(qMax<qsizetype>(1, capacity))
{
}

void ReceiveHistory::addBytes(qint64 msecs, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    m_entries.push_back({msecs, false, bytes.toByteArray()});
    m_size += bytes.size();
    keepWithinCapacity();
}

void ReceiveHistory::addNote(qint64 msecs, const QString &note)
{
    QString text = note;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    m_entries.push_back({msecs, true, text.toLatin1()});
    m_size += m_entries.back().bytes.size();
    keepWithinCapacity();
}

void ReceiveHistory::clear()
{
    m_entries.clear();
    m_size = 0;
    m_droppedOfRun = 0;
    m_trimmed = false;
}

void ReceiveHistory::setCapacity(qsizetype capacity)
{
    m_capacity = qMax<qsizetype>(1, capacity);
    keepWithinCapacity();
}

void ReceiveHistory::keepWithinCapacity()
{
    while (m_size > m_capacity && !m_entries.empty()) {
        Entry &oldest = m_entries.front();
        const qsizetype over = m_size - m_capacity;
        m_trimmed = true;
        if (oldest.bytes.size() <= over || oldest.note) {
            m_droppedOfRun = oldest.note ? 0 : m_droppedOfRun + oldest.bytes.size();
            m_size -= oldest.bytes.size();
            m_entries.pop_front();
        } else {
            oldest.bytes.remove(0, over);
            m_droppedOfRun += over;
            m_size -= over;
        }
    }
}

QString arrivalTime(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString renderWithTimes(const ReceiveHistory &history)
{
    QString out;
    if (history.trimmed())
        out += Trimmed + LineEnd;
    for (const ReceiveHistory::Entry &e : history.entries()) {
        if (!out.isEmpty() && !out.endsWith(LineEnd))
            out += LineEnd;
        out += timePrefix(e.msecs);
        if (e.note)
            out += QString::fromLatin1(e.bytes) + LineEnd;
        else
            appendReceived(out, e.bytes.constData(), e.bytes.size());
    }
    return out;
}

QString renderHex(const ReceiveHistory &history, bool withTimes)
{
    QString out;
    // Each line about four characters a byte, with times about five.
    out.reserve(history.size() * 5 + 64);
    if (history.trimmed())
        out += Trimmed + LineEnd;
    QByteArray pending; // bytes of a line not yet full (running on from chunk to chunk)
    // The lines of bytes that run on stay where they were when the oldest
    // are trimmed: the first line holds what is left of its sixteen.
    qsizetype skip = withTimes ? 0 : history.droppedOfFirstRun() % BytesPerLine;
    auto flush = [&] {
        if (!pending.isEmpty()) {
            appendHexLine(out, pending, skip);
            out += LineEnd;
        }
        pending.clear();
        skip = 0;
    };
    for (const ReceiveHistory::Entry &e : history.entries()) {
        if (e.note) {
            flush();
            out += (withTimes ? timePrefix(e.msecs) : QString()) + QString::fromLatin1(e.bytes) + LineEnd;
            continue;
        }
        if (withTimes) {
            flush();
            const QString prefix = timePrefix(e.msecs);
            const QString indent(prefix.size(), QLatin1Char(' '));
            for (qsizetype at = 0; at < e.bytes.size(); at += BytesPerLine) {
                out += at == 0 ? prefix : indent;
                appendHexLine(out, QByteArrayView(e.bytes).sliced(at, qMin(BytesPerLine, e.bytes.size() - at)));
                out += LineEnd;
            }
            continue;
        }
        for (const char c : e.bytes) {
            pending.append(c);
            if (skip + pending.size() == BytesPerLine)
                flush();
        }
    }
    flush();
    return out;
}
