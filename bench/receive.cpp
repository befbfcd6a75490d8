// Receive ingest: floods the console's receive path through a real
// pseudo-terminal and reports throughput, CPU per MiB, the longest stall of
// the event loop and peak memory, beside `cat` reading the same kind of
// terminal in the same run.
//
//   bench_receive [MiB] [runs]

#include "app/commain.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "console/console.h"
#include "console/consolebox.h"
#include "settings/comsettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Builds two kinds of flood data and feeds each one into the program's console through a
// pseudo-terminal. A writer thread pushes the bytes while the main thread runs the event loop
// until the receive box ends with this marker. A 10 ms timer measures how late the loop runs on
// each tick, which gives the worst stall. After each console run, `cat` reads a raw terminal as a
// baseline, and main prints medians for each kind of data. The marker goes after the flood so that
// its arrival shows every earlier byte has come.
const QByteArray EndMarker("#END-OF-FLOOD#");

QByteArray textFlood(qsizetype size)
{
    // The line is repeated and the last copy is cut, so the result is exactly size bytes, ending
    // mid-line when size is not a multiple of the line's length.
    static const char line[] = "P=00000030 R00 VQ370 ready, display line: The quick brown fox 0123456789\r\n";
    QByteArray data;
    data.reserve(size);
    while (data.size() < size)
        data.append(line, sizeof line - 1);
    data.truncate(size);
    return data;
}

QByteArray controlFlood(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run.
    QRandomGenerator rng(42);
    for (qsizetype i = 0; i < size; ++i) {
        // Half control codes (0-31, 128-159), half text.
        const quint32 r = rng.generate();
        // The low two bits pick the kind. 0 gives 0-31, 1 gives 128-159, and 2 or 3 give a letter,
        // so half the bytes are text. For example, v=27 with kind 2 gives 'a'+1, which is 'b'.
        const int kind = r & 3;
        const int v = int((r >> 8) & 31);
        data[i] = char(kind == 0 ? v : kind == 1 ? 128 + v : 'a' + v % 26);
    }
    data.replace('\0', '\x01'); // NULs are dropped by default; keep the count exact
    return data;
}

double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    // Only the calling thread's user and system time is counted.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports this in kilobytes. It is the peak over the whole process life, so it never
    // falls between runs.
    return u.ru_maxrss;
}

long currentRssKb()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // The second field of statm is resident pages, scaled here by the page size in KiB. It stays 0
    // when the file cannot be read.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // Each call writes at most 64 KiB. A call that writes nothing waits up to 100 ms for the
        // descriptor to become writable and then tries again.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(std::min<qsizetype>(data.size() - done, 65536)));
        if (n > 0) {
            done += n;
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

struct Result
{
    double mbPerS = 0;
    double cpuPerMiB = 0;
    double worstStallMs = 0;
    long peakRssMb = 0;
};

// The program's console reading a flood on its COM1.
Result floodConsole(ComMain &main, const QByteArray &data)
{
    Pty pty;
    // Points COM1 at this run's terminal before the port is reopened.
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    Console *console = main.console();
    console->CloseCom();
    // Clearing the box means the endsWith check only sees this run's text.
    console->ReadBox->clear();
    console->WriteComPort(QString()); // opens the port

    QElapsedTimer stallClock;
    double worstStall = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks are due every 10 ms, so any time beyond that is the stall. A 35 ms gap counts as
        // 25 ms.
        worstStall = std::max(worstStall, stallClock.nsecsElapsed() / 1e6 - 10.0);
        stallClock.restart();
    });

    QByteArray payload = data + EndMarker;
    std::atomic<bool> done{false};
    const double cpu0 = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    stallClock.start();
    ticker.start();
    // The chip's side is written from a thread, as fast as the terminal takes it.
    std::thread writer([&] {
        writeAll(pty.masterFd(), payload);
        done = true;
    });
    while (!console->ReadBox->text().endsWith(QLatin1String(EndMarker))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        // Gives up after 300000 ms, which is five minutes.
        if (main.globals().ReceiverClosed || clock.elapsed() > 300000) {
            std::fprintf(stderr, "flood not received in full (receiver closed: %d)\n", main.globals().ReceiverClosed);
            std::exit(1);
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    // CPU is read on the main thread before the join, so the writer's work is left out.
    const double cpu = threadCpuSeconds() - cpu0;
    writer.join();
    console->CloseCom();

    const double mib = double(data.size()) / (1024.0 * 1024.0);
    // Throughput uses decimal MB and CPU uses MiB. For example, 8 MiB in 2 s gives about 4.19
    // MB/s.
    return {double(data.size()) / 1e6 / seconds, cpu / mib, worstStall, peakRssKb() / 1024};
}

// `cat` reading the same kind of terminal: the floor any terminal is measured against.
Result floodCat(const QByteArray &data)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return {};
    termios t{};
    tcgetattr(slave, &t);
    // Raw mode passes the bytes through without line editing or translation.
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    QProcess cat;
    cat.setStandardInputFile(QString::fromLocal8Bit(name));
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {});
    cat.waitForStarted();
    ::close(slave);

    QElapsedTimer clock;
    clock.start();
    writeAll(master, data);
    // Everything written has been read once the terminal's queue is empty.
    int queued = 1;
    while (queued > 0) {
        // The loop ends when the master's queue is empty or the ioctl fails.
        if (ioctl(master, TIOCOUTQ, &queued) != 0)
            break;
        if (queued > 0)
            usleep(100);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    cat.kill();
    cat.waitForFinished();
    ::close(master);
    return {double(data.size()) / 1e6 / seconds, 0, 0, 0};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count, this takes the upper middle value: 4 values give index 2. An empty list
    // gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which is raised to 1.
    const int mib = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QCoreApplication::applicationDirPath());
    // The largest receive buffer the settings offer.
    main.comSettings().setBuffIn(QStringLiteral("8192"));
    const long idleRssMb = currentRssKb() / 1024;

    std::printf("Receive ingest, %d MiB per run, median of %d runs (idle RSS %ld MB)\n", mib, runs, idleRssMb);
    std::printf("%-14s %10s %12s %14s %12s %12s\n", "data", "MB/s", "CPU s/MiB", "worst stall ms", "peak RSS MB",
                "cat MB/s");
    for (const char *kind : {"text", "control-heavy"}) {
        const qsizetype size = qsizetype(mib) * 1024 * 1024;
        // The first letter tells the two kinds apart.
        const QByteArray data = kind[0] == 't' ? textFlood(size) : controlFlood(size);
        std::vector<double> mb, cpu, stall, catMb;
        long peak = 0;
        for (int r = 0; r < runs; ++r) {
            const Result v = floodConsole(main, data);
            mb.push_back(v.mbPerS);
            cpu.push_back(v.cpuPerMiB);
            stall.push_back(v.worstStallMs);
            // Peak is the maximum across runs, and because the peak counts the whole process, it
            // includes earlier runs.
            peak = std::max(peak, v.peakRssMb);
            catMb.push_back(floodCat(data).mbPerS);
        }
        std::printf("%-14s %10.1f %12.3f %14.1f %12ld %12.1f\n", kind, median(mb), median(cpu), median(stall), peak,
                    median(catMb));
    }
    return 0;
}
