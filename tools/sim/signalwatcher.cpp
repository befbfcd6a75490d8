// SPDX-License-Identifier: GPL-3.0-or-later
#include "signalwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The handler may only touch async-signal-safe things: it writes one byte
// into this pipe, and the event loop reads it.
int s_pipe[2] = {-1, -1};

void onSignal(int)
{
    // The saved errno is put back because the handler can run between a failing call and the code
    // that reads that call's errno.
    const int saved = errno;
    const char byte = 1;
    // The write end is non-blocking, so a full pipe makes this write fail with EAGAIN instead of
    // hanging in the handler; bytes already waiting still wake the event loop.
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
}

SignalWatcher::~SignalWatcher()
{
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &dflt, nullptr);
    ::sigaction(SIGTERM, &dflt, nullptr);
    // The default handlers are restored first, so a signal that arrives late cannot write into a
    // descriptor that has been closed or reused.
    for (int &fd : s_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool SignalWatcher::install()
{
    // The pipe exists before any handler is installed, so the handler never writes to -1.
    if (::pipe2(s_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void SignalWatcher::drain()
{
    char buffer[64];
    // Reading until the non-blocking pipe is empty folds several signals that came close together
    // into one terminationRequested.
    while (::read(s_pipe[0], buffer, sizeof buffer) > 0) {
    }
    emit terminationRequested();
}
