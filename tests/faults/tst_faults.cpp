// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside, over real pseudo-terminals: a device that vanishes in
// the middle of work, and a flood of received bytes during a download.

#include "ui/main/commain.h"
#include "ui/script/downloadcontroller.h"
#include "common/controls.h"
#include "common/programrig.h"
#include "common/menus.h"
#include "common/settingsedit.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "serial/seriallink.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

struct Rig : ProgramRig
{
    Console *console = ProgramRig::console();
    void expectReopen()
    {
        main->globals().AbortFlag = false;
        auto *input = control<QLineEdit>(console, "inputLine");
        QTest::keyClicks(input, QStringLiteral("again"));
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(console->isPortOpen());
        QCOMPARE(pty->read(6), QByteArray("again\r"));
    }
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void deviceVanishesDuringBlockWrite();
    void deviceVanishesDuringDownload();
    void floodDuringDownload();
    void floodWithReceiverClosedStaysFlat();
};

void TestFaults::deviceVanishesDuringBlockWrite()
{
    Rig r;
    // Nobody reads the chip's side: the terminal fills and the write waits
    // for room, block by block, until the device goes.
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.buffOut = QStringLiteral("512"); });
    QTimer::singleShot(300, r.console, [&] { r.pty->closeMaster(); });
    r.console->WriteComPort(QString(200000, QLatin1Char('z')));
    QVERIFY(!r.console->isPortOpen());
    QVERIFY(r.console->transmitText().contains(QLatin1String("[Write Error] ")));
    QVERIFY(!r.console->isWriting());
    r.replaceDevice();
    r.expectReopen();
}

void TestFaults::deviceVanishesDuringDownload()
{
    Rig r;
    QString script;
    for (int i = 0; i < 200; ++i)
        script += QStringLiteral("line %1\r\n").arg(i);
    r.main->folder()->setScriptText(QStringLiteral("--<DELAY>1\r\n") + script);
    QTimer::singleShot(400, r.console, [&] { r.pty->closeMaster(); });
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    // The download ended early, on the open error of the next line.
    QVERIFY(!r.main->downloads()->isBusy());
    // The device is gone; the kernel may already have handed its number to
    // a terminal that another program (a test run beside this one) holds,
    // which the message then names instead.
    QCOMPARE(r.prompts.titles().value(0), QStringLiteral("Com Error"));
    const QString told = r.prompts.asked.first().text;
    QVERIFY2(told.contains(QLatin1String("Port does Not Exist."))
                 || (told.contains(QLatin1String("Another App is using it.")) && told.contains(QLatin1String(" is in use by "))),
             qPrintable(told));
    QVERIFY(!r.console->transmitText().contains(QLatin1String("line 199")));
    r.replaceDevice();
    r.expectReopen();
}

void TestFaults::floodDuringDownload()
{
    Rig r;
    QString script = QStringLiteral("--<DELAY>1\r\n");
    for (int i = 0; i < 1000; ++i)
        script += QStringLiteral("step %1\r\n").arg(i);
    r.main->folder()->setScriptText(script);
    r.console->WriteComPort(QString());
    const int master = r.pty->masterFd();

    // 8 MiB of received bytes while the download runs; what Vantor sends is
    // read and thrown away meanwhile.
    std::atomic<bool> stop{false};
    std::atomic<qint64> flooded{0};
    std::thread chip([&] {
        const QByteArray piece(4096, 'F');
        char sink[4096];
        while (!stop && flooded < 8 * 1024 * 1024) {
            pollfd p{master, POLLOUT | POLLIN, 0};
            ::poll(&p, 1, 20);
            if (p.revents & POLLIN)
                (void)!::read(master, sink, sizeof sink);
            if (p.revents & POLLOUT) {
                const ssize_t n = ::write(master, piece.constData(), size_t(piece.size()));
                if (n > 0)
                    flooded += n;
            }
        }
    });
    // The window answers Esc during the flood: the download stops.
    QTimer::singleShot(1500, r.console, [&] { QTest::keyClick(control<QLineEdit>(r.console, "inputLine"), Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    chooseMenuItem(r.main->menus().MenuFileSend[0]);
    const qint64 took = clock.elapsed();
    stop = true;
    chip.join();

    QVERIFY(!r.main->downloads()->isBusy());
    QVERIFY2(took < 10000, qPrintable(QString::number(took)));
    const QString sent = r.console->transmitText();
    QVERIFY(sent.contains(QLatin1String("step 1<cr>"))); // the download went on during the flood
    QVERIFY(!sent.contains(QLatin1String("step 999")));   // and stopped on Esc
    QVERIFY(r.console->receiveText().contains(QLatin1String("FFFF")));
    QVERIFY(r.console->receiveText().size() <= 2 * 8192);
    QVERIFY(flooded > 1024 * 1024);
}

void TestFaults::floodWithReceiverClosedStaysFlat()
{
    Rig r;
    r.console->WriteComPort(QString());
    QTest::mouseClick(control<ClickLabel>(r.console, "receiveCaption"), Qt::LeftButton);
    QVERIFY(r.main->globals().ReceiverClosed);
    const QString before = r.console->receiveText();
    QVERIFY(r.pty->write(QByteArray(1024 * 1024, 'x')));
    QTRY_COMPARE(r.console->session().link().bytesWaiting(), 0);
    QCOMPARE(r.console->receiveText(), before);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
