// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scriptedprompts.h"
#include "core/program/globals.h"
#include "core/script/scripthost.h"
#include "session/ticktimer.h"
#include "ui/script/downloadcontroller.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Records the lines a download sends; onSend runs inside each send, where a
// real console would let window events run.
struct RecordingHost : ScriptHost
{
    // Each line handed to sendLine, in order; the expected lists show the script's lines arrive
    // here without their CR LF.
    QStringList lines;
    // Runs after the line is recorded, so `lines.size()` already counts the line being sent; the
    // tests use it to look at the controller mid-run or to change state between lines.
    std::function<void()> onSend;

    void sendLine(const QString &line) override
    {
        lines.append(line);
        if (onSend)
            onSend();
    }
    // The other overrides do nothing and `waitBusy` always answers false, so a run here only
    // records lines and calls `onSend`.
    void waitTicks(double) override {}
    bool waitBusy() const override { return false; }
    void doEvents() override {}
    void selectBoard(int) override {}
    void selectAddress(const QString &) override {}
    void setAutoCR(bool) override {}
    void setCharacterDelay(const QString &) override {}
    void setReceiveBuffer(const QString &) override {}
    void setTransmitBuffer(const QString &) override {}
    void setReceiveNulls(bool) override {}
    void closeCom() override {}
    void updateComInfo() override {}
};

} // namespace

class TestDownloadController : public QObject
{
    Q_OBJECT
private slots:
    void busyWhileRunningAndSecondRunRefused();
    void stopRequestClearedBeforeAndAfter();
};

// Trace: `run` sends A; during A, `isBusy` and the ticker are both on, and the nested run is
// refused. B is still sent, then the marker clears, giving one `busyChanged(true)` and one
// `busyChanged(false)`.
void TestDownloadController::busyWhileRunningAndSecondRunRefused()
{
    Globals g;
    ScriptedPrompts prompts;
    RecordingHost host;
    TickTimer ticker(100);
    DownloadController downloads(g, prompts, host, &ticker);
    QSignalSpy changes(&downloads, &DownloadController::busyChanged);

    bool busyInside = false;
    bool tickerInside = false;
    // Starts true so the later `!nestedRan` check passes only if the nested `run` really returned
    // false.
    bool nestedRan = true;
    host.onSend = [&] {
        busyInside = downloads.isBusy();
        tickerInside = ticker.isEnabled();
        // Only while A is out, so the nested attempt is made once.
        if (host.lines.size() == 1)
            nestedRan = downloads.run(QStringLiteral("NESTED\r\n"));
    };
    QVERIFY(downloads.run(QStringLiteral("A\r\nB\r\n")));

    QCOMPARE(host.lines, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(busyInside);
    QVERIFY(tickerInside);
    QVERIFY(!nestedRan);
    QVERIFY(!downloads.isBusy());
    QVERIFY(!ticker.isEnabled());
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(1).at(0).toBool(), false);

    // A marker set from outside refuses a run the same way.
    downloads.setBusy(true);
    QVERIFY(!downloads.run(QStringLiteral("C\r\n")));
    QCOMPARE(host.lines.size(), 2);
    downloads.setBusy(false);
    // `setBusy(true)` and `setBusy(false)` each emit `busyChanged`, taking the count from 2 to 4.
    QCOMPARE(changes.count(), 4);
}

void TestDownloadController::stopRequestClearedBeforeAndAfter()
{
    Globals g;
    ScriptedPrompts prompts;
    RecordingHost host;
    TickTimer ticker(100);
    DownloadController downloads(g, prompts, host, &ticker);

    // A stop request left over from before does not stop the new download;
    // one made during it ends it and is used up.
    g.AbortFlag = true;
    // Set again during A: the run stops before B and returns true all the same, and the flag is
    // false afterwards.
    host.onSend = [&] { g.AbortFlag = true; };
    QVERIFY(downloads.run(QStringLiteral("A\r\nB\r\n")));
    QCOMPARE(host.lines, QStringList({QStringLiteral("A")}));
    QVERIFY(!g.AbortFlag);
}

QTEST_MAIN(TestDownloadController)
#include "tst_downloadcontroller.moc"
