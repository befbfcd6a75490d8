// SPDX-License-Identifier: GPL-3.0-or-later
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The real simulator, driven through the slave device it prints, the way a
// terminal program drives it.

namespace {

constexpr int TimeoutMs = 10000;

// One run of vantor-sim; its console (standard error) goes to a file so
// that it can never block the simulator, however much it writes.
class Simulator
{
public:
    explicit Simulator(const QTemporaryDir &dir)
        : m_errorFile(dir.filePath(QStringLiteral("stderr.txt")))
    {
    }

    ~Simulator()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(TimeoutMs))
                m_process.kill();
        }
    }

    // Starts it and reads the slave device from the first line of output.
    bool start(const QStringList &arguments)
    {
        m_process.setStandardErrorFile(m_errorFile);
        m_process.start(QStringLiteral(VANTOR_SIM_EXE), arguments);
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning
               && timer.elapsed() < TimeoutMs)
            m_process.waitForReadyRead(100);
        if (!m_process.canReadLine())
            return false;
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_device.isEmpty();
    }

    const QString &device() const { return m_device; }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }

    QByteArray console() const
    {
        QFile f(m_errorFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Waits until the console shows text at least `times` times.
    bool consoleShows(const QByteArray &text, int times = 1) const
    {
        QElapsedTimer timer;
        timer.start();
        while (console().count(text) < times) {
            if (timer.elapsed() > TimeoutMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

private:
    QString m_errorFile;
    QProcess m_process;
    QString m_device;
};

// The slave device opened raw, as a terminal program opens a serial port.
// The simulator reads at the rate set here; tests of what the boards do set
// a fast one, so that large inputs take a moment.
class Terminal
{
public:
    explicit Terminal(const QString &device, speed_t speed = B4000000)
    {
        m_fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios tio {};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::cfsetspeed(&tio, speed);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~Terminal() { close(); }

    bool isOpen() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Writes everything, taking in what arrives meanwhile so that neither
    // side waits for the other.
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        QElapsedTimer timer;
        timer.start();
        while (done < bytes.size()) {
            if (timer.elapsed() > TimeoutMs || !pump(POLLOUT))
                return false;
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
        }
        return true;
    }

    // Reads until `done` holds for everything received so far.
    bool readUntil(const std::function<bool(const QByteArray &)> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done(m_received)) {
            if (timer.elapsed() > TimeoutMs || !pump(0))
                return false;
        }
        return true;
    }
    bool readAtLeast(qsizetype count)
    {
        return readUntil([count](const QByteArray &r) { return r.size() >= count; });
    }

    const QByteArray &received() const { return m_received; }

private:
    // Waits a little for input (and for `also`), taking in what has arrived.
    bool pump(short also)
    {
        pollfd p {m_fd, short(POLLIN | also), 0};
        if (::poll(&p, 1, 50) < 0 && errno != EINTR)
            return false;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            m_received.append(buffer, n);
        return true;
    }

    int m_fd = -1;
    QByteArray m_received;
};

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void displays_data();
    void displays();
    void logHoldsExactlyTheBytesReceived();
    void reopenedDeviceKeepsServing_data();
    void reopenedDeviceKeepsServing();
    void everyByteValueKeepsItServing_data();
    void everyByteValueKeepsItServing();
    void readsAtTheLineRate_data();
    void readsAtTheLineRate();
    void link_data();
    void link();
    void commandLineErrors_data();
    void commandLineErrors();
};

// Everything a board says goes out in order, so the expected answer to the
// last command, compared from the first byte received, also proves that
// the commands before it stayed silent.
void TestSimulator::answers_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("VQ140 accepts its own address silently, echoes address 03")
        << QStringLiteral("140") << QStringLiteral("00") << QByteArray("\r\rW00Valid\rW03Test\r") << QByteArray("W03Test\r");
    QTest::newRow("VQ140 at address 05 keeps W05 lines, echoes W00 lines")
        << QStringLiteral("370/140") << QStringLiteral("05") << QByteArray("W05ABCD\rW00ABCD\r") << QByteArray("W00ABCD\r");
    QTest::newRow("VQ140 echoes lines without a valid address header whole")
        << QStringLiteral("380/140") << QStringLiteral("00") << QByteArray("W00ok\rHello\rW0xTest\r") << QByteArray("Hello\rW0xTest\r");
    QTest::newRow("adaptive baud: nothing read before two CRs in a row")
        << QStringLiteral("140") << QStringLiteral("00") << QByteArray("W03Early\rX\rW03Mid\r\rW03Late\r") << QByteArray("W03Late\r");
    QTest::newRow("adaptive baud in front of the network chip (260/140)")
        << QStringLiteral("260/140") << QStringLiteral("00") << QByteArray("W03Early\r\rW03Late\r") << QByteArray("W03Late\r");
    QTest::newRow("VQ870: ? P ignored until the baud is adapted")
        << QStringLiteral("870") << QStringLiteral("00") << QByteArray("?  P\rX\r\r?  P\r") << QByteArray("P=00000000\r");
    QTest::newRow("VQ890 answers the position it stepped to")
        << QStringLiteral("890") << QStringLiteral("00") << QByteArray("\r\r+\r/B  0\rA  0\rP  70\r?  P\r") << QByteArray("P=00000070\r");
    QTest::newRow("VQ870 behind VQ140 answers R00 after O 81h")
        << QStringLiteral("870/140") << QStringLiteral("00") << QByteArray("W00A  0\rW00P  40\rW00O  81h\rW00?  P\r")
        << QByteArray("R00 P=00000040\r");
    QTest::newRow("VQ890 behind VQ140 is not heard before O 81h")
        << QStringLiteral("890/140") << QStringLiteral("00") << QByteArray("W00P  90\rW00?  P\rW00O  81h\rW00?  P\r")
        << QByteArray("R00 P=00000090\r");
    QTest::newRow("network answer carries the chip's own address")
        << QStringLiteral("870/140") << QStringLiteral("07") << QByteArray("W07O 81h\rW07? P\r") << QByteArray("R07 P=00000000\r");
    QTest::newRow("VQ610 stores a program and runs it on QD only")
        << QStringLiteral("610/140") << QStringLiteral("00") << QByteArray("W00N  200\rW00E\rW00+\rW00G\rW000\rW00QD\rW00O  81h\rW00?  P\r")
        << QByteArray("R00 P=00000200\r");
    QTest::newRow("VQ640 runs its program on X, negative position")
        << QStringLiteral("640/140") << QStringLiteral("00") << QByteArray("W00N  800\rW00E\rW00-\rW00G\rW000\rW00QX\rW00O  81h\rW00?  P\r")
        << QByteArray("R00 P=-0000800\r");
}

void TestSimulator::answers()
{
    QFETCH(QString, board);
    QFETCH(QString, address);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    Simulator sim(dir);
    QVERIFY(sim.start({QStringLiteral("--board"), board, QStringLiteral("--address"), address}));
    Terminal terminal(sim.device());
    QVERIFY(terminal.isOpen());
    QVERIFY(terminal.write(sent));
    QVERIFY2(terminal.readAtLeast(expected.size()), terminal.received().constData());
    QCOMPARE(terminal.received(), expected);
}

// The display chips answer nothing: what they show appears on the
// simulator's console.
void TestSimulator::displays_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("VQ370 writes text on the LCD")
        << QStringLiteral("370") << QByteArray("ABCD\r") << QByteArray("|ABCD" + QByteArray(36, ' ') + "|");
    QTest::newRow("VQ380 behind VQ140: viewport inside the box")
        << QStringLiteral("380/140") << QByteArray("W00ABCD\rW00\x03" "B  70,40,110,20\rW00V  6\rW00\x04" "Hello\r")
        << QByteArray("|Hello |");
    QTest::newRow("VQ260 scrolls through its scroll buffer")
        << QStringLiteral("260") << QByteArray("\x03N  1,4\rM  8\r\x04" "ABCDEF\x13\x13") << QByteArray("|CDEF|");
}

void TestSimulator::displays()
{
    QFETCH(QString, board);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, shown);

    QTemporaryDir dir;
    Simulator sim(dir);
    QVERIFY(sim.start({QStringLiteral("--board"), board}));
    Terminal terminal(sim.device());
    QVERIFY(terminal.write(sent));
    QVERIFY2(sim.consoleShows(shown), sim.console().constData());
    QVERIFY(terminal.received().isEmpty());
}

void TestSimulator::logHoldsExactlyTheBytesReceived()
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("wire.log"));
    {
        QFile earlier(logPath);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run\n");
    }
    Simulator sim(dir);
    QVERIFY(sim.start({QStringLiteral("--log"), logPath}));
    Terminal terminal(sim.device());
    const QByteArray sent = allByteValues() + QByteArray("W00ABCD\r\n") + allByteValues();
    QVERIFY(terminal.write(sent.first(100)));
    QVERIFY(terminal.write(sent.sliced(100)));

    const QByteArray expected = "earlier run\n" + sent;
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(logPath).size() < expected.size() && timer.elapsed() < TimeoutMs)
        QTest::qWait(20);
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), expected);
    QVERIFY(terminal.received().isEmpty()); // "Custom" never answers
}

// A terminal closes the port on every settings change and opens it again
// on the next write; the board must still be there, and an answer that
// nobody read before the close must not greet the next open.
void TestSimulator::reopenedDeviceKeepsServing_data()
{
    QTest::addColumn<bool>("readBeforeClosing");
    QTest::newRow("answer read, then closed") << true;
    QTest::newRow("closed before the answer was read") << false;
}

void TestSimulator::reopenedDeviceKeepsServing()
{
    QFETCH(bool, readBeforeClosing);

    QTemporaryDir dir;
    Simulator sim(dir);
    QVERIFY(sim.start({QStringLiteral("--board"), QStringLiteral("370/140")}));
    for (int round = 1; round <= 3; ++round) {
        const QByteArray line = "W0" + QByteArray::number(round) + "Round\r";
        {
            Terminal terminal(sim.device());
            QVERIFY(terminal.isOpen());
            QVERIFY(terminal.write(line));
            if (readBeforeClosing) {
                QVERIFY(terminal.readAtLeast(line.size()));
                QCOMPARE(terminal.received(), line);
            }
        }
        // The close is seen by the simulator asynchronously; its console says when.
        QVERIFY2(sim.consoleShows("the terminal closed", round), sim.console().constData());
        QVERIFY(sim.running());
    }
    Terminal terminal(sim.device());
    QVERIFY(terminal.write("W09Last\r"));
    QVERIFY(terminal.readAtLeast(8));
    QCOMPARE(terminal.received(), QByteArray("W09Last\r"));
}

// Every board takes every byte value and a long burst of noise, and keeps
// reading; boards with the network chip must still echo afterwards.
void TestSimulator::everyByteValueKeepsItServing_data()
{
    QTest::addColumn<QString>("board");
    const char *boards[] = {"Custom", "370", "370/140", "380", "380/140", "260", "260/140", "140",
                            "610/140", "630/140", "640/140", "870", "870/140", "890", "890/140"};
    for (const char *board : boards)
        QTest::newRow(board) << QString::fromLatin1(board);
}

void TestSimulator::everyByteValueKeepsItServing()
{
    QFETCH(QString, board);

    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("wire.log"));
    Simulator sim(dir);
    QVERIFY(sim.start({QStringLiteral("--board"), board, QStringLiteral("--log"), logPath}));
    Terminal terminal(sim.device());

    // Every value alone and in pairs, the adaptive-baud CRs, then a burst of
    // messages for the board's own address whose data is either any bytes
    // or the chips' command characters, so that every interpreter gets
    // fed its own kind of nonsense.
    QByteArray noise = allByteValues() + "\r\r" + allByteValues();
    for (int i = 0; i < 256; ++i)
        noise += QByteArray(2, char(i));
    const QByteArray commandCharacters("+-/?0123456789ABCDEFGHMNOPQRSVXh, \r\x03\x04\x0b\x12\x13");
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (noise.size() < 64 * 1024) {
        noise += "W00";
        const bool commands = next() % 2;
        for (int n = int(next() % 40); n > 0; --n)
            noise += commands ? commandCharacters.at(next() % commandCharacters.size()) : char(next());
    }
    QVERIFY(terminal.write(noise));

    const bool echoes = board.endsWith(QLatin1String("140"));
    const QByteArray probe = echoes ? QByteArray("\r\r\rW98Probe\r") : QByteArray("\r");
    QVERIFY(terminal.write(probe));

    // The probe reaching the log proves the noise before it was taken in
    // whole and survived.
    const qint64 total = noise.size() + probe.size();
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(logPath).size() < total && timer.elapsed() < TimeoutMs)
        QTest::qWait(20);
    QCOMPARE(QFileInfo(logPath).size(), total);
    if (echoes)
        QVERIFY(terminal.readUntil([](const QByteArray &r) { return r.endsWith("W98Probe\r"); }));
    QVERIFY(sim.running());
}

// A board takes bytes no faster than its line carries them, 10 bits a byte:
// at the rate the terminal set, or the one given with --baud. The time until
// the log holds everything can only come out late on a busy machine, never
// early, so a lower bound tells that the reads are paced.
void TestSimulator::readsAtTheLineRate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("terminalSpeed"); // a speed_t constant
    QTest::addColumn<int>("bytesPerSecond"); // 0: as fast as they come
    QTest::newRow("the terminal's 2400 baud") << QStringList() << int(B2400) << 240;
    QTest::newRow("--baud 9600 whatever the terminal set") << QStringList{"--baud", "9600"} << int(B2400) << 960;
    QTest::newRow("--fast") << QStringList{"--fast"} << int(B2400) << 0;
}

void TestSimulator::readsAtTheLineRate()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, terminalSpeed);
    QFETCH(int, bytesPerSecond);

    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("wire.log"));
    Simulator sim(dir);
    QVERIFY(sim.start(arguments + QStringList{QStringLiteral("--log"), logPath}));
    Terminal terminal(sim.device(), speed_t(terminalSpeed));
    // One second of the line, or a burst the pseudo-terminal takes at once.
    const qsizetype size = bytesPerSecond > 0 ? bytesPerSecond : 16 * 1024;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(terminal.write(QByteArray(size, 'x')));
    while (QFileInfo(logPath).size() < size && clock.elapsed() < TimeoutMs)
        QTest::qWait(5);
    const qint64 took = clock.elapsed();
    QCOMPARE(QFileInfo(logPath).size(), size);
    if (bytesPerSecond > 0) {
        // The board may start with a full receive FIFO: 16 bytes, or 40 ms
        // of the line at higher rates.
        const double backlog = std::max(16.0, 2 * bytesPerSecond / 50.0);
        const qint64 least = qint64(1000 * (size - backlog) / bytesPerSecond);
        QVERIFY2(took >= least, qPrintable(QStringLiteral("%1 ms, at least %2 ms").arg(took).arg(least)));
    }
}

void TestSimulator::link_data()
{
    QTest::addColumn<QString>("existing"); // what is at the link's path beforehand
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing there") << QString() << true;
    QTest::newRow("old symbolic link replaced") << QStringLiteral("symlink") << true;
    QTest::newRow("regular file refused and kept") << QStringLiteral("file") << false;
}

void TestSimulator::link()
{
    QFETCH(QString, existing);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("quellith"));
    if (existing == QLatin1String("symlink")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), linkPath));
    } else if (existing == QLatin1String("file")) {
        QFile file(linkPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }

    Simulator sim(dir);
    const bool started = sim.start({QStringLiteral("--link"), linkPath});
    QCOMPARE(started, accepted);
    if (!accepted) {
        QVERIFY(sim.process().state() == QProcess::NotRunning || sim.process().waitForFinished(TimeoutMs));
        QCOMPARE(sim.process().exitCode(), 1);
        QFile file(linkPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        return;
    }

    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), sim.device());
    {
        Terminal terminal(linkPath);
        QVERIFY(terminal.isOpen());
    }
    sim.process().terminate(); // SIGTERM: a clean end that takes the link away
    QVERIFY(sim.process().waitForFinished(TimeoutMs));
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    QVERIFY(!QFileInfo(linkPath).isSymLink());
}

void TestSimulator::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown board tag") << QStringList{"--board", "999"} << QByteArray("unknown board tag '999'");
    QTest::newRow("tag with wrong case") << QStringList{"--board", "custom"} << QByteArray("unknown board tag");
    QTest::newRow("address of one digit") << QStringList{"--address", "7"} << QByteArray("two digits");
    QTest::newRow("unknown option") << QStringList{"--speed", "9600"} << QByteArray("speed");
    QTest::newRow("rate not a number") << QStringList{"--baud", "fast"} << QByteArray("baud rate");
    QTest::newRow("a fixed rate and no pacing") << QStringList{"--baud", "9600", "--fast"} << QByteArray("together");
}

void TestSimulator::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    QProcess process;
    process.start(QStringLiteral(VANTOR_SIM_EXE), arguments);
    QVERIFY(process.waitForFinished(TimeoutMs));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains(message));
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
