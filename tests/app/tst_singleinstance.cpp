// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include "common/pty.h"
#include "serial/devices.h"
#include "serial/portholders.h"

#include <algorithm>

#include <cstring>
#include <optional>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Folders of one run of the program, all inside a temporary folder: the
// runtime folder the program is told about, and the home, cache and config
// folders, so that nothing outside is read or written.
class Sandbox
{
public:
    Sandbox()
    {
        QDir root(m_root.path());
        for (const char *name : {"run", "home", "cache", "config"})
            root.mkpath(QLatin1String(name));
        QFile::setPermissions(runtime(), ownerOnly);
    }

    bool isValid() const { return m_root.isValid(); }
    QString runtime() const { return m_root.filePath(QStringLiteral("run")); }
    QString runtimeLock() const { return runtime() + QStringLiteral("/vantor.lock"); }
    QString runtimeSocket() const { return runtime() + QStringLiteral("/vantor.socket"); }
    QString cacheLock() const { return m_root.filePath(QStringLiteral("cache/Quellith/Vantor/vantor.lock")); }

    // runtimeFolder: what the program is told its runtime folder is; empty
    // leaves it untold.
    QProcessEnvironment environment(const QString &runtimeFolder) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!runtimeFolder.isEmpty())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QProcessEnvironment environment() const { return environment(runtime()); }
    QString config() const { return m_root.filePath(QStringLiteral("config")); }
    QString path(const QString &name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
};

void start(QProcess &program, const QProcessEnvironment &env, const QStringList &arguments = {})
{
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTOR_EXE), arguments);
    program.waitForStarted();
}

// True once the process with pid has device open, as the system tells.
bool waitUntilHolding(const QString &device, const QProcess &program)
{
    return QTest::qWaitFor(
        [&] {
            if (program.state() != QProcess::Running)
                return true;
            const QList<PortHolder> holders = portHolders(device);
            return std::any_of(holders.begin(), holders.end(),
                               [&](const PortHolder &h) { return h.pid == program.processId(); });
        },
        20000)
        && program.state() == QProcess::Running;
}

// The settings of a sandbox's program: the port opens at start, before
// anything is sent, so that a window holds its device at once.
void openPortsAtStart(const QString &configFolder)
{
    QDir().mkpath(configFolder + QStringLiteral("/Quellith"));
    QFile conf(configFolder + QStringLiteral("/Quellith/Vantor.conf"));
    if (conf.open(QIODevice::WriteOnly))
        conf.write("[Port]\nopenAtOnce=true\n");
}

// True once the lock at path names program as its owner; false if the
// program ends first or takes too long.
bool waitForHolder(const QString &path, const QProcess &program)
{
    const QLockFile lock(path);
    for (int i = 0; i < 200 && program.state() == QProcess::Running; ++i) {
        qint64 pid = 0;
        if (lock.getLockInfo(&pid, nullptr, nullptr) && pid == program.processId())
            return true;
        QTest::qWait(25);
    }
    return false;
}

bool waitForFile(const QString &path)
{
    for (int i = 0; i < 200 && !QFileInfo::exists(path); ++i)
        QTest::qWait(25);
    return QFileInfo::exists(path);
}

void stop(QProcess &program)
{
    program.kill();
    program.waitForFinished(10000);
}

// The CPU time a process has used so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which is in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// A connection to the program's socket that says nothing; -1 when the
// program does not take it now.
int idleConnection(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

QByteArray lockContents(qint64 pid, const QString &host)
{
    return QByteArray::number(pid) + "\nvantor\n" + host.toUtf8() + '\n';
}


// vantor-run started with a one-line script on device: true when it ended
// with status 2, saying that the window of windowPid holds the device. said:
// what it said, or why it could not be run.
bool refusedForWindow(const Sandbox &sandbox, const QString &device, qint64 windowPid, QString &said)
{
    const QString script = sandbox.path(QStringLiteral("x.scp"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write("X\r\n") != 3) {
        said = QStringLiteral("the script cannot be written");
        return false;
    }
    file.close();
    QProcess runner;
    runner.setProcessEnvironment(sandbox.environment());
    runner.start(QStringLiteral(VANTOR_RUN_EXE), {QStringLiteral("--port"), device, script});
    if (!runner.waitForFinished(20000)) {
        said = QStringLiteral("vantor-run did not end");
        return false;
    }
    said = QString::fromLocal8Bit(runner.readAllStandardError());
    return runner.exitCode() == 2
           && said.contains(QStringLiteral("cannot be opened: it is in use by another Vantor window (process %1)")
                                .arg(windowPid));
}

} // namespace

// The real program, started more than once with the same folders.
class TestSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class LockState {
        Empty,
        Garbage,
        DeadProcess,
        LiveOtherProgram,
        OtherMachine,
        FolderAtLockPath,
        ReadOnlyRuntime,
        SharedRuntime,
        MissingRuntime,
        NoRuntimeGiven,
    };
    Q_ENUM(LockState)

private slots:
    void windowPerDevice();
    void sameDeviceBringsItsWindowForward_data();
    void sameDeviceBringsItsWindowForward();
    void deviceOfAKilledWindowIsFree();
    void runnerRefusedOnAWindowsDevice();
    void runnerRefusedOnAWindowsRemotePort();
    void badCommandLine_data();
    void badCommandLine();
    void secondStartEndsAtOnce_data();
    void secondStartEndsAtOnce();
    void unansweredSecondStartSaysSo();
    void lockOfDeadInstanceIsTakenOver();
    void onlyARunningCopyStopsAStart_data();
    void onlyARunningCopyStopsAStart();
    void idleConnectionsDoNotHoldTheWindow();
};

void TestSingleInstance::secondStartEndsAtOnce_data()
{
    QTest::addColumn<bool>("firstHasRuntime");
    QTest::addColumn<bool>("secondHasRuntime");
    QTest::newRow("same folders") << true << true;
    // The first copy's lock is in the cache folder; the second could take
    // the runtime folder's, but must find the first instead.
    QTest::newRow("first started without a runtime folder") << false << true;
}

void TestSingleInstance::secondStartEndsAtOnce()
{
    QFETCH(bool, firstHasRuntime);
    QFETCH(bool, secondHasRuntime);
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString firstLock = firstHasRuntime ? sandbox.runtimeLock() : sandbox.cacheLock();

    QProcess first;
    start(first, sandbox.environment(firstHasRuntime ? sandbox.runtime() : QString()));
    QVERIFY(waitForHolder(firstLock, first));

    QProcess second;
    start(second, sandbox.environment(secondHasRuntime ? sandbox.runtime() : QString()));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Silence means the first copy confirmed that it brought its window
    // forward; without that confirmation the second start says so.
    QVERIFY2(!second.readAllStandardError().contains("already running"), "the first copy did not answer");

    // The first one is untouched and still holds its lock.
    QTest::qWait(200);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(waitForHolder(firstLock, first));
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

void TestSingleInstance::unansweredSecondStartSaysSo()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());

    QProcess first;
    start(first, sandbox.environment());
    QVERIFY(waitForHolder(sandbox.runtimeLock(), first));
    QVERIFY(waitForFile(sandbox.runtimeSocket()));
    // Alive, holding the lock, and deaf.
    QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);

    QProcess second;
    start(second, sandbox.environment());
    const bool finished = second.waitForFinished(10000);
    ::kill(pid_t(first.processId()), SIGCONT);
    QVERIFY(finished);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const QByteArray message = second.readAllStandardError();
    QVERIFY2(message.contains("Vantor is already running"), message.constData());
    QVERIFY(waitForHolder(sandbox.runtimeLock(), first));
    stop(first);
}

void TestSingleInstance::lockOfDeadInstanceIsTakenOver()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());

    QProcess crashed;
    start(crashed, sandbox.environment());
    QVERIFY(waitForHolder(sandbox.runtimeLock(), crashed));
    crashed.kill();
    QVERIFY(crashed.waitForFinished(10000));

    QProcess next;
    start(next, sandbox.environment());
    QVERIFY(waitForHolder(sandbox.runtimeLock(), next));
    QTest::qWait(200);
    QCOMPARE(next.state(), QProcess::Running);
    stop(next);
}

void TestSingleInstance::onlyARunningCopyStopsAStart_data()
{
    QTest::addColumn<LockState>("state");
    // Where the program takes its lock: the runtime folder, or the cache
    // folder when the runtime folder cannot be used.
    QTest::addColumn<bool>("inRuntime");

    QTest::newRow("empty lock file") << LockState::Empty << true;
    QTest::newRow("garbage lock file") << LockState::Garbage << true;
    QTest::newRow("lock of a process that has ended") << LockState::DeadProcess << true;
    // The file claims to be Vantor's; the process says otherwise.
    QTest::newRow("lock of a live process that is not Vantor") << LockState::LiveOtherProgram << true;
    // Left alone: it may guard a copy on a machine sharing the folder.
    QTest::newRow("lock written on another machine") << LockState::OtherMachine << false;
    QTest::newRow("folder at the lock path") << LockState::FolderAtLockPath << false;
    QTest::newRow("runtime folder not writable") << LockState::ReadOnlyRuntime << false;
    // Others could plant or remove a lock there.
    QTest::newRow("runtime folder writable by others") << LockState::SharedRuntime << false;
    QTest::newRow("runtime folder missing and impossible to make") << LockState::MissingRuntime << false;
    QTest::newRow("no runtime folder given") << LockState::NoRuntimeGiven << false;
}

void TestSingleInstance::onlyARunningCopyStopsAStart()
{
    QFETCH(LockState, state);
    QFETCH(bool, inRuntime);
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    QString runtime = sandbox.runtime();
    const QString host = QSysInfo::machineHostName();

    // A lock file to put at the runtime lock path, if any.
    std::optional<QByteArray> planted;
    QProcess other;
    switch (state) {
    case LockState::Empty:
        planted = QByteArray();
        break;
    case LockState::Garbage:
        planted = QByteArrayLiteral("\x01\x02 not a lock\n\n");
        break;
    case LockState::DeadProcess: {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForFinished(10000));
        planted = lockContents(ended.processId(), host);
        break;
    }
    case LockState::LiveOtherProgram:
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(other.waitForStarted());
        planted = lockContents(other.processId(), host);
        break;
    case LockState::OtherMachine:
        planted = lockContents(QCoreApplication::applicationPid(), host + QStringLiteral(".elsewhere.invalid"));
        break;
    case LockState::FolderAtLockPath:
        QVERIFY(QDir().mkdir(sandbox.runtimeLock()));
        break;
    case LockState::ReadOnlyRuntime:
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    case LockState::SharedRuntime:
        QVERIFY(QFile::setPermissions(runtime, ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                   | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                   | QFileDevice::WriteOther | QFileDevice::ExeOther));
        break;
    case LockState::MissingRuntime: {
        // Under a file, where no folder can be made.
        QFile file(sandbox.runtime() + QStringLiteral("/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        runtime = file.fileName() + QStringLiteral("/run");
        break;
    }
    case LockState::NoRuntimeGiven:
        runtime.clear();
        break;
    }
    if (planted) {
        QFile lock(sandbox.runtimeLock());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(*planted), planted->size());
    }

    QProcess program;
    start(program, sandbox.environment(runtime));
    QVERIFY2(waitForHolder(inRuntime ? sandbox.runtimeLock() : sandbox.cacheLock(), program),
             program.readAllStandardError().constData());
    stop(program);

    if (state == LockState::OtherMachine) {
        QFile lock(sandbox.runtimeLock());
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), *planted);
    }
    if (state == LockState::FolderAtLockPath)
        QVERIFY(QFileInfo(sandbox.runtimeLock()).isDir());
    if (state == LockState::MissingRuntime)
        QVERIFY(!QFileInfo::exists(runtime));
    QFile::setPermissions(sandbox.runtime(), ownerOnly);
    stop(other);
}

// Another program of the user's opens connections to the raise socket and
// never speaks: they are dropped, the window does not spin once it runs out
// of descriptors, and a later start still brings it forward.
void TestSingleInstance::idleConnectionsDoNotHoldTheWindow()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    QProcess first;
    // Few descriptors, so that the idle connections could use them all up.
    first.setChildProcessModifier([] {
        rlimit few{96, 96};
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    start(first, sandbox.environment());
    QVERIFY(waitForHolder(sandbox.runtimeLock(), first));
    QVERIFY(waitForFile(sandbox.runtimeSocket()));

    QList<int> idle;
    const auto closeIdle = qScopeGuard([&idle] {
        for (int fd : idle)
            ::close(fd);
    });
    // As many as it takes, for a second: more than it has descriptors for.
    QDeadlineTimer filling(1000);
    while (!filling.hasExpired() && idle.size() < 300) {
        const int fd = idleConnection(sandbox.runtimeSocket());
        if (fd >= 0)
            idle.append(fd);
        else
            QTest::qWait(5);
    }
    QVERIFY(idle.size() >= 20);

    // Idle, it uses next to no processor time: a quarter of the time
    // watched is a wide margin for a loaded machine.
    const qint64 before = cpuTicks(first.processId());
    QTest::qWait(2000);
    const qint64 used = cpuTicks(first.processId()) - before;
    QVERIFY(before >= 0);
    QVERIFY2(used * 4 < 2 * sysconf(_SC_CLK_TCK), qPrintable(QStringLiteral("%1 ticks in 2 s").arg(used)));

    // Every connection it took is closed by now, or soon.
    for (int fd : std::as_const(idle)) {
        pollfd p{fd, POLLIN, 0};
        QVERIFY(::poll(&p, 1, 5000) == 1);
        char byte;
        QCOMPARE(::read(fd, &byte, 1), ssize_t(0));
    }

    // A later start is still answered.
    QProcess second;
    start(second, sandbox.environment());
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(!second.readAllStandardError().contains("already running"), "the first copy did not answer");
    QCOMPARE(first.state(), QProcess::Running);
    stop(first);
}

// Two boards, two windows: each start for its own device runs, and each
// window has its own device open, the first window's plain start aside.
void TestSingleInstance::windowPerDevice()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    openPortsAtStart(sandbox.config());
    Pty a, b;
    QProcess first, second, plain;
    const auto cleanup = qScopeGuard([&] {
        stop(first);
        stop(second);
        stop(plain);
    });
    start(first, sandbox.environment(), {QStringLiteral("--port"), a.slavePath()});
    QVERIFY(waitUntilHolding(a.slavePath(), first));
    start(second, sandbox.environment(), {QStringLiteral("--port"), b.slavePath()});
    QVERIFY(waitUntilHolding(b.slavePath(), second));
    QVERIFY(waitUntilHolding(a.slavePath(), first));

    // A plain start while windows run brings the first forward and ends.
    start(plain, sandbox.environment());
    QVERIFY(plain.waitForFinished(10000));
    QCOMPARE(plain.exitCode(), 0);
    QVERIFY2(!plain.readAllStandardError().contains("already running"), "the first window did not answer");
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(second.state(), QProcess::Running);
}

void TestSingleInstance::sameDeviceBringsItsWindowForward_data()
{
    QTest::addColumn<QString>("firstName");  // "pty", "link": the name the first window is started with
    QTest::addColumn<QString>("secondName");
    QTest::newRow("the same name") << "pty" << "pty";
    QTest::newRow("a stable link, then the device it names") << "link" << "pty";
    QTest::newRow("the device, then a stable link to it") << "pty" << "link";
}

void TestSingleInstance::sameDeviceBringsItsWindowForward()
{
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    Pty pty;
    // As /dev/serial/by-id names a USB adapter's device.
    const QString link = sandbox.path(QStringLiteral("usb-Quellith_VQB021-if00-port0"));
    QVERIFY(QFile::link(pty.slavePath(), link));
    const auto name = [&](const QString &which) { return which == QLatin1String("link") ? link : pty.slavePath(); };

    QProcess first, second;
    const auto cleanup = qScopeGuard([&] {
        stop(first);
        stop(second);
    });
    const QString windowLock = sandbox.runtime() + QLatin1Char('/') + deviceLockName(QStringLiteral("window"), pty.slavePath())
                               + QStringLiteral(".lock");
    start(first, sandbox.environment(), {QStringLiteral("--port"), name(firstName)});
    QVERIFY(waitForHolder(windowLock, first));
    start(second, sandbox.environment(), {QStringLiteral("--port"), name(secondName)});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(!second.readAllStandardError().contains("already running"), "the first window did not answer");
    QCOMPARE(first.state(), QProcess::Running);
}

// A window killed outright leaves its locks behind; they hold nothing.
void TestSingleInstance::deviceOfAKilledWindowIsFree()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    openPortsAtStart(sandbox.config());
    Pty pty;
    QProcess killed, next;
    const auto cleanup = qScopeGuard([&] { stop(next); });
    start(killed, sandbox.environment(), {QStringLiteral("--port"), pty.slavePath()});
    QVERIFY(waitUntilHolding(pty.slavePath(), killed));
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(sandbox.runtime() + QLatin1Char('/') + portLockFileName(pty.slavePath())));

    start(next, sandbox.environment(), {QStringLiteral("--port"), pty.slavePath()});
    QVERIFY(waitUntilHolding(pty.slavePath(), next));
}

void TestSingleInstance::runnerRefusedOnAWindowsDevice()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    openPortsAtStart(sandbox.config());
    Pty pty;
    QProcess window;
    const auto cleanup = qScopeGuard([&] { stop(window); });
    start(window, sandbox.environment(), {QStringLiteral("--port"), pty.slavePath()});
    QVERIFY(waitUntilHolding(pty.slavePath(), window));

    // Under a link's name too: as root the system would let it through.
    const QString link = sandbox.path(QStringLiteral("board"));
    QVERIFY(QFile::link(pty.slavePath(), link));
    for (const QString &device : {pty.slavePath(), link}) {
        QString said;
        QVERIFY2(refusedForWindow(sandbox, device, window.processId(), said), qPrintable(said));
    }
    QCOMPARE(pty.read(1, 300), QByteArray()); // nothing reached the board
}

// A port on another machine has no process to find in the system's tables:
// the window's lock names it.
void TestSingleInstance::runnerRefusedOnAWindowsRemotePort()
{
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    openPortsAtStart(sandbox.config());
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString device = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    QProcess window;
    const auto cleanup = qScopeGuard([&] { stop(window); });
    start(window, sandbox.environment(), {QStringLiteral("--port"), device});
    QVERIFY(server.waitForNewConnection(20000));
    QVERIFY(server.nextPendingConnection()); // the window's
    // The window holds the port's lock from just before it connects.

    QString said;
    QVERIFY2(refusedForWindow(sandbox, device, window.processId(), said), qPrintable(said));
    QVERIFY(!server.hasPendingConnections()); // never even connected
}

void TestSingleInstance::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("port without a device") << QStringList{"--port"} << "vantor: --port needs a value";
    QTest::newRow("an unknown board") << QStringList{"--port", "/dev/null", "--board", "999"}
                                      << "vantor: no board has the tag 999";
}

// Told on standard error with status 2, before any window or lock.
void TestSingleInstance::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    Sandbox sandbox;
    QVERIFY(sandbox.isValid());
    QProcess program;
    start(program, sandbox.environment(), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()).trimmed(), said);
    QVERIFY(QDir(sandbox.runtime()).isEmpty());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
