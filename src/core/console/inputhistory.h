// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The lines the user sent from the input line, newest first, and the walk
// through them with Up and Down. The line being typed when the walk begins
// is kept and comes back below the newest entry; a line edited while it is
// shown keeps its edit until the walk ends, and the entry itself stays as
// it was sent.
class InputHistory
{
public:
    static constexpr qsizetype MaxEntries = 200;
    // The input line's maximum length: no longer line was ever sent from it.
    static constexpr qsizetype MaxLineLength = 256;
    // The most of the file's end that is worth reading: MaxEntries lines of
    // the longest length with their line ends.
    static constexpr qint64 MaxFileBytes = MaxEntries * (MaxLineLength + 2);

    // A line that went out becomes the newest entry, unless it is empty,
    // repeats the newest entry, holds a line break (the file keeps one entry
    // a line) or is longer than the input line. The oldest entry beyond
    // MaxEntries goes. Ends the walk. True when the entries changed.
    bool add(const QString &line);
    void clear();
    const QStringList &entries() const { return m_entries; }

    // Up: the next older entry, after keeping shown (the input line's text
    // now) in its place in the walk; nothing at the oldest entry or when
    // there is none.
    std::optional<QString> older(const QString &shown);
    // Down: the next newer entry, or the line that was being typed below the
    // newest one (which ends the walk); nothing when no walk runs.
    std::optional<QString> newer(const QString &shown);
    bool walking() const { return m_position >= 0; }
    void endWalk();

    // The file: Latin-1, one entry a line, oldest first, each ended by a
    // line feed.
    QByteArray fileText() const;
    // Takes the entries from the end of a file. startsMidLine: the bytes
    // begin inside the file, so their first line is a piece and is skipped.
    // Empty and over-long lines are skipped, a carriage return before a
    // line feed is dropped, and only the newest MaxEntries stay.
    void setFileText(const QByteArray &bytes, bool startsMidLine);

private:
    QStringList m_entries; // newest first
    // During a walk: the line being typed, then the entries, each as last
    // shown (edits included); m_position indexes it. -1: no walk.
    QStringList m_walk;
    qsizetype m_position = -1;
};
