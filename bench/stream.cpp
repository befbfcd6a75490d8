// SPDX-License-Identifier: GPL-3.0-or-later
// Lines at a board's line rate, as users watch them: the real program on an
// X display (xcb), COM1 on a pseudo-terminal that this benchmark feeds short
// text lines in 10 ms chunks, paced to 115,200 and 921,600 baud (10 bits a
// byte), beside picocom in xterm reading the same kind of terminal in the
// same run. Vantor runs with its default settings (the port opened at
// start), with a traffic log running, with the receive window's hex view and
// with the 1 MB history, each with folders of its own.
//
// For each: the CPU of the program (xterm and picocom together) and of the X
// server over the streaming seconds, as a share of one core; and, for one
// chunk each 200 ms on average, the time from its write to the screen: to the
// X server's first damage of the receive window, once the program has read
// the chunk, that changes what the window shows. Vantor's receive window is
// the rectangle of its main window with the most pixels redrawn in a warm-up
// second before the figures count (the lights and captions repaint too, but
// they are small); xterm holds nothing but the terminal. CPU figures are
// medians over the rounds; the times to the screen are over the marks of all
// rounds. Run under xvfb-run; needs picocom and xterm, and xdotool to answer
// the question about the start script that starts the log.
//
//   bench_stream VANTOR [seconds, 20] [rounds, 1] [only]
//
// only: a comma-separated list of words; just the setups named by one of
// them run, or else whose names hold one (vantor,log: the defaults and the
// log), for a quick look at a few.

#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

constexpr qint64 ChunkNs = 10'000'000;
constexpr int ChunksPerSecond = 100;
constexpr int WarmUpChunks = ChunksPerSecond; // a second before the figures count
constexpr int StartTimeoutMs = 20000;

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Lines a chip might print, 52 bytes each, as one endless stream that is
// cut wherever a chunk ends: a line does not wait for its line end.
class Lines
{
public:
    QByteArray take(qint64 count)
    {
        // Every field moves, as a board's readings do: the hex view shows
        // only the first columns of its lines, and a line whose fields stood
        // still could leave them unchanged by a whole update.
        while (m_pending.size() < count) {
            const qint64 n = m_next++;
            m_pending += QStringLiteral("W00 P=%1 S=%2 T=+%3.%4 U=3.%5 I=%6 OK ready\r\n")
                             .arg(n, 7, 10, QLatin1Char('0'))
                             .arg(n % 10000, 4, 10, QLatin1Char('0'))
                             .arg(20 + n % 10)
                             .arg(n / 10 % 10)
                             .arg(n % 100, 2, 10, QLatin1Char('0'))
                             .arg(n % 1000, 3, 10, QLatin1Char('0'))
                             .toLatin1();
        }
        const QByteArray out = m_pending.left(count);
        m_pending.remove(0, count);
        return out;
    }

private:
    QByteArray m_pending;
    qint64 m_next = 0;
};

// The benchmark's pseudo-terminal (see RawTerminal), with what this
// benchmark does on it.
struct Terminal : RawTerminal
{
    bool write(const QByteArray &bytes) const
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(master, bytes.constData() + at, size_t(bytes.size() - at));
            if (n < 0 && errno != EINTR)
                return false;
            at += std::max<ssize_t>(n, 0);
        }
        return true;
    }
    // Whether the reading side takes everything written within timeoutMs.
    // The terminal hands written bytes to its reading side a moment later,
    // so an empty input queue counts once it has stayed empty for 50 ms.
    bool drained(int timeoutMs) const
    {
        const qint64 end = monotonicNs() + qint64(timeoutMs) * 1'000'000;
        qint64 emptySince = -1;
        for (qint64 now = monotonicNs(); now < end; now = monotonicNs()) {
            if (unread() != 0)
                emptySince = -1;
            else if (emptySince < 0)
                emptySince = now;
            else if (now - emptySince >= 50'000'000)
                return true;
            QThread::msleep(1);
        }
        return false;
    }
};

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool intersects(const Rect &o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// Where a program shows what it receives: a rectangle of one of its windows.
struct Region
{
    xcb_window_t window = XCB_WINDOW_NONE;
    Rect rect;
};

// The X server's damage reports for the top-level windows of a process.
// The server reports drawing into a window's sub-windows on the window
// too, so the top-level windows are enough.
class Display
{
public:
    Display()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!ext || !ext->present)
            return;
        m_damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
        // The extension serves a client only after it has said its version.
        free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, 11, "_NET_WM_PID"), nullptr);
        if (atom) {
            m_pidAtom = atom->atom;
            free(atom);
        }
    }
    ~Display() { xcb_disconnect(m_c); }
    bool ok() const { return m_damageEvent >= 0 && m_pidAtom != XCB_ATOM_NONE; }
    int fd() const { return xcb_get_file_descriptor(m_c); }

    // The viewable top-level windows that say they belong to pid, once there
    // is one; empty on timeout.
    std::vector<xcb_window_t> waitForWindows(qint64 pid, int timeoutMs)
    {
        const qint64 end = monotonicNs() + qint64(timeoutMs) * 1'000'000;
        std::vector<xcb_window_t> found;
        while (found.empty() && monotonicNs() < end) {
            xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, screen->root), nullptr);
            if (!tree)
                break;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_property_reply_t *owner = xcb_get_property_reply(
                    m_c, xcb_get_property(m_c, 0, children[i], m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
                xcb_get_window_attributes_reply_t *attributes =
                    xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
                if (owner && attributes && xcb_get_property_value_length(owner) == 4
                    && *static_cast<const uint32_t *>(xcb_get_property_value(owner)) == uint32_t(pid)
                    && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    found.push_back(children[i]);
                free(owner);
                free(attributes);
            }
            free(tree);
            if (found.empty())
                QThread::msleep(50);
        }
        return found;
    }

    // Every drawing into these windows is reported from now on.
    void watch(const std::vector<xcb_window_t> &windows)
    {
        for (const xcb_window_t window : windows) {
            const xcb_damage_damage_t damage = xcb_generate_id(m_c);
            xcb_damage_create(m_c, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            m_damages.push_back(damage);
        }
        xcb_flush(m_c);
    }
    void unwatch()
    {
        for (const xcb_damage_damage_t damage : m_damages)
            xcb_damage_destroy(m_c, damage);
        m_damages.clear();
        xcb_flush(m_c);
        discardEvents();
    }

    // The whole of a window.
    Region whole(xcb_window_t window)
    {
        Region region{window, {}};
        if (xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr)) {
            region.rect = Rect{0, 0, geometry->width, geometry->height};
            free(geometry);
        }
        return region;
    }

    // A hash of what the region shows now; 0 when it cannot be read. Each
    // read costs the X server about a tenth of a millisecond for a region
    // the size of Vantor's receive window.
    quint64 pixels(const Region &region)
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, region.window, int16_t(region.rect.x),
                          int16_t(region.rect.y), uint16_t(region.rect.width), uint16_t(region.rect.height), ~0u),
            nullptr);
        if (!image)
            return 0;
        quint64 hash = 14695981039346656037ull; // FNV-1a
        const uint8_t *data = xcb_get_image_data(image);
        for (int i = 0; i < xcb_get_image_data_length(image); ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
        free(image);
        return hash;
    }

    // Hands each damage report that has come, as its window and rectangle,
    // to report.
    template<typename Report>
    void readDamage(Report &&report)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == m_damageEvent) {
                const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                report(damage->drawable, Rect{damage->area.x, damage->area.y, damage->area.width, damage->area.height});
            }
            free(event);
        }
    }
    void discardEvents()
    {
        readDamage([](xcb_window_t, const Rect &) {});
    }

private:
    xcb_connection_t *m_c;
    int m_damageEvent = -1;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    std::vector<xcb_damage_damage_t> m_damages;
};

struct Run
{
    double cpu = -1;  // the program's share of one core, %; < 0: the run failed
    double xCpu = 0;  // the X server's
    std::vector<double> latencies; // ms, write of a marked chunk to the screen
    int unseen = 0;   // marks not on screen a second after the stream
    qint64 bytes = 0; // streamed
};

double cpuOf(const std::vector<qint64> &pids)
{
    double sum = 0;
    for (const qint64 pid : pids)
        sum += std::max(0.0, processCpu(pid));
    return sum;
}

// Feeds the terminal for the warm-up second and the given seconds. In the
// warm-up, finds the receive window among the damage of the watched windows
// (unless it is given); then counts the CPU of pids and of the X server, and
// times the marked chunks.
Run stream(const Terminal &terminal, Display &display, Region receive, const std::vector<qint64> &pids, qint64 xPid,
           qint64 bytesPerSecond, int seconds, const std::string &name)
{
    Run run;
    Lines lines;
    const qint64 total = WarmUpChunks + qint64(seconds) * ChunksPerSecond;
    const bool findReceive = receive.window == XCB_WINDOW_NONE;
    // How often each rectangle was redrawn in the warm-up.
    std::map<std::tuple<xcb_window_t, int, int, int, int>, int> redrawn;
    // A marked chunk is on screen at the first redraw after the program has
    // read it that changes what the receive window shows: the program may
    // redraw it unchanged as bytes arrive. What it showed before the read
    // is known from the write and from each redraw before the read.
    struct Mark
    {
        qint64 writtenAt;
        qint64 end; // the stream's offset after the chunk
        quint64 before;
    };
    std::deque<Mark> pending;
    // A chunk each 200 ms on average is marked, at random: marks that kept
    // step with a program that draws on a timer would all meet it at the
    // same point of its period.
    QRandomGenerator marks(1234);
    qint64 nextMark = WarmUpChunks;
    qint64 chunk = 0, written = 0;
    double cpu0 = 0, x0 = 0;
    qint64 measureFrom = 0, measuredUntil = -1;
    const qint64 start = monotonicNs();
    // Reading the receive window's pixels waits for the X server's answer,
    // and damage reported meanwhile waits in the connection's queue, where
    // a wait on its socket does not see it: after each look, one more pass
    // takes it without waiting.
    bool looked = false;
    for (;;) {
        const qint64 now = monotonicNs() - start;
        if (chunk < total && now >= chunk * ChunkNs) {
            if (chunk == WarmUpChunks) {
                if (findReceive) {
                    // The receive window: the rectangle with the most pixels
                    // redrawn in all.
                    qint64 most = 0;
                    for (const auto &[key, count] : redrawn) {
                        const auto &[window, x, y, width, height] = key;
                        if (qint64(width) * height * count > most) {
                            most = qint64(width) * height * count;
                            receive = Region{window, Rect{x, y, width, height}};
                        }
                    }
                    if (receive.window == XCB_WINDOW_NONE) {
                        std::fprintf(stderr, "%s: the window was not redrawn while lines came\n", name.c_str());
                        return run;
                    }
                    std::fprintf(stderr, "%s: receive window %dx%d at (%d, %d)\n", name.c_str(), receive.rect.width,
                                 receive.rect.height, receive.rect.x, receive.rect.y);
                }
                cpu0 = cpuOf(pids);
                x0 = xPid > 0 ? processCpu(xPid) : 0;
                measureFrom = now;
            }
            // Whole bytes due by the end of this chunk: the average is the rate.
            const qint64 due = bytesPerSecond * (chunk + 1) / ChunksPerSecond;
            const QByteArray bytes = lines.take(due - written);
            const quint64 before = chunk == nextMark ? display.pixels(receive) : 0;
            looked = looked || chunk == nextMark;
            const qint64 writtenAt = monotonicNs();
            if (!terminal.write(bytes)) {
                std::fprintf(stderr, "%s: writing to the terminal failed: %s\n", name.c_str(), std::strerror(errno));
                return run;
            }
            written = run.bytes = due;
            if (chunk == nextMark) {
                pending.push_back({writtenAt, written, before});
                nextMark += 15 + marks.bounded(11);
            }
            ++chunk;
            continue;
        }
        if (chunk == total && measuredUntil < 0 && now >= total * ChunkNs) {
            const double wall = double(now - measureFrom) / 1e9;
            run.cpu = (cpuOf(pids) - cpu0) / wall * 100;
            run.xCpu = xPid > 0 ? (processCpu(xPid) - x0) / wall * 100 : 0;
            measuredUntil = now;
        }
        // The last marks get a second to reach the screen.
        if (measuredUntil >= 0 && (pending.empty() || now - measuredUntil > 1'000'000'000))
            break;

        // Sleeps until the next chunk is due or the X server reports damage.
        const qint64 wake = chunk < total ? chunk * ChunkNs : std::max(total * ChunkNs, now + ChunkNs);
        const qint64 sleepNs = looked ? 0 : std::max<qint64>(0, wake - now);
        looked = false;
        const timespec timeout{time_t(sleepNs / 1'000'000'000), long(sleepNs % 1'000'000'000)};
        pollfd p{display.fd(), POLLIN, 0};
        ::ppoll(&p, 1, &timeout, nullptr);
        const bool measuring = chunk > WarmUpChunks;
        bool redrawnReceive = false;
        display.readDamage([&](xcb_window_t window, const Rect &area) {
            if (!measuring)
                ++redrawn[{window, area.x, area.y, area.width, area.height}];
            else if (window == receive.window && area.intersects(receive.rect))
                redrawnReceive = true;
        });
        if (!redrawnReceive || pending.empty())
            continue;
        const qint64 at = monotonicNs();
        // What is still unread is the newest part of what was written.
        const qint64 read = written - terminal.unread();
        const quint64 shown = display.pixels(receive);
        looked = true;
        for (auto mark = pending.begin(); mark != pending.end();) {
            if (mark->end > read) {
                mark->before = shown;
                ++mark;
            } else if (shown != mark->before) {
                run.latencies.push_back(double(at - mark->writtenAt) / 1e6);
                mark = pending.erase(mark);
            } else {
                ++mark;
            }
        }
    }
    run.unseen = int(pending.size());
    return run;
}

// Starts a program on the X display with a home, configuration, documents
// and runtime folder of its own in dir, so that nothing chosen on this
// machine changes the figures and no copy left from an earlier run holds
// the program's lock. settings: lines of Vantor's configuration file.
void start(QProcess &process, const QString &program, const QStringList &arguments, const QTemporaryDir &dir,
           const QString &device, const QByteArray &settings)
{
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("config/Quellith"));
    root.mkdir(QStringLiteral("docs"));
    root.mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(dir, QStringLiteral("config/Quellith/Vantor.conf"), settings);
    writeFile(dir, QStringLiteral("config/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"" + root.filePath(QStringLiteral("docs")).toLocal8Bit() + "\"\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VANTOR_COM1"), device);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
}

std::vector<qint64> childrenOf(qint64 pid)
{
    std::vector<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children.push_back(entry.toLongLong());
    }
    return children;
}

// One way of running Vantor: lines of its configuration file beside
// opening the port at start, and whether a start script starts a log.
struct Setup
{
    std::string name;
    QByteArray settings;
    bool log = false;
};

const Setup Picocom{"picocom in xterm", {}};
const Setup Defaults{"vantor", {}};
const Setup WithLog{"vantor, log on", {}, true};
const Setup WithHex{"vantor, hex view", "[Console]\nshowHex=true\n"};
const Setup WithHistory{"vantor, 1 MB history", "[Console]\nlongHistory=true\n"};
const Setup *const Setups[] = {&Picocom, &Defaults, &WithLog, &WithHex, &WithHistory};

const QString LogFile = QStringLiteral("docs/Vantor logs/bench.log");

// Starts the program on a terminal of its own, waits for its window and for
// it to take a first line, streams, and checks that it took every byte (and
// the log all of them).
Run runOne(const QString &vantor, const Setup &setup, Display &display, qint64 xPid, int baud, int seconds)
{
    const std::string name = setup.name + " at " + std::to_string(baud);
    Terminal terminal;
    QTemporaryDir dir;
    if (terminal.path.isEmpty() || !dir.isValid())
        return {};
    QProcess process;
    if (&setup == &Picocom) {
        start(process, QStringLiteral("xterm"),
              {QStringLiteral("-e"), QStringLiteral("picocom"), QStringLiteral("-q"), QStringLiteral("--noreset"),
               QStringLiteral("-b"), QString::number(baud), terminal.path},
              dir, terminal.path, {});
    } else if (setup.log) {
        const QString script = writeFile(dir, QStringLiteral("log.scp"), "--<SETUP><LOG>bench\r\n");
        start(process, vantor, {script}, dir, terminal.path, "[Port]\nopenAtOnce=true\n" + setup.settings);
        // "Script File Loaded": Yes, the default button, runs it. The log
        // file tells that it did: xdotool may go on waiting for the
        // question's window after Return has closed it.
        QProcess answer;
        answer.setStandardOutputFile(QProcess::nullDevice());
        answer.setStandardErrorFile(QProcess::nullDevice());
        answer.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^Script File Loaded$"), QStringLiteral("windowfocus"),
                      QStringLiteral("--sync"), QStringLiteral("key"), QStringLiteral("Return")});
        const QString log = QDir(dir.path()).filePath(LogFile);
        const qint64 end = monotonicNs() + qint64(StartTimeoutMs) * 1'000'000;
        while (!QFileInfo::exists(log) && monotonicNs() < end)
            QThread::msleep(50);
        answer.kill();
        answer.waitForFinished();
    } else {
        start(process, vantor, {}, dir, terminal.path, "[Port]\nopenAtOnce=true\n" + setup.settings);
    }

    Run run;
    const std::vector<xcb_window_t> windows = display.waitForWindows(process.processId(), StartTimeoutMs);
    if (setup.log && !QFileInfo::exists(QDir(dir.path()).filePath(LogFile)))
        std::fprintf(stderr, "%s: the log did not start\n", name.c_str());
    else if (windows.empty())
        std::fprintf(stderr, "%s: no window appeared\n", name.c_str());
    else if (!terminal.write("start\r\n") || !terminal.drained(StartTimeoutMs))
        std::fprintf(stderr, "%s: the port was not opened\n", name.c_str());
    else {
        QThread::msleep(1000); // what the start leaves to do is not counted
        std::vector<qint64> pids{process.processId()};
        for (const qint64 child : childrenOf(process.processId()))
            pids.push_back(child);
        display.discardEvents();
        display.watch(windows);
        // xterm holds nothing but the terminal; Vantor's receive window is
        // found as the lines come.
        const Region receive = &setup == &Picocom ? display.whole(windows.front()) : Region();
        run = stream(terminal, display, receive, pids, xPid, baud / 10, seconds, name);
        display.unwatch();
        if (run.cpu >= 0 && !terminal.drained(5000)) {
            std::fprintf(stderr, "%s: %d bytes left unread after the stream\n", name.c_str(), terminal.unread());
            run.cpu = -1;
        }
        if (run.cpu >= 0 && setup.log) {
            QThread::msleep(1500); // the log is written at least once a second
            const qint64 logged = QFileInfo(QDir(dir.path()).filePath(LogFile)).size();
            if (logged < run.bytes) {
                std::fprintf(stderr, "%s: the log holds %lld bytes, fewer than the %lld streamed\n", name.c_str(),
                             static_cast<long long>(logged), static_cast<long long>(run.bytes));
                run.cpu = -1;
            }
        }
    }
    process.kill();
    process.waitForFinished();
    return run;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[size_t(std::max(0.0, std::ceil(share * double(values.size())) - 1))];
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_stream VANTOR [seconds] [rounds] [only]\n");
        return 2;
    }
    if (!haveXdotool("bench_stream") || !haveTool("bench_stream", "xterm") || !haveTool("bench_stream", "picocom"))
        return 1;
    const QString vantor = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 1;
    const QStringList only = argc > 4 ? QString::fromLocal8Bit(argv[4]).split(u',', Qt::SkipEmptyParts) : QStringList();
    // A word that names a setup picks that one; another picks those whose
    // names hold it.
    const auto picks = [&](const QString &word, const QString &name) {
        const bool names = std::any_of(std::begin(Setups), std::end(Setups),
                                       [&](const Setup *s) { return QString::fromStdString(s->name) == word; });
        return names ? name == word : name.contains(word);
    };
    std::vector<const Setup *> setups;
    for (const Setup *setup : Setups) {
        const QString name = QString::fromStdString(setup->name);
        if (only.isEmpty() || std::any_of(only.begin(), only.end(), [&](const QString &w) { return picks(w, name); }))
            setups.push_back(setup);
    }
    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 1;
    }
    const qint64 xPid = xServerPid();
    if (xPid == 0)
        std::fprintf(stderr, "no Xvfb found for DISPLAY: the X server's CPU is not counted\n");
    const QByteArray loadBefore = loadAverage();

    const std::pair<int, const char *> Bauds[] = {{115200, "115,200 baud (11,520 B/s)"},
                                                  {921600, "921,600 baud (92,160 B/s)"}};
    std::map<std::string, std::vector<double>> cpu, xCpu, latencies;
    std::map<std::string, int> unseen;
    for (int r = 0; r < rounds; ++r) {
        for (const auto &[baud, label] : Bauds) {
            for (const Setup *setup : setups) {
                const Run run = runOne(vantor, *setup, display, xPid, baud, seconds);
                if (run.cpu < 0)
                    return 1;
                const std::string key = setup->name + std::to_string(baud);
                cpu[key].push_back(run.cpu);
                xCpu[key].push_back(run.xCpu);
                latencies[key].insert(latencies[key].end(), run.latencies.begin(), run.latencies.end());
                // A mark never shown took longer than any that was.
                latencies[key].insert(latencies[key].end(), size_t(run.unseen), HUGE_VAL);
                unseen[key] += run.unseen;
            }
        }
    }

    std::printf("Lines at line rates, real programs on X (xcb), %d s of 52-byte lines in 10 ms chunks, "
                "median of %d round%s (load average %s before, %s after)\n",
                seconds, rounds, rounds == 1 ? "" : "s", loadBefore.constData(), loadAverage().constData());
    std::printf("  CPU as a share of one core; on screen: from the write of a chunk (one each 200 ms on average) to the "
                "first damage of the receive window, after the program read it, that changed what it shows\n");
    for (const auto &[baud, label] : Bauds) {
        std::printf("  %-26s %9s %9s %9s   on screen, ms: median  99th\n", label, "program", "X server", "total");
        for (const Setup *setup : setups) {
            const std::string key = setup->name + std::to_string(baud);
            const double program = median(cpu[key]);
            const double x = median(xCpu[key]);
            const double mid = percentile(latencies[key], 0.5);
            const double p99 = percentile(latencies[key], 0.99);
            std::string targets;
            if (setup != &Picocom) {
                // At 115,200 baud the defaults only; at 921,600 the defaults,
                // and twice as much with the log, hex view or long history.
                const double limit = baud == 921600 ? (setup == &Defaults ? 2 : 4) : (setup == &Defaults ? 1 : 0);
                if (limit > 0)
                    targets += " (total <= " + std::to_string(int(limit)) + " %: " + verdict(program + x <= limit) + ")";
                targets += std::string(" (<= 50 / 100 ms: ") + verdict(mid >= 0 && mid <= 50 && p99 <= 100) + ")";
            }
            if (unseen[key] > 0)
                targets += " (" + std::to_string(unseen[key]) + " marks not shown within a second)";
            std::printf("    %-24s %7.1f %% %7.1f %% %7.1f %%   %21.0f %5.0f%s\n", setup->name.c_str(), program, x,
                        program + x, mid, p99, targets.c_str());
        }
    }
    return 0;
}
