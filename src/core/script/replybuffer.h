// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the chip sent since the script last sent a line: the reply that
// "--<WAIT>" waits for and "--<IFREPLY>" and "--<SENDREPLY>" read. It keeps
// the newest Capacity bytes, so a chip that talks for hours without a line
// sent does not grow it without end.
//
// A wait watches for its text: every append looks for it in what arrives
// (with the end of what came before, for a match split across arrivals)
// before anything is let go, so no match is lost to the trimming however
// much one read brings.
class ReplyBuffer
{
public:
    static constexpr qsizetype Capacity = qsizetype(1) << 20;

    // A line goes out: its reply starts empty (a watch goes on, unmatched).
    void clear();
    void append(QByteArrayView bytes);
    const QByteArray &bytes() const { return m_bytes; }

    // Starts watching for text (empty: any byte at all), looking through
    // what the reply holds already; ends an earlier watch.
    void watch(const QByteArray &text);
    void unwatch();
    // The watched text has come since watch() (or since the last clear()).
    bool watchedFound() const { return m_found; }

private:
    void look(qsizetype from);

    QByteArray m_bytes;
    bool m_watching = false;
    QByteArray m_watched;
    bool m_found = false;
};
