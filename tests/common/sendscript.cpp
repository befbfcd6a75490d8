// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sendscript.h"

#include "common/controls.h"
#include "common/menus.h"
#include "ui/main/commain.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// After Esc, how long a download has to end before the program is ended.
constexpr int StopGraceMs = 15000;

// Ends the test program when not dismissed within the time: the last resort
// for a download that no longer runs events, so no timer of the test fires.
class Deadline
{
public:
    Deadline(int ms, int which)
        : m_thread([this, ms, which] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_dismissed; }))
                qFatal("the download (File > Send %d) did not end within %d s, nor when Esc was pressed", which,
                       ms / 1000);
        })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_dismissed = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_dismissed = false;
    std::thread m_thread;
};

} // namespace

bool sendScript(ComMain &main, int which, int limitMs)
{
    bool overran = false;
    QTimer esc;
    esc.setSingleShot(true);
    QObject::connect(&esc, &QTimer::timeout, &main, [&] {
        overran = true;
        qWarning("the download (File > Send %d) did not end within %d s: stopped with Esc", which, limitMs / 1000);
        QTest::keyClick(control<QLineEdit>(&main, "inputLine"), Qt::Key_Escape);
    });
    const Deadline deadline(limitMs + StopGraceMs, which);
    esc.start(limitMs);
    const bool chosen = chooseMenuItem(main.menus().MenuFileSend[which]);
    if (!chosen)
        qWarning("File > Send %d could not be chosen", which);
    return chosen && !overran;
}
