#include "common/ser2net.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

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

Ser2net::Ser2net()
{
    // Free ports, held at once so that they differ.
    QTcpServer a, b, c;
    a.listen(QHostAddress::LocalHost, 0);
    b.listen(QHostAddress::LocalHost, 0);
    c.listen(QHostAddress::LocalHost, 0);
    m_telnetPort = a.serverPort();
    m_rawPort = b.serverPort();
    m_missingPort = c.serverPort();
}

Ser2net::~Ser2net()
{
    kill();
}

bool Ser2net::start()
{
    QString exe = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (exe.isEmpty()) {
        m_problem = QStringLiteral("ser2net is not installed; scripts/test installs it (apt-get install ser2net).");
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
    QDeadlineTimer deadline(5000);
    while (!(listening(m_telnetPort) && listening(m_rawPort) && listening(m_missingPort))) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            m_problem = QStringLiteral("ser2net did not listen: ") + QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

void Ser2net::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
