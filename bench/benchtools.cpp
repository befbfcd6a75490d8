// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchtools.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

double median(std::vector<double> values)
{
    // Sorting a copy leaves the caller's vector as it was; with an even count the upper of the two
    // middle values is taken, so {1, 2, 3, 4} gives 3, and an empty vector gives 0.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double processCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself hold spaces, so fields are counted from past the
    // last ')' and the space after it; there the state is field 0, which puts user and system
    // ticks at 11 and 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Ticks become seconds: 250 ticks at 100 ticks a second give 2.5.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double processMemoryMiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps the key from matching a longer field name that begins with the same letters.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

qint64 xServerPid()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return 0;
    // From "host:1.0" this keeps ":1", dropping the screen number, since the display appears in
    // that form among the server's arguments.
    const QByteArray number = display.mid(display.indexOf(':')).split('.').first();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // cmdline separates arguments with NUL bytes, so the display must match one whole
        // argument, while the program is matched by how its path ends.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.first().endsWith("Xvfb") && args.contains(number))
            return pid;
    }
    return 0;
}

bool haveTool(const char *benchmark, const char *tool)
{
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        return true;
    std::fprintf(stderr, "%s needs %s\n", benchmark, tool);
    return false;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    // False on a 30-second timeout, a crash, a failure to start or any nonzero exit code.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(dir.path()).filePath(name));
    // A short write or a failed flush also yields an empty path, so callers test only the returned
    // string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return QString();
    return file.fileName();
}

void startVantorWithScript(QProcess &vantor, const QString &program, const QTemporaryDir &dir, const QString &device,
                           const QString &script, const QByteArray &settings)
{
    // Settings of the run's own, not the user's: the figures do not depend on
    // what was last chosen in the program on this machine.
    const QDir root(dir.path());
    // The folders must exist first, because writeFile only opens files and creates no directories.
    root.mkpath(QStringLiteral("config/Quellith"));
    root.mkdir(QStringLiteral("docs"));
    writeFile(dir, QStringLiteral("config/Quellith/Vantor.conf"), settings);
    writeFile(dir, QStringLiteral("config/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"" + root.filePath(QStringLiteral("docs")).toLocal8Bit() + "\"\n");

    // A runtime folder of the program's own (0700, as the program requires),
    // so that no other copy, left from an earlier run, holds its lock.
    QDir(dir.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(QDir(dir.path()).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(dir.path()).filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VANTOR_COM1"), device);
    // The xcb platform puts the program on the X display, where xdotool can find its windows.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    vantor.setProcessEnvironment(env);
    vantor.setStandardOutputFile(QProcess::nullDevice());
    vantor.setStandardErrorFile(QProcess::nullDevice());
    // The script path is the only argument; the environment set above must be in place before
    // start.
    vantor.start(program, {script});

    // "Script File Loaded": Yes, the default button, runs it. (xdotool may
    // report the question's window gone once Return has closed it; what
    // arrives at the port tells whether it worked.)
    runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Script File Loaded$"),
                                        QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"),
                                        QStringLiteral("Return")});
}

RawTerminal::RawTerminal()
{
    char name[256] = {};
    // On failure master and slave stay -1 and path stays empty, which is what callers test.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios t{};
    tcgetattr(slave, &t);
    // Raw mode turns off echo, line buffering and CR/LF translation, so bytes pass through
    // unchanged.
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    path = QString::fromLocal8Bit(name);
}

RawTerminal::~RawTerminal()
{
    ::close(master);
    ::close(slave);
}

int RawTerminal::unread() const
{
    int n = 0;
    // TIOCINQ on the slave counts bytes written at the master side that are still queued for
    // reading there.
    return ioctl(slave, TIOCINQ, &n) == 0 ? n : -1;
}
