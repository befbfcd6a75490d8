#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QLockFile;
class QSocketNotifier;

// Keeps a second copy of the program, started by the same user on the same
// machine, from running beside the first: the second start asks the first to
// bring its window forward and ends.
//
// The lock is a QLockFile in a folder that only this user can write: the
// runtime folder ($XDG_RUNTIME_DIR) or, when that is missing or not private,
// the user's cache folder. Never a fixed name in a shared folder, where
// another user could plant a lock first. Only a live process of this user
// running this program stops a start; a lock file that is empty or
// unreadable, written on another machine, left by a dead process or naming
// some other program never does: such a start takes the lock (or the next
// folder's) or, failing every folder, runs without one.
//
// Raise requests travel over a Unix-domain socket beside the lock, so they
// are as private as the lock itself.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // False only when another copy holds a lock; this process should then
    // call raiseRunning() and end. True otherwise, lock or no lock: a start
    // is never refused for want of a usable lock folder.
    bool tryAcquire();

    // After tryAcquire() returned true, once raiseRequested() has somebody to
    // act on it: serve raise requests of later starts. Later starts that come
    // before this retry for a while (see raiseRunning()).
    void listen();

    // After tryAcquire() returned false: asks the running copy to show its
    // window. True when it confirmed within timeoutMs, including the time it
    // may still need to start listening.
    bool raiseRunning(int timeoutMs = 2000);

    // The running copy found by tryAcquire(), or 0.
    qint64 runningPid() const { return m_runningPid; }

signals:
    // A later start asked for this copy's window to be shown.
    void raiseRequested();

private:
    enum class Claim { Taken, HeldByLiveCopy, Unusable };
    Claim claim(const QString &folder);
    struct Peer;
    void acceptPeers();
    void readPeer(int fd);
    void dropPeer(int fd);
    void pauseAccepting(int ms);
    void stopListening();

    std::unique_ptr<QLockFile> m_lock;
    // Where the lock was taken, or where the running copy holds it.
    QString m_folder;
    qint64 m_runningPid = 0;
    int m_listenFd = -1;
    QString m_socketPath;
    QSocketNotifier *m_listenNotifier = nullptr;
    std::map<int, std::unique_ptr<Peer>> m_peers; // by descriptor
    quint64 m_peerSerial = 0;
};
