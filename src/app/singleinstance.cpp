#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <limits>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral("vantor.lock");
const QString socketName = QStringLiteral("vantor.socket");
const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
const QByteArray raiseReply = QByteArrayLiteral("raised\n");
// Longer than any request; a peer that sends more without a line end is not
// one of ours.
constexpr qint64 maxRequestLength = 64;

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

// True when pid is a running process of this user whose program is this one.
// The lock file's own claims (its application name) are not trusted: a
// process id is reused by unrelated programs after a crash.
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
        && (name == executableName("/proc/self/exe") || name == QLatin1String("vantor"));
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

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    // Closing the server deletes its socket file by path. That must happen
    // while the lock is still held, or it could delete the socket of a copy
    // that took the lock in between.
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

bool SingleInstance::tryAcquire()
{
    const QList<LockFolder> folders = lockFolders();

    // A copy holding the lock in a later folder (it started when the
    // earlier one was unusable) counts as much as one in the first folder.
    for (const LockFolder &folder : folders) {
        const QLockFile lock(folder.path + QLatin1Char('/') + lockName);
        qint64 pid = 0;
        if (isPrivateFolder(folder.path) && ownerOf(lock, false, &pid) == Owner::LiveCopy) {
            m_folder = folder.path;
            m_runningPid = pid;
            return false;
        }
    }

    for (const LockFolder &folder : folders) {
        if (folder.ours)
            QDir().mkpath(folder.path);
        if (!isPrivateFolder(folder.path))
            continue;
        switch (claim(folder.path)) {
        case Claim::Taken:
            return true;
        case Claim::HeldByLiveCopy:
            return false;
        case Claim::Unusable:
            break;
        }
    }
    qWarning("Vantor: no private folder could hold the single-instance lock; "
             "a second copy of the program will not be stopped.");
    return true;
}

SingleInstance::Claim SingleInstance::claim(const QString &folder)
{
    const QString path = folder + QLatin1Char('/') + lockName;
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
            m_runningPid = pid;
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

void SingleInstance::listen()
{
    if (!m_lock || m_server)
        return;
    const QString path = m_folder + QLatin1Char('/') + socketName;
    // Whatever is at the path was left by an earlier copy: the lock is ours.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    if (!m_server->listen(path)) {
        qWarning("Vantor: cannot listen at %s (%s); a second start will not bring this window forward.",
                 qPrintable(QDir::toNativeSeparators(path)), qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] { answer(peer); });
        }
    });
}

void SingleInstance::answer(QLocalSocket *peer)
{
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > maxRequestLength)
            peer->abort();
        return;
    }
    if (peer->readLine(maxRequestLength + 1) != raiseRequest) {
        peer->abort();
        return;
    }
    emit raiseRequested();
    peer->write(raiseReply);
    peer->disconnectFromServer();
}

bool SingleInstance::raiseRunning(int timeoutMs)
{
    if (m_folder.isEmpty())
        return false;
    const QString path = m_folder + QLatin1Char('/') + socketName;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy takes the lock a moment before it starts listening.
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMin<qint64>(50, deadline.remainingTime()));
    }
    socket.write(raiseRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(maxRequestLength + 1) == raiseReply;
}
