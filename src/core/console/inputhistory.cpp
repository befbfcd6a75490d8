// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/inputhistory.h"

namespace {

bool fitsAnEntry(const QString &line)
{
    return !line.isEmpty() && line.size() <= InputHistory::MaxLineLength && !line.contains(QLatin1Char('\n'))
        && !line.contains(QLatin1Char('\r'));
}

} // namespace

// The same fitsAnEntry test serves setFileText, so a line refused here is also dropped when the
// file is read back. A CR or LF inside a line would split it into two file lines.
bool InputHistory::add(const QString &line)
{
    // A send during Up/Down throws away the edits kept in m_walk. The next Up then builds a fresh
    // walk that already holds the new entry.
    endWalk();
    if (!fitsAnEntry(line) || (!m_entries.isEmpty() && m_entries.first() == line))
        return false;
    m_entries.prepend(line);
    if (m_entries.size() > MaxEntries)
        m_entries.resize(MaxEntries);
    return true;
}

void InputHistory::clear()
{
    endWalk();
    m_entries.clear();
}

void InputHistory::endWalk()
{
    m_walk.clear();
    m_position = -1;
}

std::optional<QString> InputHistory::older(const QString &shown)
{
    if (!walking()) {
        if (m_entries.isEmpty())
            return std::nullopt;
        // The walk is a copy with the typed line at index 0, so edits never touch m_entries. For
        // example, entries {"b", "a"} with "x" typed give the walk {"x", "b", "a"} at position 0,
        // and this call returns "b".
        m_walk = QStringList{shown} + m_entries;
        m_position = 0;
    }
    if (m_position + 1 >= m_walk.size())
        return std::nullopt;
    // The shown text replaces the line being left. If "b" was edited to "bb" before Up, a later
    // Down returns "bb", while the entry itself stays "b".
    m_walk[m_position] = shown;
    ++m_position;
    return m_walk.at(m_position);
}

std::optional<QString> InputHistory::newer(const QString &shown)
{
    if (!walking() || m_position == 0)
        return std::nullopt;
    m_walk[m_position] = shown;
    --m_position;
    const QString line = m_walk.at(m_position);
    // Back at the typed line, the walk ends, so the next Up rebuilds it from the current entries.
    if (m_position == 0)
        endWalk();
    return line;
}

QByteArray InputHistory::fileText() const
{
    QByteArray text;
    // The loop runs backwards because m_entries is newest first and the file is oldest first.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        text += m_entries.at(i).toLatin1();
        text += '\n';
    }
    return text;
}

void InputHistory::setFileText(const QByteArray &bytes, bool startsMidLine)
{
    endWalk();
    QStringList oldestFirst;
    qsizetype at = 0;
    if (startsMidLine) {
        const qsizetype end = bytes.indexOf('\n');
        // A piece with no line feed at all moves at to the end, so no entry is read.
        at = end < 0 ? bytes.size() : end + 1;
    }
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString entry = QString::fromLatin1(line);
        if (fitsAnEntry(entry))
            oldestFirst.append(entry);
        at = end + 1;
    }
    m_entries.clear();
    // Taking lines from the end of oldestFirst collects the newest first. Once MaxEntries are
    // held, the older lines are left out.
    for (qsizetype i = oldestFirst.size() - 1; i >= 0 && m_entries.size() < MaxEntries; --i)
        m_entries.append(oldestFirst.at(i));
}
