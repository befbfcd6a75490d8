// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/processlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <limits>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LockFolder
{
    QString path;
    // The program's own folder, created when missing. The runtime folder
    // belongs to the session and is used only as it is.
    bool ours = false;
};

// The folders that may hold the lock, most preferred first. The runtime
// folder is taken from the environment rather than from
// QStandardPaths::RuntimeLocation, which falls back to a fixed name in the
// shared temporary folder when the variable is missing or unsuitable.
QList<LockFolder> lockFolders()
{
    QList<LockFolder> folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        folders.append({QDir::cleanPath(runtime), false});
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (QDir::isAbsolutePath(cache))
        folders.append({QDir::cleanPath(cache), true});
    return folders;
}

// A folder fit for the lock: this user's, writable by this user and by
// nobody else, so that no one else can plant or remove a lock in it.
bool isPrivateFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.ownerId() == ::geteuid() && info.permission(QFile::WriteOwner)
        && !info.permission(QFile::WriteGroup) && !info.permission(QFile::WriteOther);
}

// File name of an executable, as /proc shows it; a program file replaced
// while it runs (a rebuild) is shown with a " (deleted)" suffix.
QString executableName(const QByteArray &exeLink)
{
    char target[4096];
    const ssize_t length = ::readlink(exeLink.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(length)));
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return QFileInfo(path).fileName();
}

// True when pid is a running process of this user whose program is this one
// or another of Vantor's (the window program, the headless runner). The
// lock file's own claims (its application name) are not trusted: a process
// id is reused by unrelated programs after a crash.
bool isLiveCopy(qint64 pid, const QString &appName)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == QCoreApplication::applicationPid())
        return false;
    // ESRCH: gone; EPERM: another user's.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
#ifdef Q_OS_LINUX
    Q_UNUSED(appName);
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    struct stat status;
    if (::stat(proc.constData(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    // A zombie has no readable executable link, so it never counts as live.
    const QString name = executableName(proc + "/exe");
    return !name.isEmpty()
        && (name == executableName("/proc/self/exe") || name == QLatin1String("vantor")
            || name == QLatin1String("vantor-run"));
#else
    return appName == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
#endif
}

enum class Owner { LiveCopy, OtherMachine, Gone, Unreadable };

// Who holds the lock file at lock's path. patient: give a lock file that
// cannot be read a moment, since a copy starting right now creates it empty
// and writes it an instant later.
Owner ownerOf(const QLockFile &lock, bool patient, qint64 *pid)
{
    QString host;
    QString appName;
    bool readable = lock.getLockInfo(pid, &host, &appName);
    if (!readable && patient) {
        QThread::msleep(100);
        readable = lock.getLockInfo(pid, &host, &appName);
    }
    if (!readable)
        return Owner::Unreadable;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return Owner::OtherMachine;
    return isLiveCopy(*pid, appName) ? Owner::LiveCopy : Owner::Gone;
}

} // namespace

ProcessLock::ProcessLock(const QString &fileName)
    : m_fileName(fileName)
{
}

ProcessLock::~ProcessLock() = default;

void ProcessLock::release()
{
    m_lock.reset();
}

QString ProcessLock::programOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    return executableName("/proc/" + QByteArray::number(pid) + "/exe");
}

qint64 ProcessLock::findHolder()
{
    // A copy holding the lock in a later folder (it started when the
    // earlier one was unusable) counts as much as one in the first folder.
    for (const LockFolder &folder : lockFolders()) {
        const QLockFile lock(folder.path + QLatin1Char('/') + m_fileName);
        qint64 pid = 0;
        if (isPrivateFolder(folder.path) && ownerOf(lock, false, &pid) == Owner::LiveCopy) {
            m_folder = folder.path;
            m_holderPid = pid;
            return pid;
        }
    }
    m_holderPid = 0;
    return 0;
}

ProcessLock::Result ProcessLock::acquire()
{
    if (m_lock)
        return Result::Taken;
    if (findHolder() != 0)
        return Result::HeldByLiveCopy;
    for (const LockFolder &folder : lockFolders()) {
        if (folder.ours)
            QDir().mkpath(folder.path);
        if (!isPrivateFolder(folder.path))
            continue;
        switch (claim(folder.path)) {
        case Claim::Taken:
            return Result::Taken;
        case Claim::HeldByLiveCopy:
            return Result::HeldByLiveCopy;
        case Claim::Unusable:
            break;
        }
    }
    return Result::NoFolder;
}

ProcessLock::Claim ProcessLock::claim(const QString &folder)
{
    const QString path = folder + QLatin1Char('/') + m_fileName;
    auto lock = std::make_unique<QLockFile>(path);
    // The lock is held for the whole run, so its age says nothing; whether
    // its owner lives is decided here, not by QLockFile.
    lock->setStaleLockTime(0);
    // A few rounds: another start may take or drop the lock between our
    // attempts.
    for (int round = 0; round < 3; ++round) {
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_folder = folder;
            return Claim::Taken;
        }
        if (lock->error() != QLockFile::LockFailedError)
            return Claim::Unusable;

        qint64 pid = 0;
        switch (ownerOf(*lock, true, &pid)) {
        case Owner::LiveCopy:
            m_folder = folder;
            m_holderPid = pid;
            return Claim::HeldByLiveCopy;
        case Owner::OtherMachine:
            // Left in place: on a home folder shared between machines it
            // may guard a copy running over there.
            return Claim::Unusable;
        case Owner::Gone:
        case Owner::Unreadable:
            // Removal goes through QLockFile, which refuses while the owner
            // still holds the file open and locked. A folder or other
            // non-file at the path cannot be removed this way either.
            if (!lock->removeStaleLockFile() && QFileInfo::exists(path))
                return Claim::Unusable;
            break;
        }
    }
    return Claim::Unusable;
}

