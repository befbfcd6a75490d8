// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/trafficlog.h"

#include "core/console/consoletext.h"
#include "core/log/scriptlogname.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes: what gathers before the thread writes without waiting for its
// second (a fast port fills a megabyte in about a second at 10 Mbit/s).
constexpr qsizetype WriteSoon = qsizetype(1) << 20;
// The longest the thread waits before it writes what gathered, and looks
// whether its file is still there: what a crash can lose, and how late a
// deleted file is noticed.
constexpr std::chrono::milliseconds WriteEvery{1000};
// Bytes written at once: the thread sees between two pieces that the log
// gave up, so that it never writes a large backlog into a slow disk.
constexpr qsizetype WritePiece = qsizetype(256) << 10;
// A new log file's permissions before the umask: the user's own, readable
// by others, as an editor's files are.
constexpr mode_t NewFileMode = 0644;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes everything; 0, or the error that stopped it.
int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// The first line of every log this program writes.
constexpr char HeaderStart[] = "# Vantor traffic log";

// Opens a log to add to: a regular file (no link followed, no device or
// pipe waited on) that is empty or begins as a Vantor log. -1 with errno,
// or with *notALog set when the file is something else.
int openForAppend(const QByteArray &path, bool *notALog)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_APPEND | O_NOFOLLOW | O_NONBLOCK, NewFileMode);
    if (fd < 0) {
        *notALog = errno == ELOOP; // a link
        return -1;
    }
    struct stat info {};
    char start[sizeof HeaderStart - 1] = {};
    const bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool fits = isFile
                      && (info.st_size == 0
                          || (::pread(fd, start, sizeof start, 0) == ssize_t(sizeof start)
                              && std::memcmp(start, HeaderStart, sizeof start) == 0));
    if (!fits) {
        ::close(fd);
        *notALog = true;
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

} // namespace

// What the window's thread and the log's thread share, under the mutex.
struct TrafficLog::Writer
{
    std::mutex mutex;
    std::condition_variable wake; // the thread: something to write, or stop
    QByteArray pending;
    // The time and direction of the last line in pending, which a chunk
    // of the same millisecond and direction joins.
    QByteArray lastTime;
    TrafficDirection lastDirection = TrafficDirection::Sent;
    bool stopping = false;
    // The log gave up (the disk did not keep up): what waits is dropped,
    // and the thread ends after the piece it is writing.
    std::atomic<bool> abandoned{false};
    bool failed = false;
    TrafficLog *owner = nullptr; // told of a failure while it still listens
    quint64 generation = 0;      // the owner's count of logs when this one started
    int fd = -1;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!stopping && !abandoned && pending.size() < WriteSoon)
                wake.wait_for(lock, WriteEvery);
            if (abandoned)
                break;
            const QByteArray chunk = std::exchange(pending, QByteArray());
            const bool last = stopping;
            lock.unlock();
            int error = 0;
            for (qsizetype at = 0; at < chunk.size() && error == 0 && !abandoned; at += WritePiece)
                error = writeAll(fd, chunk.constData() + at, qMin(WritePiece, chunk.size() - at));
            // A file deleted (with its folder, say) takes every later write
            // without a complaint: it is looked at on each pass, at least
            // once a second.
            struct stat info {};
            const bool deleted = error == 0 && ::fstat(fd, &info) == 0 && info.st_nlink == 0;
            lock.lock();
            if (error != 0 || deleted) {
                failed = true;
                pending.clear();
                // Posted under the lock: the owner, which forgets itself
                // here when it stops or goes, is still there.
                if (TrafficLog *receiver = owner) {
                    const QString text = deleted ? QStringLiteral("its file was deleted") : errnoText(error);
                    QMetaObject::invokeMethod(receiver, [receiver, generation = generation, text, deleted] {
                        receiver->writerFailed(generation, text, !deleted);
                    }, Qt::QueuedConnection);
                }
                break;
            }
            if (last && pending.isEmpty())
                break;
        }
        lock.unlock();
        ::close(fd);
    }
};

TrafficLog::TrafficLog(QObject *parent)
    : QObject(parent)
{
}

TrafficLog::~TrafficLog()
{
    stop();
    waitForStopped();
}

// A file grown to the process's size limit, or a pipe whose reader went
// away, fails its write (EFBIG, EPIPE) and stops the log with the reason
// only where each program's main() ignores SIGXFSZ and SIGPIPE; otherwise
// the signal ends the program.
bool TrafficLog::start(const QString &path, Mode mode, const QString &about)
{
    stop();
    forgetFinished();
    m_errorString.clear();
    bool notALog = false;
    const int fd = mode == Mode::Append
                       ? openForAppend(QFile::encodeName(path), &notALog)
                       : ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_TRUNC,
                                NewFileMode);
    if (notALog) {
        m_errorString = QStringLiteral("The log file %1 is not a Vantor log: nothing is added to it.").arg(path);
        return false;
    }
    if (fd < 0) {
        m_errorString = QStringLiteral("The log file %1 cannot be opened: %2.").arg(path, errnoText(errno));
        return false;
    }
    m_path = path;
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_clock.start();
    m_cachedSecond = -1;

    QByteArray header = HeaderStart + QByteArray(", started ") + timeNow() + ' '
                        + QDateTime::currentDateTime().timeZoneAbbreviation().toUtf8() + '\n';
    const QStringList aboutLines = about.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : aboutLines)
        header += "# " + line.toUtf8() + '\n';
    header += "# Each line: date and time, TX (sent) or RX (received), then the bytes: printable ASCII as\n"
              "# itself, \\\\ for a backslash, \\r \\n \\t, and \\xHH for any other byte.\n";
    if (const int failure = writeAll(fd, header.constData(), header.size())) {
        ::close(fd);
        m_errorString = QStringLiteral("The log file %1 cannot be written: %2.").arg(path, errnoText(failure));
        return false;
    }

    auto writer = std::make_shared<Writer>();
    writer->fd = fd;
    writer->owner = this;
    writer->generation = ++m_generation;
    m_writer = writer;
    // The thread holds the writer for as long as it runs, past this log.
    m_threads.emplace_back(QThread::create([writer] { writer->run(); }));
    m_threads.back()->setObjectName(QStringLiteral("traffic log"));
    m_threads.back()->start();
    return true;
}

QString TrafficLog::scriptLogFolderPath()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return QDir(documents).filePath(QStringLiteral("Vantor logs"));
}

std::optional<QString> TrafficLog::scriptLogFolder()
{
    const QString folder = scriptLogFolderPath();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

bool TrafficLog::startScriptLog(const QString &name, const QString &about)
{
    m_errorString.clear();
    const ScriptLogName checked = scriptLogName(name);
    if (checked.fileName.isEmpty()) {
        m_errorString = QStringLiteral("The script's log \"%1\" is refused: %2.").arg(name, checked.refusal);
        return false;
    }
    const std::optional<QString> folder = scriptLogFolder();
    if (!folder) {
        m_errorString = QStringLiteral("The log folder %1 cannot be made.").arg(scriptLogFolderPath());
        return false;
    }
    return start(QDir(*folder).filePath(checked.fileName), Mode::Append, about);
}

void TrafficLog::stop()
{
    if (!m_writer)
        return;
    {
        std::lock_guard lock(m_writer->mutex);
        m_writer->owner = nullptr;
        m_writer->stopping = true;
    }
    m_writer->wake.notify_one();
    m_writer.reset();
}

bool TrafficLog::waitForStopped(int timeoutMs)
{
    // A running log's thread is the last one, and goes on.
    const std::size_t stopped = m_threads.size() - (m_writer ? 1 : 0);
    const QDeadlineTimer deadline(timeoutMs);
    bool allDone = true;
    for (std::size_t i = 0; i < stopped; ++i) {
        if (m_threads[i]->wait(deadline))
            continue;
        // A disk that hangs keeps its thread, never the program: the
        // thread owns what it writes and ends on its own (its object then
        // goes from this thread's event loop), or with the process.
        QThread *hung = m_threads[i].release();
        connect(hung, &QThread::finished, hung, &QObject::deleteLater);
        if (hung->isFinished())
            hung->deleteLater(); // it ended before it was connected
        allDone = false;
    }
    m_threads.erase(m_threads.begin(), m_threads.begin() + std::ptrdiff_t(stopped));
    return allDone;
}

void TrafficLog::forgetFinished()
{
    std::erase_if(m_threads, [](const std::unique_ptr<QThread> &thread) {
        // wait(): a thread that has finished may still be leaving run().
        return thread->isFinished() && thread->wait();
    });
}

QByteArray TrafficLog::timeNow()
{
    const qint64 ms = m_startMs + m_clock.elapsed();
    const qint64 second = ms / 1000;
    if (second != m_cachedSecond) {
        m_cachedSecond = second;
        m_cachedPrefix = QDateTime::fromMSecsSinceEpoch(second * 1000)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             .toLatin1();
    }
    const int milli = int(ms % 1000);
    const char fraction[4] = {'.', char('0' + milli / 100), char('0' + milli / 10 % 10), char('0' + milli % 10)};
    QByteArray time = m_cachedPrefix;
    time.append(fraction, 4);
    return time;
}

void TrafficLog::record(TrafficDirection direction, QByteArrayView bytes)
{
    if (!m_writer || bytes.isEmpty())
        return;
    const QByteArray time = timeNow();
    bool behind = false;
    bool wake = false;
    {
        std::lock_guard lock(m_writer->mutex);
        if (m_writer->failed)
            return; // its failure is on the way
        // A line and the carriage return sent after it, or a reply read in
        // two pieces at once, make one line of the log.
        if (!m_writer->pending.isEmpty() && m_writer->lastDirection == direction && m_writer->lastTime == time) {
            m_writer->pending.chop(1);
            m_writer->pending += escapeTraffic(bytes);
            m_writer->pending += '\n';
        } else {
            m_writer->pending += trafficLine(time, direction, bytes);
            m_writer->lastTime = time;
            m_writer->lastDirection = direction;
        }
        behind = m_writer->pending.size() > MaxPending;
        wake = m_writer->pending.size() >= WriteSoon;
    }
    if (wake)
        m_writer->wake.notify_one();
    if (behind) {
        // Given up: the backlog is dropped rather than written out, so that
        // nothing (closing the window least of all) waits for it.
        {
            std::lock_guard lock(m_writer->mutex);
            m_writer->abandoned = true;
            m_writer->pending.clear();
        }
        const QString path = m_path;
        stop();
        emit failed(QStringLiteral("The traffic log %1 stopped: the disk does not keep up with the port.").arg(path),
                    true);
    }
}

void TrafficLog::writerFailed(quint64 generation, const QString &error, bool fileKept)
{
    if (!m_writer || m_writer->generation != generation)
        return;
    const QString path = m_path;
    stop();
    emit failed(QStringLiteral("The traffic log %1 stopped: %2.").arg(path, error), fileKept);
}

namespace {

// Bytes a match shows around itself, each side: enough for the words
// around it on one line of the list.
constexpr qsizetype MatchContext = 24;
// Bytes: a run of one direction is searched in pieces of about this size,
// so that a flood of one direction is never held whole.
constexpr qsizetype SearchPiece = qsizetype(1) << 20;
// Characters of "yyyy-MM-dd " before the time of day in a log line's time:
// the list shows the time of day only.
constexpr qsizetype DateWidth = 11;

} // namespace

// The chunks of one direction in a row are searched as one run: the
// system splits what the chip says into reads wherever it likes, and a
// word split across two reads is still found.
TrafficLogMatches searchTrafficLog(const QString &path, const QByteArray &needle, bool caseSensitive,
                                   qsizetype maxShown)
{
    TrafficLogMatches matches;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        matches.error = file.errorString();
        return matches;
    }
    const QByteArray wanted = caseSensitive ? needle : needle.toLower();
    if (wanted.isEmpty())
        return matches;

    QByteArray run;                                 // the run's bytes not yet searched to the end
    std::vector<std::pair<qsizetype, QByteArray>> starts; // where in run each chunk starts, and its time
    TrafficDirection direction = TrafficDirection::Sent;
    const qsizetype overlap = wanted.size() - 1;

    auto timeAt = [&](qsizetype offset) {
        QByteArray time;
        for (const auto &[at, t] : starts) {
            if (at > offset)
                break;
            time = t;
        }
        return time;
    };
    // Searches run; matches that start before its last overlap bytes count
    // unless the run is over. What is kept goes on to the next piece.
    auto search = [&](bool runOver) {
        const QByteArray hay = caseSensitive ? run : run.toLower();
        const qsizetype limit = runOver ? run.size() : run.size() - overlap;
        for (qsizetype i = hay.indexOf(wanted); i >= 0 && i < limit; i = hay.indexOf(wanted, i + 1)) {
            if (++matches.total > maxShown)
                continue;
            const qsizetype from = qMax<qsizetype>(0, i - MatchContext);
            const qsizetype to = qMin(run.size(), i + wanted.size() + MatchContext);
            QString text;
            appendReceived(text, run.constData() + from, to - from);
            text.remove(QStringLiteral("\r\n"));
            matches.shown.append(QString::fromLatin1(timeAt(i).mid(DateWidth)) + QLatin1Char(' ')
                                 + (direction == TrafficDirection::Sent ? QStringLiteral("TX ") : QStringLiteral("RX "))
                                 + (from > 0 ? QStringLiteral("...") : QString()) + text
                                 + (to < run.size() ? QStringLiteral("...") : QString()));
        }
        if (runOver) {
            run.clear();
            starts.clear();
            return;
        }
        const qsizetype drop = qMax<qsizetype>(0, run.size() - overlap);
        run.remove(0, drop);
        std::vector<std::pair<qsizetype, QByteArray>> kept;
        for (const auto &[at, t] : starts) {
            if (at <= drop) {
                kept.assign(1, {0, t}); // the chunk the kept bytes begin in
            } else {
                kept.emplace_back(at - drop, t);
            }
        }
        starts = std::move(kept);
    };

    while (!file.atEnd()) {
        const std::optional<TrafficEntry> entry = parseTrafficLine(file.readLine());
        if (!entry)
            continue;
        if (!run.isEmpty() && entry->direction != direction)
            search(true);
        direction = entry->direction;
        starts.emplace_back(run.size(), entry->time);
        run += entry->bytes;
        if (run.size() >= SearchPiece)
            search(false);
    }
    search(true);
    return matches;
}
