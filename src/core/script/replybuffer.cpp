#include "core/script/replybuffer.h"

#include <QtGlobal>

void ReplyBuffer::clear()
{
    m_bytes.clear();
    m_dropped = 0;
}

void ReplyBuffer::append(QByteArrayView bytes)
{
    m_bytes.append(bytes);
    if (m_bytes.size() > Capacity) {
        // Half goes at once, so that a long stream is not copied per read.
        const qsizetype drop = m_bytes.size() - Capacity / 2;
        m_bytes.remove(0, drop);
        m_dropped += drop;
    }
}

bool ReplyBuffer::contains(const QByteArray &text, qint64 &scanned) const
{
    if (text.isEmpty())
        return !m_bytes.isEmpty() || m_dropped > 0;
    const qint64 from = qMax<qint64>(m_dropped, scanned - text.size() + 1) - m_dropped;
    scanned = m_dropped + m_bytes.size();
    return from < m_bytes.size() && m_bytes.indexOf(text, from) >= 0;
}
