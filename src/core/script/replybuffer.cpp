// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/replybuffer.h"

#include <QtGlobal>

void ReplyBuffer::clear()
{
    m_bytes.clear();
    m_found = false;
}

void ReplyBuffer::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const qsizetype before = m_bytes.size();
    m_bytes.append(bytes);
    // Looked at before the trim: one read may bring more than the capacity.
    if (m_watching && !m_found)
        look(qMax<qsizetype>(0, before - m_watched.size() + 1));
    if (m_bytes.size() > Capacity) {
        // Half goes at once, so that a long stream is not copied per read;
        // what a split match needs of the old text always stays.
        const qsizetype keep = qMax(Capacity / 2, m_watched.size());
        m_bytes.remove(0, m_bytes.size() - keep);
    }
}

void ReplyBuffer::watch(const QByteArray &text)
{
    m_watching = true;
    m_watched = text;
    m_found = false;
    look(0);
}

void ReplyBuffer::unwatch()
{
    m_watching = false;
    m_watched.clear();
    m_found = false;
}

void ReplyBuffer::look(qsizetype from)
{
    if (m_watched.isEmpty())
        m_found = !m_bytes.isEmpty();
    else
        m_found = from < m_bytes.size() && m_bytes.indexOf(m_watched, from) >= 0;
}
