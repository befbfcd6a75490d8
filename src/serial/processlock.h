// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A lock that at most one live Vantor process holds: the window program's
// own (one first window, one window per device) and each device's while a
// window or the headless runner has it open.
//
// The lock is a QLockFile in a folder that only this user can write: the
// runtime folder ($XDG_RUNTIME_DIR) or, when that is missing or not private,
// the user's cache folder. Never a fixed name in a shared folder, where
// another user could plant a lock first. Only a live process of this user
// running a Vantor program (the window program or vantor-run) keeps others
// out; a lock file that is empty or unreadable, written on another machine,
// left by a dead process (a crash, kill -9) or naming some other program
// never does: such a lock is taken over.
class ProcessLock
{
public:
    // fileName: the lock's file name, the same in every folder ("vantor.lock").
    explicit ProcessLock(const QString &fileName);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    enum class Result {
        Taken,          // this process holds it now
        HeldByLiveCopy, // another live Vantor process holds it: holderPid()
        NoFolder,       // no private folder could hold it: nothing is locked
    };
    Result acquire();
    // Lets it go (also done by the destructor).
    void release();
    bool isHeld() const { return m_lock != nullptr; }

    // Who holds it without taking it: the live Vantor process, or 0.
    qint64 findHolder();
    // After acquire() or findHolder(): the holder found, and the folder of
    // the lock (where it was taken or is held); 0 and empty for none.
    qint64 holderPid() const { return m_holderPid; }
    QString folder() const { return m_folder; }

    // The file name of the program of a running process ("vantor-run"), from
    // /proc; empty when it cannot be seen.
    static QString programOf(qint64 pid);

private:
    enum class Claim { Taken, HeldByLiveCopy, Unusable };
    Claim claim(const QString &folder);

    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
    qint64 m_holderPid = 0;
};
