// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A pseudo-terminal pair for tests: the program under test opens the slave
// device as its serial port; the test plays the chip on the master side.
class Pty
{
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // The chip's side, non-blocking; for tools that drive it themselves.
    int masterFd() const { return m_master; }

    // Everything the program has written so far, waiting up to timeoutMs for
    // at least minBytes to arrive (events keep running meanwhile).
    QByteArray read(int minBytes = 1, int timeoutMs = 3000);
    // Whatever arrives within the given time.
    QByteArray drain(int forMs = 100);
    bool write(const QByteArray &bytes);
    // Ends the chip's side: the slave then reports the device gone.
    void closeMaster();

private:
    int m_master = -1;
    int m_keepSlave = -1; // held so the slave stays usable until the program opens it
    QString m_slavePath;
};

// A pseudo-terminal of the test's own that has the given (freed) number, as
// the next program to open a terminal is given it: the kernel hands out the
// lowest free number. Null when another program took it first.
std::unique_ptr<Pty> takePtyNumber(const QString &slavePath);
