// SPDX-License-Identifier: GPL-3.0-or-later
// Measures Vantor against the bar, in-process on the offscreen platform:
//   ingest    a flood of received bytes through the console's receive path,
//             through a real pseudo-terminal, beside `cat` on the same kind of
//             terminal: MB/s, CPU seconds per MiB, the worst stall of the
//             event loop (a 10 ms timer's largest gap), peak memory; with
//             the receive window at its end, and with a reader scrolled up
//             in it (which must cost no more);
//   download  a 10,000-line script with no delays to a pseudo-terminal;
//   typing    key press in the input line to the byte on the wire.
// Prints one table; every figure is the median of the runs.
//
//   bench_vantor [MiB per flood] [runs] [ingest|download|typing|all]

#include "ui/main/commain.h"
#include "session/ticktimer.h"
#include "common/controls.h"
#include "common/dialoganswerer.h"
#include "common/menus.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray EndMarker("#END-OF-FLOOD#");

// The flood, made piece by piece as it is written, so that the benchmark's
// own buffers do not count in the memory measured.
class Flood
{
public:
    Flood(bool controlHeavy, qsizetype size)
        : m_control(controlHeavy)
        , m_size(size)
    {
    }
    qsizetype size() const { return m_size; }
    // The next piece, empty at the end.
    QByteArray next(qsizetype max = 65536)
    {
        const qsizetype n = std::min(max, m_size - m_done);
        QByteArray piece(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            piece[i] = byteAt(m_done + i);
        m_done += n;
        return piece;
    }

private:
    char byteAt(qsizetype i)
    {
        static const char line[] = "P=00000030 R00 VQ370 ready, display line: The quick brown fox 0123456789\r\n";
        if (!m_control)
            return line[i % (sizeof line - 1)];
        static const QByteArray pattern = controlPattern();
        return pattern.at(i % pattern.size());
    }

    // Half control codes (0-31 and 128-159), half text, in a random order;
    // no NULs, which the port drops by default and which would make the
    // count uncertain.
    static QByteArray controlPattern()
    {
        QByteArray data(65536 + 17, Qt::Uninitialized);
        QRandomGenerator rng(42);
        for (char &c : data) {
            const quint32 r = rng.generate();
            const int v = int((r >> 8) & 31);
            switch (r & 3) {
            case 0: c = char(v ? v : 1); break;
            case 1: c = char(128 + v); break;
            default: c = char('a' + v % 26); break;
            }
        }
        return data;
    }

    bool m_control;
    qsizetype m_size;
    qsizetype m_done = 0;
};

double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(std::min<qsizetype>(data.size() - done, 65536)));
        if (n > 0) {
            done += n;
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Ingest
{
    double mbPerS = 0;
    double cpuPerMiB = 0;
    double worstStallMs = 0;
};

// A reader scrolled up in the receive window: some lines received, then the
// wheel turned up over them, so that the flood comes in below the view.
void scrollReaderUp(Console *console, const Pty &pty)
{
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "earlier line " + QByteArray::number(i) + "\r\n";
    writeAll(pty.masterFd(), lines + "#READ#");
    QElapsedTimer clock;
    clock.start();
    while (!console->receiveText().endsWith(QLatin1String("#READ#")) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto *box = control<ConsoleBox>(console, "receiveWindow");
    box->syncDisplay();
    QWidget *viewport = box->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * 5), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    if (box->followsEnd()) {
        std::fprintf(stderr, "the receive window did not scroll up\n");
        std::exit(1);
    }
}

Ingest floodConsole(ComMain &main, bool controlHeavy, qsizetype size, bool scrolledUp)
{
    Pty pty;
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    Console *console = main.console();
    console->CloseCom();
    console->clearReceive();
    console->WriteComPort(QString()); // opens the port
    if (scrolledUp)
        scrollReaderUp(console, pty);

    QElapsedTimer stallClock;
    double worstStall = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstStall = std::max(worstStall, stallClock.nsecsElapsed() / 1e6 - 10.0);
        stallClock.restart();
    });

    const double cpu0 = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    stallClock.start();
    ticker.start();
    std::thread writer([&] {
        Flood flood(controlHeavy, size);
        for (QByteArray piece = flood.next(); !piece.isEmpty(); piece = flood.next())
            writeAll(pty.masterFd(), piece);
        writeAll(pty.masterFd(), EndMarker);
    });
    while (!console->receiveText().endsWith(QLatin1String(EndMarker))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (main.globals().ReceiverClosed || clock.elapsed() > 300000) {
            std::fprintf(stderr, "the flood was not received in full (receiver closed: %d)\n",
                         int(main.globals().ReceiverClosed));
            std::exit(1);
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    const double cpu = threadCpuSeconds() - cpu0;
    writer.join();
    if (scrolledUp && control<ConsoleBox>(console, "receiveWindow")->followsEnd()) {
        std::fprintf(stderr, "the reader's place was lost during the flood\n");
        std::exit(1);
    }
    console->CloseCom();
    const double mib = double(size) / (1024.0 * 1024.0);
    return {double(size) / 1e6 / seconds, cpu / mib, worstStall};
}

// `cat` reading the same kind of terminal: the floor a terminal is measured against.
double floodCat(bool controlHeavy, qsizetype size)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return 0;
    termios t{};
    tcgetattr(slave, &t);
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
    Flood flood(controlHeavy, size);
    for (QByteArray piece = flood.next(); !piece.isEmpty(); piece = flood.next())
        writeAll(master, piece);
    int queued = 1;
    while (queued > 0 && ioctl(master, TIOCOUTQ, &queued) == 0 && queued > 0)
        usleep(100);
    const double seconds = clock.nsecsElapsed() / 1e9;
    cat.kill();
    cat.waitForFinished();
    ::close(master);
    return double(size) / 1e6 / seconds;
}

// Reads the chip's side of a terminal in a thread, noting when bytes arrive.
class WireReader
{
public:
    explicit WireReader(int fd)
        : m_fd(fd)
        , m_thread([this] { loop(); })
    {
    }
    ~WireReader()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 bytes() const { return m_bytes; }
    Clock::time_point lastArrival() const { return Clock::time_point(Clock::duration(m_last.load())); }

private:
    void loop()
    {
        char buf[65536];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                m_last = Clock::now().time_since_epoch().count();
                m_bytes += n;
            }
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bytes{0};
    std::atomic<Clock::rep> m_last{0};
    std::thread m_thread;
};

struct Download
{
    double linesPerS = 0;
    double cpuSeconds = 0;
};

Download downloadScript(ComMain &main, int lines)
{
    Pty pty;
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    main.console()->CloseCom();
    ComSettingsValues settings = main.comSettings().values();
    settings.xmtDelay = QStringLiteral("OFF");
    main.comSettings().setValues(settings);
    QString script;
    for (int i = 0; i < lines; ++i)
        script += QStringLiteral("W00ABCDEFGHIJKLMNOP %1\r\n").arg(i);
    main.folder()->setScriptText(script);
    main.globals().ScriptChanged = false;
    const qint64 expected = qint64(script.size()) - lines; // CR LF becomes the auto CR
    WireReader reader(pty.masterFd());
    const double cpu0 = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    chooseMenuItem(main.menus().MenuFileSend[0]);
    while (reader.bytes() < expected && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = threadCpuSeconds() - cpu0;
    main.console()->CloseCom();
    main.console()->clearTransmit();
    return {lines / seconds, cpu};
}

// Milliseconds from pressing Enter in the input line to the line's first
// byte on the wire, for each of count lines.
std::vector<double> typingLatency(ComMain &main, int count)
{
    Pty pty;
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    Console *console = main.console();
    console->CloseCom();
    console->WriteComPort(QString());
    WireReader reader(pty.masterFd());
    QLineEdit *input = control<QLineEdit>(console, "inputLine");
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QTest::keyClicks(input, QStringLiteral("x"));
        const qint64 before = reader.bytes();
        const auto pressed = Clock::now();
        QTest::keyClick(input, Qt::Key_Return);
        QElapsedTimer wait;
        wait.start();
        while (reader.bytes() <= before && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(std::chrono::duration<double, std::milli>(reader.lastArrival() - pressed).count());
        // Let the rest of the line arrive before the next key.
        while (reader.bytes() < before + 2 && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    console->CloseCom();
    return ms;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mib = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("all");
    auto wanted = [&only](const char *name) { return only == QLatin1String("all") || only == QLatin1String(name); };

    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QCoreApplication::applicationDirPath());
    new DialogAnswerer(main.dialog());
    // The largest receive buffer the settings offer.
    ComSettingsValues settings = main.comSettings().values();
    settings.buffIn = QStringLiteral("8192");
    main.comSettings().setValues(settings);

    std::printf("Vantor benchmarks: median of %d runs, %d MiB per flood\n\n", runs, mib);
    std::printf("%-34s %12s   %s\n", "measure", "value", "target");
    long peak = 0;
    for (const char *kind : {"text", "control-heavy"}) {
        if (!wanted("ingest"))
            break;
        const qsizetype size = qsizetype(mib) * 1024 * 1024;
        const bool controlHeavy = kind[0] != 't';
        std::vector<double> mb, cpu, stall, cat, upMb, upCpu, upStall;
        for (int r = 0; r < runs; ++r) {
            const Ingest v = floodConsole(main, controlHeavy, size, false);
            mb.push_back(v.mbPerS);
            cpu.push_back(v.cpuPerMiB);
            stall.push_back(v.worstStallMs);
            const Ingest up = floodConsole(main, controlHeavy, size, true);
            upMb.push_back(up.mbPerS);
            upCpu.push_back(up.cpuPerMiB);
            upStall.push_back(up.worstStallMs);
            cat.push_back(floodCat(controlHeavy, size));
            peak = std::max(peak, peakRssMb());
        }
        const double target = kind[0] == 't' ? 25 : 15;
        std::printf("ingest %-13s MB/s          %12.1f   >= %.0f (%s); cat %.1f\n", kind, median(mb), target,
                    verdict(median(mb) >= target), median(cat));
        std::printf("ingest %-13s CPU s/MiB     %12.3f   <= 0.05 (%s)\n", kind, median(cpu),
                    verdict(median(cpu) <= 0.05));
        std::printf("ingest %-13s worst stall ms%12.1f   < 50 (%s)\n", kind, median(stall),
                    verdict(median(stall) < 50));
        // A reader scrolled up costs the flood nothing (a tenth is the noise
        // between runs).
        std::printf("  reader scrolled up: MB/s      %12.1f   >= 90 %% of at the end (%s)\n", median(upMb),
                    verdict(median(upMb) >= 0.9 * median(mb)));
        std::printf("  reader scrolled up: CPU s/MiB %12.3f   <= 110 %% of at the end (%s)\n", median(upCpu),
                    verdict(median(upCpu) <= 1.1 * median(cpu)));
        std::printf("  reader scrolled up: stall ms  %12.1f   < 50 (%s)\n", median(upStall),
                    verdict(median(upStall) < 50));
    }
    if (wanted("ingest"))
        std::printf("%-34s %12ld   < 60 (%s)\n", "peak RSS during the floods, MB", peak, verdict(peak < 60));

    std::vector<double> lines, cpu;
    for (int r = 0; r < runs && wanted("download"); ++r) {
        const Download d = downloadScript(main, 10000);
        lines.push_back(d.linesPerS);
        cpu.push_back(d.cpuSeconds);
    }
    if (wanted("download")) {
        std::printf("%-34s %12.0f   >= 5000 (%s)\n", "download, lines/s (10,000 lines)", median(lines),
                    verdict(median(lines) >= 5000));
        std::printf("%-34s %12.2f\n", "download, CPU s", median(cpu));
    }
    if (!wanted("typing"))
        return 0;
    std::vector<double> latency = typingLatency(main, 200);
    const double worst = *std::max_element(latency.begin(), latency.end());
    std::printf("%-34s %12.2f   < 5 (%s)\n", "typing latency median, ms", median(latency), verdict(median(latency) < 5));
    std::printf("%-34s %12.2f\n", "typing latency worst, ms", worst);
    return 0;
}
