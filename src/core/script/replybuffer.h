#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the chip sent since the script last sent a line: the reply that
// "--<WAIT>" waits for and "--<IFREPLY>" and "--<SENDREPLY>" read. It keeps
// the newest Capacity bytes, so a chip that talks for hours without a line
// sent does not grow it without end.
class ReplyBuffer
{
public:
    static constexpr qsizetype Capacity = qsizetype(1) << 20;

    // A line goes out: its reply starts empty.
    void clear();
    void append(QByteArrayView bytes);
    const QByteArray &bytes() const { return m_bytes; }

    // Whether text (empty: any byte) is in the reply, searching only from
    // where an earlier call with the same scanned left off (less the
    // length of text, so a match split across arrivals is found). scanned
    // counts bytes since the clear; start it at 0.
    bool contains(const QByteArray &text, qint64 &scanned) const;

private:
    QByteArray m_bytes;
    qint64 m_dropped = 0; // bytes let go from the front since the clear
};
