// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

// A short job on the program's thread pool (a name look-up, a search
// through a log file) whose result is handed to its owner on the owner's
// thread, and only while it is the owner's latest: starting another job,
// cancel(), the LatestJob's end or the owner's end drops a result that
// comes late. The job itself runs to its end; it must not touch the owner.
template <typename Result>
class LatestJob
{
public:
    LatestJob() = default;
    LatestJob(const LatestJob &) = delete;
    LatestJob &operator=(const LatestJob &) = delete;
    ~LatestJob() { cancel(); }

    // Runs work() on the pool; done(result) then runs on owner's thread.
    void start(QObject *owner, std::function<Result()> work, std::function<void(Result)> done)
    {
        const std::shared_ptr<State> state = begin(owner);
        QThreadPool::globalInstance()->start(
            [state, work = std::move(work), done = std::move(done)] { hand(state, work(), done); });
    }

    // A result known at once: handed over from the event loop like any other,
    // so that the owner sees every result the same way.
    void finish(QObject *owner, Result result, std::function<void(Result)> done)
    {
        hand(begin(owner), std::move(result), std::move(done));
    }

    // Drops the result of the job that runs, if one does.
    void cancel()
    {
        if (!m_state)
            return;
        const std::shared_ptr<State> state = std::move(m_state);
        const QMutexLocker lock(&state->mutex);
        state->owner = nullptr;
    }

    // A job was started and its result has not been handed over or dropped.
    bool isRunning() const
    {
        if (!m_state)
            return false;
        const QMutexLocker lock(&m_state->mutex);
        return m_state->owner != nullptr;
    }

private:
    struct State
    {
        QMutex mutex;
        QObject *owner = nullptr; // null once the result is not wanted
    };

    std::shared_ptr<State> begin(QObject *owner)
    {
        cancel();
        m_state = std::make_shared<State>();
        m_state->owner = owner;
        return m_state;
    }

    static void hand(const std::shared_ptr<State> &state, Result result, std::function<void(Result)> done)
    {
        const QMutexLocker lock(&state->mutex);
        if (!state->owner)
            return;
        // Queued to the owner, so a deleted owner never gets it.
        QMetaObject::invokeMethod(
            state->owner,
            [state, done = std::move(done), result = std::move(result)]() mutable {
                {
                    const QMutexLocker lock(&state->mutex);
                    if (!state->owner)
                        return; // cancelled meanwhile
                    state->owner = nullptr;
                }
                done(std::move(result));
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state;
};
