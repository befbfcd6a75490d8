// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/log/trafficformat.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QThread;

// What a search of a log file found: the first matching lines as the
// window would show them ("18:40:01.152 RX OK<13><10>"), and how many
// lines match in all.
struct TrafficLogMatches
{
    QStringList shown;
    qsizetype total = 0;
    QString error; // the file could not be read
};
// Searches the chunks of a traffic log file for bytes (Latin-1), each chunk
// on its own. Reads the whole file: run it off the window's thread.
TrafficLogMatches searchTrafficLog(const QString &path, const QByteArray &needle, bool caseSensitive,
                                   qsizetype maxShown);

// The traffic log: every chunk sent and received, in order, with its time,
// written to a file of the user's (format: core/log/trafficformat.h).
//
// record() only formats and queues: a thread of the log's own (a QThread,
// not the pool: a disk that hangs may hold it for good) writes the file, at least once a second, at once when much has gathered, and
// everything on stop(). A slow or full disk never holds up the window:
// when the file cannot be written (disk full, file too large, folder gone)
// or the disk falls far behind, the log stops itself and says why through
// failed(); what was recorded up to then stays in the file.
class TrafficLog : public QObject
{
    Q_OBJECT
public:
    // Append adds only to a Vantor log (its first line says so) or to an
    // empty file: never to another kind of file, a link or a device.
    enum class Mode { Replace, Append };
    // Bytes that may wait for the disk before the log gives up: many
    // seconds of a fast port, and the most memory a stalled disk costs.
    static constexpr qsizetype MaxPending = qsizetype(64) << 20;

    explicit TrafficLog(QObject *parent = nullptr);
    // Stops, and waits (at most StopWaitMs) until everything recorded is in
    // the file.
    ~TrafficLog() override;

    // Milliseconds: the longest the end of a log waits for the disk, so
    // that closing the window never hangs on it.
    static constexpr int StopWaitMs = 2000;

    // Opens (creating) the file and writes its header, the about lines
    // included (each made a note). False when the file cannot be opened or
    // written: errorString() says why. A log that ran before is stopped
    // first.
    [[nodiscard]] bool start(const QString &path, Mode mode, const QString &about);
    // The folder of the logs that scripts name: "Vantor logs" in the user's
    // documents folder, made when missing; none when it cannot be made.
    static std::optional<QString> scriptLogFolder();
    // Starts the log a script names ("--<SETUP><LOG>name", see
    // scriptlogname.h) in scriptLogFolder(), adding to a Vantor log of
    // that name. False when the name is refused or the file cannot be
    // used: errorString() says why.
    [[nodiscard]] bool startScriptLog(const QString &name, const QString &about);
    // Why the last start() or startScriptLog() failed, in a sentence for
    // the user.
    QString errorString() const { return m_errorString; }
    // Ends the log: what was recorded goes to the file, from the log's
    // thread; stop() itself does not wait for it.
    void stop();
    // Waits until every stopped log's last writes are done (tests, and the
    // end of the program), at most timeoutMs in all: a disk that does not
    // answer is left to finish on its own (what it had not written by the
    // end of the program is lost). True when every log was written out.
    bool waitForStopped(int timeoutMs = StopWaitMs);

    bool isRunning() const { return m_writer != nullptr; }
    QString path() const { return m_path; }

    // One chunk that went out or came in. Chunks of one direction within the
    // same millisecond share a line of the log.
    void record(TrafficDirection direction, QByteArrayView bytes);

signals:
    // The log stopped by itself; reason says why, with the file's name.
    // fileKept: what the file held is still there (not when it was deleted).
    void failed(const QString &reason, bool fileKept);

private:
    struct Writer;
    static QString scriptLogFolderPath();
    QByteArray timeNow();
    // A writer's report of a failed write. generation tells whose: a
    // report from a writer stopped since is dropped.
    void writerFailed(quint64 generation, const QString &error, bool fileKept);
    // Forgets the threads that have ended.
    void forgetFinished();

    std::shared_ptr<Writer> m_writer;
    // The writers' threads, the running log's last; each deleted once it
    // has ended.
    std::vector<std::unique_ptr<QThread>> m_threads;
    quint64 m_generation = 0; // counts the logs started: the running one's
    QString m_path;
    QString m_errorString;
    qint64 m_startMs = 0;    // the wall clock at start...
    QElapsedTimer m_clock;   // ...and the time since, so times never go back
    qint64 m_cachedSecond = -1;
    QByteArray m_cachedPrefix; // "yyyy-MM-dd HH:mm:ss" of m_cachedSecond
};
