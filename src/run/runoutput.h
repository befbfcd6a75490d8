// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>

// Standard output of a run, with a copy of what one script printed kept for
// its report. The copy is bounded: a script that prints for hours keeps its
// first HeadBytes and its last TailBytes, and says how much lay between.
// A write that standard output refuses (a pipeline's reader gone, a full
// disk) fails, so that the stream writing here sees it.
class RunOutput : public QIODevice
{
    Q_OBJECT
public:
    static constexpr qsizetype HeadBytes = 64 * 1024;
    static constexpr qsizetype TailBytes = 1024 * 1024;

    explicit RunOutput(int fd, QObject *parent = nullptr);

    // Starts a new copy, dropping the last.
    void startTranscript();
    // The copy since startTranscript(), as text; a cut shows as a line
    // "[… N bytes left out …]".
    QString transcript() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void keep(const char *data, qint64 size);

    int m_fd;
    QByteArray m_head;
    QByteArray m_tail; // a ring of TailBytes once full; m_tailStart its oldest byte
    qsizetype m_tailStart = 0;
    qint64 m_dropped = 0;
};
