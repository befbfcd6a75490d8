// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/pty.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Where ser2net is installed; empty when it is not.
QString ser2netExecutable();
// The message for a test skipped or failed for want of ser2net.
QString ser2netMissing();
// Free TCP ports on 127.0.0.1, all different (held at once while chosen).
QList<quint16> freeLocalPorts(int count);
// Waits until every port listens on 127.0.0.1, as the system's socket table
// tells (no test connection, which could make ser2net open a line early);
// false with problem set when process ends or 5 s pass first.
bool waitUntilListening(const QList<quint16> &ports, QProcess &process, QString &problem);

// ser2net, started by a test, serving two pseudo-terminals: one behind a
// telnet port with RFC 2217, one behind a raw TCP port; and a telnet port
// for a device that is not there. The pseudo-terminals outlive a restart,
// as a board outlives its server. Stopped when destroyed.
class Ser2net
{
public:
    Ser2net();
    ~Ser2net();
    Ser2net(const Ser2net &) = delete;
    Ser2net &operator=(const Ser2net &) = delete;

    // Starts it (again, on the same ports) and waits until every port
    // listens; false with problem() set when it cannot, ser2net missing too.
    bool start();
    // Kills it at once, as a crash or a power cut would.
    void kill();
    QString problem() const { return m_problem; }

    // All on 127.0.0.1.
    quint16 telnetPort() const { return m_telnetPort; }
    quint16 rawPort() const { return m_rawPort; }
    quint16 missingDevicePort() const { return m_missingPort; }
    // The board's side of each line.
    Pty &telnetLine() { return m_telnetPty; }
    Pty &rawLine() { return m_rawPty; }

private:
    QTemporaryDir m_dir;
    Pty m_telnetPty;
    Pty m_rawPty;
    quint16 m_telnetPort = 0;
    quint16 m_rawPort = 0;
    quint16 m_missingPort = 0;
    QProcess m_process;
    QString m_problem;
};
