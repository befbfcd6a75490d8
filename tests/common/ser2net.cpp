// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ser2net.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Read from the system's socket table, so that no test connection makes
// ser2net open a line before the test does.
bool listening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &row : table.readAll().split('\n')) {
        const QList<QByteArray> fields = row.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace

QString ser2netExecutable()
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (!exe.isEmpty())
        return exe;
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

QString ser2netMissing()
{
    return QStringLiteral("ser2net is not installed; scripts/test installs it (apt-get install ser2net).");
}

QList<quint16> freeLocalPorts(int count)
{
    std::vector<std::unique_ptr<QTcpServer>> held;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<QTcpServer>());
        held.back()->listen(QHostAddress::LocalHost, 0);
        ports.append(held.back()->serverPort());
    }
    return ports;
}

bool waitUntilListening(const QList<quint16> &ports, QProcess &process, QString &problem)
{
    QDeadlineTimer deadline(5000);
    while (!std::all_of(ports.begin(), ports.end(), listening)) {
        if (deadline.hasExpired() || process.state() != QProcess::Running) {
            problem = QStringLiteral("ser2net did not listen: ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

Ser2net::Ser2net()
{
    const QList<quint16> ports = freeLocalPorts(3);
    m_telnetPort = ports[0];
    m_rawPort = ports[1];
    m_missingPort = ports[2];
}

Ser2net::~Ser2net()
{
    kill();
}

bool Ser2net::start()
{
    const QString exe = ser2netExecutable();
    if (exe.isEmpty()) {
        m_problem = ser2netMissing();
        return false;
    }
    if (!m_dir.isValid() || !m_telnetPty.isValid() || !m_rawPty.isValid()) {
        m_problem = QStringLiteral("no temporary folder or pseudo-terminal");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_problem = file.errorString();
        return false;
    }
    const QString connection = QStringLiteral("connection: &%1\n"
                                              "  accepter: %2,127.0.0.1,%3\n"
                                              "  connector: serialdev,%4,9600n81,local\n"
                                              "  options:\n"
                                              "    kickolduser: true\n");
    const QString telnet = QStringLiteral("telnet(rfc2217),tcp");
    file.write("%YAML 1.1\n---\n");
    file.write(connection.arg(QStringLiteral("telnet"), telnet)
                   .arg(m_telnetPort).arg(m_telnetPty.slavePath()).toUtf8());
    file.write(connection.arg(QStringLiteral("raw"), QStringLiteral("tcp"))
                   .arg(m_rawPort).arg(m_rawPty.slavePath()).toUtf8());
    file.write(connection.arg(QStringLiteral("missing"), telnet)
                   .arg(m_missingPort).arg(m_dir.filePath(QStringLiteral("no-such-device"))).toUtf8());
    file.close();

    // -n: stay in the foreground; -d: log to stdout; -u: no lock files.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(exe, {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-u"),
                          QStringLiteral("-c"), config});
    if (!m_process.waitForStarted(5000)) {
        m_problem = QStringLiteral("ser2net did not start: ") + m_process.errorString();
        return false;
    }
    return waitUntilListening({m_telnetPort, m_rawPort, m_missingPort}, m_process, m_problem);
}

void Ser2net::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
