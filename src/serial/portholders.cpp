// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/portholders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

// The names the program's own executables have.
bool isVantorProgram(const QString &program)
{
    return program == QLatin1String("vantor") || program == QLatin1String("vantor-run");
}

// A process's program: the file name of its executable, else the name the
// system keeps for it. Empty for a process that has gone or is not ours to
// look at.
QString programOf(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QString exe = QFileInfo(proc + QLatin1String("/exe")).symLinkTarget();
    exe.remove(QLatin1String(" (deleted)"));
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(proc + QLatin1String("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.read(64)).trimmed();
    return QString();
}

PortHolder holder(qint64 pid)
{
    PortHolder h;
    h.pid = pid;
    h.program = programOf(pid);
    h.vantor = isVantorProgram(h.program);
    return h;
}

// The processes with an open descriptor on target (a canonical path).
QList<PortHolder> openers(const QString &target)
{
    QList<PortHolder> found;
    const qint64 self = QCoreApplication::applicationPid();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        const QDir fds(proc.filePath(entry + QLatin1String("/fd")));
        // Unreadable for another user's process: nothing to learn there.
        const QStringList descriptors = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : descriptors) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target) {
                found.append(holder(pid));
                break;
            }
        }
    }
    return found;
}

// The lock file a serial program takes for name: "LCK.." and the name
// below /dev with its slashes as underscores, in the first lock folder that
// has one.
QList<PortHolder> lockOwners(const QString &name)
{
    QString base = name;
    if (base.startsWith(QLatin1String("/dev/")))
        base = base.mid(5);
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QStringList folders = {QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"),
                                 QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                                 QStringLiteral("/tmp"),             QStringLiteral("/var/tmp"),
                                 QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
                                 QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1String("/LCK..") + base;
        if (!QFileInfo::exists(path))
            continue;
        qint64 pid = 0;
        QString host;
        QString app;
        if (!QLockFile(path).getLockInfo(&pid, &host, &app) || pid <= 0
            || pid == QCoreApplication::applicationPid())
            return {};
        // A lock taken on another machine (a shared folder) names a process
        // this one cannot look at.
        const QString here = QSysInfo::machineHostName();
        if (!host.isEmpty() && !here.isEmpty() && host != here)
            return {};
        if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            return {};
        PortHolder h = holder(pid);
        if (h.program.isEmpty())
            h.program = app;
        h.vantor = h.vantor || isVantorProgram(app);
        return {h};
    }
    return {};
}

} // namespace

QList<PortHolder> portHolders(const QString &device)
{
    const QFileInfo info(device);
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        return {};
    QList<PortHolder> found = openers(target);
    if (found.isEmpty())
        found = lockOwners(device);
    if (found.isEmpty() && target != device)
        found = lockOwners(target);
    return found;
}

QString portHolderText(const QList<PortHolder> &holders)
{
    if (holders.isEmpty())
        return QStringLiteral("in use by another program");
    // Another Vantor first: that is the one to close.
    PortHolder shown = holders.first();
    for (const PortHolder &h : holders)
        if (h.vantor) {
            shown = h;
            break;
        }
    // A window is named as the user sees it, a window.
    if (shown.vantor && shown.program == QLatin1String("vantor"))
        return QStringLiteral("in use by another Vantor window (process %1)").arg(shown.pid);
    const QString who = shown.program.isEmpty() ? QStringLiteral("process %1").arg(shown.pid)
                                                : QStringLiteral("%1, process %2").arg(shown.program).arg(shown.pid);
    return QStringLiteral("in use by another %1 (%2)")
        .arg(shown.vantor ? QStringLiteral("Vantor") : QStringLiteral("program"), who);
}
