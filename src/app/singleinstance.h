// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/processlock.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

// Keeps a second window of one kind, started by the same user on the same
// machine, from running beside the first: the first window, or the window
// for one device. The second start asks the first to bring its window
// forward and ends.
//
// The lock is a ProcessLock (see there for where it lives and what keeps
// others out). A start that finds no usable folder runs without one.
//
// Raise requests travel over a Unix-domain socket beside the lock, so they
// are as private as the lock itself.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: the lock's and the socket's name, without extension.
    explicit SingleInstance(const QString &name = QStringLiteral("vantor"), QObject *parent = nullptr);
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
    struct Peer;
    void acceptPeers();
    void readPeer(int fd);
    void dropPeer(int fd);
    void pauseAccepting(int ms);
    void stopListening();

    ProcessLock m_lock;
    QString m_socketName;
    // Where the lock was taken, or where the running copy holds it.
    QString m_folder;
    qint64 m_runningPid = 0;
    int m_listenFd = -1;
    QString m_socketPath;
    QSocketNotifier *m_listenNotifier = nullptr;
    std::map<int, std::unique_ptr<Peer>> m_peers; // by descriptor
    quint64 m_peerSerial = 0;
};
