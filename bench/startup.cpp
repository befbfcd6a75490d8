// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the real program on an X display: the time from starting the
// process to the X server mapping its main window, and the program's memory
// once it has settled. Run under xvfb-run.
//
//   bench_startup VANTOR [runs]

#include "benchtools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>

namespace {

QByteArray windowName(xcb_connection_t *c, xcb_window_t w)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    QByteArray name;
    if (reply) {
        name = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
        free(reply);
    }
    return name;
}

// Waits for a top-level window with this name to be mapped; returns false on timeout.
bool waitForWindow(xcb_connection_t *c, const QByteArray &name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const int type = event->response_type & ~0x80;
            xcb_window_t window = 0;
            if (type == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            free(event);
            if (window && windowName(c, window) == name)
                return true;
        }
        QThread::usleep(200);
    }
    return false;
}

// Starts the program on the X display, with a runtime folder of its own so
// that no other copy keeps it from starting.
void startVantor(QProcess &vantor, const QString &program, const QStringList &arguments, const QTemporaryDir &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    vantor.setProcessEnvironment(env);
    vantor.setStandardOutputFile(QProcess::nullDevice());
    vantor.setStandardErrorFile(QProcess::nullDevice());
    vantor.start(program, arguments);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup VANTOR [runs]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<double> starts, rss;
    for (int r = 0; r < runs; ++r) {
        QTemporaryDir runtime;
        QProcess vantor;
        QElapsedTimer clock;
        clock.start();
        startVantor(vantor, program, {}, runtime);
        if (!waitForWindow(c, "Vantor - Quellith", 20000)) {
            std::fprintf(stderr, "the main window did not appear\n");
            return 1;
        }
        starts.push_back(clock.nsecsElapsed() / 1e6);
        QThread::msleep(2000);
        rss.push_back(processMemoryMiB(vantor.processId(), "VmRSS"));
        vantor.kill();
        vantor.waitForFinished();
    }
    xcb_disconnect(c);
    const double s = median(starts);
    const double m = median(rss);
    std::printf("%-34s %12.0f   <= 150 (%s)\n", "start-up to the window, ms", s, s <= 150 ? "met" : "MISSED");
    std::printf("%-34s %12.1f   <= 36 (%s)\n", "idle RSS at rest after start, MiB", m, m <= 36 ? "met" : "MISSED");
    return 0;
}
