// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/runoutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

// The device is opened here as unbuffered, so every write reaches writeData and the descriptor at
// once, with nothing held back by QIODevice.
RunOutput::RunOutput(int fd, QObject *parent)
    : QIODevice(parent)
    , m_fd(fd)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void RunOutput::startTranscript()
{
    m_head.clear();
    m_tail.clear();
    m_tailStart = 0;
    m_dropped = 0;
}

QString RunOutput::transcript() const
{
    // The copy is assembled as the head, then a marker when bytes were dropped, then the tail. The
    // tail is read from its oldest byte, m_tailStart, to the end, and then its wrapped front.
    QByteArray text = m_head;
    if (m_dropped > 0)
        text += "\n[\xe2\x80\xa6 " + QByteArray::number(m_dropped) + " bytes left out \xe2\x80\xa6]\n";
    text += m_tail.mid(m_tailStart);
    text += m_tail.left(m_tailStart);
    return QString::fromUtf8(text);
}

qint64 RunOutput::readData(char *, qint64)
{
    // The device is write-only, so a read always reports failure.
    return -1;
}

qint64 RunOutput::writeData(const char *data, qint64 size)
{
    // The copy is made before writing, so it holds the bytes even when the write then fails.
    keep(data, size);
    qint64 done = 0;
    while (done < size) {
        // A short write is continued from where it stopped. A write interrupted by a signal
        // (EINTR) is retried, and any other result of 0 or less fails the whole call.
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setErrorString(QString::fromLocal8Bit(strerror(errno)));
            return -1;
        }
        done += n;
    }
    return size;
}

void RunOutput::keep(const char *data, qint64 size)
{
    // The head fills first, up to HeadBytes; only the rest of a write goes to the tail.
    const qsizetype toHead = qsizetype(qMin<qint64>(size, HeadBytes - m_head.size()));
    if (toHead > 0) {
        m_head.append(data, toHead);
        data += toHead;
        size -= toHead;
    }
    if (size <= 0)
        return;
    // Only the last TailBytes of a large write can stay.
    if (size > TailBytes) {
        // Both the skipped front of the write and the tail's old contents are counted as dropped.
        // For example, a tail holding 10 bytes and a write of TailBytes + 5 add 15 to m_dropped.
        m_dropped += size - TailBytes + m_tail.size();
        data += size - TailBytes;
        size = TailBytes;
        m_tail.clear();
        m_tailStart = 0;
    }
    const qsizetype room = TailBytes - m_tail.size();
    const qsizetype appended = qMin<qsizetype>(qsizetype(size), room);
    m_tail.append(data, appended);
    data += appended;
    qsizetype rest = qsizetype(size) - appended;
    // Full: the oldest bytes are overwritten in turn.
    while (rest > 0) {
        // Each step writes at most up to the end of the ring, then wraps m_tailStart back to 0.
        const qsizetype n = qMin(rest, TailBytes - m_tailStart);
        std::copy(data, data + n, m_tail.data() + m_tailStart);
        m_dropped += n;
        data += n;
        rest -= n;
        m_tailStart = (m_tailStart + n) % TailBytes;
    }
}
