// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/pty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

Pty::Pty()
{
    int slave = -1;
    char name[256] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0) {
        m_master = -1;
        return;
    }
    termios t{};
    if (tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Programs the test starts must not hold the chip's side open: closing
    // it is how a test unplugs the device.
    fcntl(m_master, F_SETFD, fcntl(m_master, F_GETFD) | FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    // Closing our slave fd right away is fine: the device stays while the
    // master is open.
    close(slave);
}

Pty::~Pty()
{
    closeMaster();
}

void Pty::closeMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

QByteArray Pty::read(int minBytes, int timeoutMs)
{
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (m_master >= 0) {
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        if (got.size() >= minBytes || deadline.hasExpired())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return got;
}

QByteArray Pty::drain(int forMs)
{
    return read(1 << 30, forMs);
}

bool Pty::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    QDeadlineTimer deadline(5000);
    while (m_master >= 0 && done < bytes.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done == bytes.size();
}

std::unique_ptr<Pty> takePtyNumber(const QString &slavePath)
{
    const auto number = [](const QString &path) { return path.section(QLatin1Char('/'), -1).toInt(); };
    std::vector<std::unique_ptr<Pty>> lower; // held so that the next one gets a higher number
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto pty = std::make_unique<Pty>();
        if (!pty->isValid())
            return nullptr;
        if (pty->slavePath() == slavePath)
            return pty;
        if (number(pty->slavePath()) < number(slavePath))
            lower.push_back(std::move(pty));
        else
            QTest::qWait(50); // taken for now: it may be given back
    }
    return nullptr;
}
