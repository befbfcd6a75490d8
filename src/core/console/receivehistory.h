// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

// What the receive window was given, kept beside its text for the other
// ways of showing it: each chunk of received bytes with its arrival time,
// and the notes the console wrote between them ("--<disconnected>--").
// The window's own text and its trimming are untouched by this; the
// history keeps at most about as many bytes as the window holds.
class ReceiveHistory
{
public:
    struct Entry
    {
        qint64 msecs = 0;  // arrival, milliseconds since the epoch
        bool note = false;
        QByteArray bytes;  // received bytes, or the note's text (Latin-1)
    };

    explicit ReceiveHistory(qsizetype capacity);

    void addBytes(qint64 msecs, QByteArrayView bytes);
    void addNote(qint64 msecs, const QString &note);
    void clear();
    void setCapacity(qsizetype capacity);

    const std::deque<Entry> &entries() const { return m_entries; }
    // The bytes held, notes included.
    qsizetype size() const { return m_size; }
    // Whether the oldest entries (or the oldest part of one) were dropped.
    bool trimmed() const { return m_trimmed; }
    // How many bytes were dropped of the received bytes that come first,
    // counted from the start or the last note dropped before them.
    qsizetype droppedOfFirstRun() const { return m_droppedOfRun; }

private:
    void keepWithinCapacity();

    std::deque<Entry> m_entries;
    qsizetype m_size = 0;
    qsizetype m_droppedOfRun = 0;
    qsizetype m_capacity;
    bool m_trimmed = false;
};

// "18:40:01.152": an arrival time as the receive window shows it (local time).
QString arrivalTime(qint64 msecs);

// The history as the receive window shows it with arrival times: each
// chunk on a line of its own, its time in brackets in front, its bytes
// rendered as the window renders them; notes likewise.
QString renderWithTimes(const ReceiveHistory &history);

// The history as hex: sixteen bytes a line, "4F 4B 0D 0A" and the readable
// text beside them (a dot for a control code); notes on lines of their own.
// With times, each chunk starts a line with its arrival time; without, the
// bytes run on from chunk to chunk, in lines that keep their bytes when the
// oldest are trimmed (the first line then shows only what is left of it, in
// its columns).
QString renderHex(const ReceiveHistory &history, bool withTimes);
