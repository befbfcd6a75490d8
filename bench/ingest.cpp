// SPDX-License-Identifier: GPL-3.0-or-later
// Received floods as users run the program: the real binary on an X display
// (xcb), COM1 on a pseudo-terminal that this benchmark floods, beside `cat`
// reading the same kind of pseudo-terminal in the same run. Counts the time
// until the program has taken every byte from the terminal, the CPU of the
// program and of the X server meanwhile, and the program's memory. Each
// round runs cat, then Vantor with its default settings, with an 8192-byte
// receive buffer, with a traffic log running, with the receive window's hex
// view and with the 1 MB history; then the default, hex and history runs
// again with a reader at the receive window, each twice: some lines shown
// and the pointer over the window (where the start layout puts it on the
// benchmark's 1280 x 1024 screen without a window manager), the view left
// at the end, and the same with the wheel turned up, the scrolled-up run
// measured against the one at the end; figures are medians over the rounds. Run
// under xvfb-run; needs xdotool to answer the question about the start
// script (which opens the port). The last starts per round run a 10,000-line
// download as their start script, timed at the terminal with the window on
// screen: plain, and with every line waiting for its echo.
//
//   bench_ingest VANTOR [MiB per flood] [rounds]

#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int TimeoutMs = 180000;

// Lines a chip might print, and the same volume of any bytes at all, where
// control codes (rendered as <n>) make up a large share.
QByteArray textFlood(qint64 size)
{
    QByteArray out;
    out.reserve(size);
    for (int i = 0; out.size() < size; ++i)
        out += "W00 P=" + QByteArray::number(i).rightJustified(7, '0') + " S=0123 T=+24.5 OK ready\r\n";
    out.truncate(size);
    return out;
}

QByteArray controlFlood(qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator rng(1234);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char(rng.bounded(4) == 0 ? rng.bounded(32) : rng.bounded(256));
    return out;
}

// The benchmark's pseudo-terminal (see RawTerminal), with what this
// benchmark does on it.
struct Terminal : RawTerminal
{
    // Reads from the device side until expected has arrived; false on timeout.
    bool await(const QByteArray &expected, int timeoutMs) const
    {
        QByteArray tail; // the end of what came, long enough to hold expected across reads
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
                char buf[65536];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    tail.append(buf, n);
                    if (tail.contains(expected))
                        return true;
                    tail = tail.right(expected.size() - 1);
                }
            }
        }
        return false;
    }
};

struct Flood
{
    double seconds = -1;
    double cpu = 0;  // the reader's CPU seconds
    double xCpu = 0; // the X server's
};

// Writes the whole flood into the terminal and waits until the reader has
// taken every byte. The CPU readings are taken a little later, so that work
// the reader does on what it took last (a repaint) is counted.
Flood flood(const Terminal &terminal, const QByteArray &data, qint64 readerPid, qint64 xPid)
{
    Flood f;
    const double cpu0 = processCpu(readerPid);
    const double x0 = xPid > 0 ? processCpu(xPid) : 0;
    QElapsedTimer clock;
    clock.start();
    qint64 at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(terminal.master, data.constData() + at, size_t(qMin<qint64>(65536, data.size() - at)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "writing the flood failed: %s\n", std::strerror(errno));
            return f;
        }
        at += n;
    }
    // The terminal hands written bytes to its reading side a moment later,
    // so an empty input queue counts only once it has stayed empty for a
    // while; the time taken is when that quiet began.
    constexpr qint64 QuietNs = 50'000'000;
    qint64 emptySince = -1;
    for (;;) {
        const int left = terminal.unread();
        const qint64 now = clock.nsecsElapsed();
        if (left != 0)
            emptySince = -1;
        else if (emptySince < 0)
            emptySince = now;
        else if (now - emptySince >= QuietNs)
            break;
        if (clock.elapsed() > TimeoutMs) {
            std::fprintf(stderr, "after %.1f s, %d bytes unread\n", clock.elapsed() / 1000.0, left);
            return f;
        }
        QThread::usleep(200);
    }
    f.seconds = double(emptySince) / 1e9;
    QThread::msleep(100);
    f.cpu = processCpu(readerPid) - cpu0;
    f.xCpu = xPid > 0 ? processCpu(xPid) - x0 : 0;
    return f;
}

struct Figures
{
    std::map<std::string, std::vector<double>> values;
    void add(const std::string &key, double v) { values[key].push_back(v); }
    double get(const std::string &key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? -1 : median(it->second);
    }
};

bool floodCat(const QByteArray &text, const QByteArray &control, Figures &fig)
{
    Terminal terminal;
    if (terminal.path.isEmpty())
        return false;
    QProcess cat;
    cat.setStandardInputFile(terminal.path);
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {});
    if (!cat.waitForStarted())
        return false;
    QThread::msleep(200);
    for (const auto &[kind, data] : {std::pair{"text", &text}, std::pair{"control", &control}}) {
        const Flood f = flood(terminal, *data, cat.processId(), 0);
        if (f.seconds < 0) {
            std::fprintf(stderr, "cat: the %s flood was not taken in time (%d bytes unread; cat %s)\n", kind,
                         terminal.unread(), cat.state() == QProcess::Running ? "runs" : "has ended");
            return false;
        }
        fig.add(std::string("cat ") + kind + " MB/s", double(data->size()) / 1e6 / f.seconds);
        fig.add(std::string("cat ") + kind + " cpu", f.cpu / (double(data->size()) / 1048576.0));
    }
    cat.kill();
    cat.waitForFinished();
    return true;
}

constexpr int DownloadLines = 10000;

QByteArray downloadScript()
{
    QByteArray script;
    for (int i = 1; i <= DownloadLines; ++i)
        script += "W00 line " + QByteArray::number(i).rightJustified(5, '0') + " set 0123456789abcdef\r\n";
    return script;
}

// The start script as the download: timed from its first line's arrival to
// the line after its last.
bool downloadWithVantor(const QString &program, Figures &fig)
{
    Terminal terminal;
    QTemporaryDir dir;
    const QString script = writeFile(dir, QStringLiteral("download.scp"), downloadScript() + "x\r\n");
    if (terminal.path.isEmpty() || script.isEmpty())
        return false;
    QProcess vantor;
    startVantorWithScript(vantor, program, dir, terminal.path, script);
    if (!terminal.await("W00 line 00001", 20000)) {
        std::fprintf(stderr, "the download did not start\n");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    if (!terminal.await("x\r", TimeoutMs)) {
        std::fprintf(stderr, "the download did not end\n");
        return false;
    }
    fig.add("vantor download lines/s", DownloadLines / (double(clock.nsecsElapsed()) / 1e9));
    vantor.kill();
    vantor.waitForFinished();
    return true;
}

// One way of running the program for the floods: its start script's setup
// lines and its configuration file's lines.
// Where a reader of the receive window is when the floods come: nowhere
// (the window untouched), at the end, or scrolled up to an earlier line.
enum class Reader { None, AtEnd, ScrolledUp };

struct Variant
{
    std::string name;
    QByteArray setup;
    QByteArray settings;
    Reader reader = Reader::None;
};

const Variant Defaults{"vantor", {}, {}};
const Variant Buffer8192{"vantor 8192", "--<SETUP><RBUF>8192\r\n", {}};
// The additions beside the default settings: a traffic log running, the
// receive window's hex view, and the 1 MB history.
const Variant WithLog{"vantor, log on", "--<SETUP><LOG>bench\r\n", {}};
const Variant WithHex{"vantor, hex view", {}, "[Console]\nshowHex=true\n"};
const Variant WithHistory{"vantor, 1 MB history", {}, "[Console]\nlongHistory=true\n"};
// A reader at the end, and one scrolled up to read an earlier line; each
// scrolled-up run follows its run at the end.
const Variant ReadAtEnd{"vantor, read at end", {}, {}, Reader::AtEnd};
const Variant ScrolledUp{"vantor, scrolled up", {}, {}, Reader::ScrolledUp};
const Variant HexAtEnd{"hex, read at end", {}, "[Console]\nshowHex=true\n", Reader::AtEnd};
const Variant HexScrolledUp{"hex, scrolled up", {}, "[Console]\nshowHex=true\n", Reader::ScrolledUp};
const Variant HistoryAtEnd{"1 MB hist, at end", {}, "[Console]\nlongHistory=true\n", Reader::AtEnd};
const Variant HistoryScrolledUp{"1 MB hist, scrolled up", {}, "[Console]\nlongHistory=true\n", Reader::ScrolledUp};
const Variant *const Variants[] = {&Defaults,  &Buffer8192,    &WithLog,      &WithHex,
                                   &WithHistory, &ReadAtEnd,   &ScrolledUp,   &HexAtEnd,
                                   &HexScrolledUp, &HistoryAtEnd, &HistoryScrolledUp};

// Some lines to read, and the pointer over the receive window (in the main
// window's coordinates: the start layout without a window manager puts the
// window at the screen's corner); for a reader scrolled up, the wheel
// turned up there.
bool placeReader(const Terminal &terminal, qint64 pid, Reader reader)
{
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += "W00 earlier line " + QByteArray::number(i) + " OK\r\n";
    if (flood(terminal, lines, pid, 0).seconds < 0)
        return false;
    QThread::msleep(300); // the window shows what came at most 40 ms later
    QStringList steps{QStringLiteral("search"),   QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^Vantor - "), QStringLiteral("mousemove"),   QStringLiteral("--window"),
                      QStringLiteral("%1"),        QStringLiteral("533"),         QStringLiteral("167")};
    if (reader == Reader::ScrolledUp)
        steps << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("5") << QStringLiteral("4");
    return runTool(QStringLiteral("xdotool"), steps);
}

// A 10,000-line script in which every line waits for its echo, from a
// terminal that sends each line back as soon as it has it: timed from the
// first line's arrival to the line after the last.
bool waitingDownloadWithVantor(const QString &program, Figures &fig)
{
    Terminal terminal;
    QTemporaryDir dir;
    QByteArray script;
    for (int i = 1; i <= DownloadLines; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
        script += "W00 line " + number + " set 0123456789abcdef\r\n--<WAIT><line " + number + " set><5>\r\n";
    }
    const QString file = writeFile(dir, QStringLiteral("waits.scp"), script + "x\r\n");
    if (terminal.path.isEmpty() || file.isEmpty())
        return false;
    QProcess vantor;
    startVantorWithScript(vantor, program, dir, terminal.path, file);
    QElapsedTimer clock;
    bool started = false;
    QByteArray tail;
    // The echo: whatever comes is sent back at once.
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < TimeoutMs) {
        pollfd p{terminal.master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[65536];
        const ssize_t n = ::read(terminal.master, buf, sizeof buf);
        if (n <= 0)
            continue;
        if (!started) {
            started = true;
            clock.start();
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(terminal.master, buf + done, size_t(n - done));
            if (w <= 0)
                break;
            done += w;
        }
        tail = (tail + QByteArray(buf, n)).right(64);
        if (tail.contains("\rx\r")) {
            fig.add("vantor waiting download lines/s", DownloadLines / (double(clock.nsecsElapsed()) / 1e9));
            vantor.kill();
            vantor.waitForFinished();
            return true;
        }
    }
    std::fprintf(stderr, "the download with waits did not end\n");
    return false;
}

bool floodVantor(const QString &program, const Variant &variant, const QByteArray &text, const QByteArray &control,
                 Figures &fig)
{
    const std::string &name = variant.name;
    Terminal terminal;
    QTemporaryDir dir;
    const QString script = writeFile(dir, QStringLiteral("open.scp"), variant.setup + "x\r\n");
    if (terminal.path.isEmpty() || script.isEmpty())
        return false;
    QProcess vantor;
    startVantorWithScript(vantor, program, dir, terminal.path, script, variant.settings);
    if (!terminal.await("x\r", 20000)) {
        std::fprintf(stderr, "%s: the start script's line did not arrive\n", name.c_str());
        return false;
    }
    const qint64 pid = vantor.processId();
    const qint64 xPid = xServerPid();
    QThread::msleep(1000);
    fig.add(name + " idle RSS", processMemoryMiB(pid, "VmRSS"));
    const double idle0 = processCpu(pid);
    QThread::msleep(3000);
    fig.add(name + " idle CPU %", (processCpu(pid) - idle0) / 3.0 * 100.0);
    if (variant.reader != Reader::None && !placeReader(terminal, pid, variant.reader)) {
        std::fprintf(stderr, "%s: the reader could not be placed at the receive window\n", name.c_str());
        return false;
    }
    for (const auto &[kind, data] : {std::pair{"text", &text}, std::pair{"control", &control}}) {
        const Flood f = flood(terminal, *data, pid, xPid);
        if (f.seconds < 0) {
            std::fprintf(stderr, "%s: the %s flood was not taken in time (%d bytes unread; the program %s)\n",
                         name.c_str(), kind, terminal.unread(),
                         vantor.state() == QProcess::NotRunning ? "has ended" : "runs");
            return false;
        }
        const double mib = double(data->size()) / 1048576.0;
        fig.add(name + " " + kind + " MB/s", double(data->size()) / 1e6 / f.seconds);
        fig.add(name + " " + kind + " cpu", f.cpu / mib);
        fig.add(name + " " + kind + " xcpu", f.xCpu / mib);
    }
    fig.add(name + " peak RSS", processMemoryMiB(pid, "VmHWM"));
    const bool logs = variant.setup.contains("<LOG>");
    if (logs)
        QThread::msleep(1500); // the log is written at least once a second
    vantor.kill();
    vantor.waitForFinished();
    if (!logs)
        return true;
    // The log must have taken both floods (and the start line) in full: one
    // line of text per chunk, so at least as many bytes as came in.
    const qint64 logged = QFileInfo(QDir(dir.path()).filePath(QStringLiteral("docs/Vantor logs/bench.log"))).size();
    if (logged < text.size() + control.size()) {
        std::fprintf(stderr, "%s: the log holds %lld bytes, fewer than came in\n", name.c_str(),
                     static_cast<long long>(logged));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ingest VANTOR [MiB per flood] [rounds]\n");
        return 2;
    }
    if (!haveXdotool("bench_ingest"))
        return 1;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const qint64 mib = argc > 2 ? std::max(1, atoi(argv[2])) : 8;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    const QByteArray text = textFlood(mib * 1048576);
    const QByteArray control = controlFlood(mib * 1048576);
    if (xServerPid() == 0)
        std::fprintf(stderr, "no Xvfb found for DISPLAY: the X server's CPU is not counted\n");

    Figures fig;
    for (int r = 0; r < rounds; ++r) {
        if (!floodCat(text, control, fig))
            return 1;
        for (const Variant *variant : Variants) {
            if (!floodVantor(program, *variant, text, control, fig))
                return 1;
        }
        if (!downloadWithVantor(program, fig) || !waitingDownloadWithVantor(program, fig))
            return 1;
    }

    std::printf("Received floods, real program on X (xcb), %lld MiB each, median of %d rounds\n",
                static_cast<long long>(mib), rounds);
    for (const char *kind : {"text", "control"}) {
        const double cat = fig.get(std::string("cat ") + kind + " MB/s");
        std::printf("  %-7s cat                  %8.1f MB/s  %6.3f CPU s/MiB\n", kind, cat,
                    fig.get(std::string("cat ") + kind + " cpu"));
        const double plain = fig.get(std::string("vantor ") + kind + " MB/s");
        for (const Variant *const &variant : Variants) {
            const std::string &name = variant->name;
            const double rate = fig.get(name + " " + kind + " MB/s");
            const double cpu = fig.get(name + " " + kind + " cpu");
            const double xcpu = fig.get(name + " " + kind + " xcpu");
            std::string target;
            if (variant == &Defaults) {
                target = std::string(rate / cat >= 0.35 ? " (>= 35 %: met)" : " (>= 35 %: MISSED)")
                    + (cpu + xcpu <= 0.03 ? " (CPU <= 0.03: met)" : " (CPU <= 0.03: MISSED)");
            } else if (variant == &WithHistory) {
                target = std::string(" (>= half of the defaults' rate: ") + verdict(rate >= plain / 2) + ")";
            } else if (variant->reader == Reader::ScrolledUp) {
                // Against the run before it: the same settings, the reader
                // at the end; a tenth either way is what repeated runs
                // differ by.
                const Variant *atEnd = *(&variant - 1);
                const double endRate = fig.get(atEnd->name + " " + kind + " MB/s");
                target = std::string(" (>= 90 % of the reader at the end: ") + verdict(rate >= 0.9 * endRate) + ")";
            }
            std::printf("  %-7s %-22s %8.1f MB/s  %5.0f %% of cat  CPU s/MiB %.3f + X %.3f = %.3f%s\n", kind,
                        name.c_str(), rate, 100 * rate / cat, cpu, xcpu, cpu + xcpu, target.c_str());
        }
    }
    const double lines = fig.get("vantor download lines/s");
    std::printf("  10,000-line download, window shown  %8.0f lines/s (>= 20000: %s)\n", lines, verdict(lines >= 20000));
    std::printf("  the same, each line waiting for its echo (--<WAIT>)  %8.0f lines/s\n",
                fig.get("vantor waiting download lines/s"));
    for (const Variant *variant : Variants) {
        const std::string &name = variant->name;
        const double peak = fig.get(name + " peak RSS");
        const double idle = fig.get(name + " idle RSS");
        const double idleCpu = fig.get(name + " idle CPU %");
        // The idle target is for the program at rest after start
        // (bench_startup); here a question box has been up and the port is
        // open, which Qt's resources for the box keep a little above it.
        std::printf("  %-22s peak RSS %5.1f MiB (<= 40: %s)  RSS at rest, port open, after the start question "
                    "%5.1f MiB  idle CPU, port open %.2f %% (<= 0.2: %s)\n",
                    name.c_str(), peak, verdict(peak <= 40), idle, idleCpu, verdict(idleCpu <= 0.2));
    }
    return 0;
}
