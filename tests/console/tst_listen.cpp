// SPDX-License-Identifier: GPL-3.0-or-later
// The port opened to listen before anything is sent: from the status bar's
// port field, and at start and after each change of settings when the com
// frame's "open at once" box is ticked. Each case plays the board on a
// pseudo-terminal and reads its side to see that nothing was written.

#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/dialoganswerer.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/sendscript.h"
#include "common/settingsfolder.h"
#include "common/whenshown.h"
#include "serial/seriallink.h"
#include "ui/console/console.h"
#include "ui/script/downloadcontroller.h"
#include "ui/settings/dialog.h"
#include "ui/windows/folder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>

class TestListen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void bootSeenWithNothingSent();
    void portFieldOpensAndCloses();
    void boxRememberedAndSettingsChangesReopen_data();
    void boxRememberedAndSettingsChangesReopen();
    void failedOpenAtStartIsANote();
};

namespace {

// How long the board's side is watched for bytes the program must not send.
constexpr int QuietMs = 400;
constexpr int WaitMs = 10000;

struct Rig : ProgramRig
{
    explicit Rig(Dialogs dialogs = Dialogs::LeftAlone, Start start = Start::Now)
        : ProgramRig(dialogs, start)
    {
    }

    QAbstractButton *portField() const { return control<QAbstractButton>(main->statusBar(), "portState"); }
    QString portState() const { return portField()->text(); }
    QCheckBox *listenBox() const { return control<QCheckBox>(dialog(), "listenAtOnceBox"); }
    QString received() const { return console()->receiveText(); }
    // The settings the port was last opened with ("9600,N,8,1").
    QString openedWith() const { return main->session().link().settings().settings; }

    // Opens Settings > Com Port Settings and runs action inside it; the
    // action leaves the frame by a button.
    void inComFrame(const std::function<void()> &action)
    {
        whenShown(dialog(), action);
        QVERIFY(chooseMenuItem(main->menus().MenuSettingsCom));
        QTRY_VERIFY(!dialog()->isVisible());
    }
    void click(const char *name) { QTest::mouseClick(control<QAbstractButton>(dialog(), name), Qt::LeftButton); }
    void clickBaud(const QString &rate)
    {
        auto *list = control<QListWidget>(dialog(), "baudList");
        const QList<QListWidgetItem *> items = list->findItems(rate, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    void send(const QString &line)
    {
        auto *input = control<QLineEdit>(console(), "inputLine");
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }
};

// Ticks or clears the box in the com frame and leaves it with OK, as a user
// does.
void setListenBox(Rig &r, bool on)
{
    r.inComFrame([&] {
        if (r.listenBox()->isChecked() != on)
            QTest::mouseClick(r.listenBox(), Qt::LeftButton, {}, QPoint(8, r.listenBox()->height() / 2));
        QCOMPARE(r.listenBox()->isChecked(), on);
        r.click("comPortOkButton");
    });
}

} // namespace

void TestListen::init()
{
    useOwnSettingsFolder();
    QSettings().clear();
}

void TestListen::bootSeenWithNothingSent()
{
    {
        Rig first;
        setListenBox(first, true);
    }
    Rig r;
    QTRY_VERIFY_WITH_TIMEOUT(r.portState().endsWith(QLatin1String(" open")), WaitMs);
    // The board prints as it comes up; nobody has typed anything.
    QVERIFY(r.pty->write("BOOT v1.2\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(r.received().contains(QLatin1String("BOOT v1.2")), WaitMs);
    QVERIFY(r.pty->drain(QuietMs).isEmpty());
    // Kept as after any open: the history has the bytes as they came.
    QByteArray history;
    for (const ReceiveHistory::Entry &e : r.main->session().history().entries())
        if (!e.note)
            history += e.bytes;
    QCOMPARE(history, QByteArray("BOOT v1.2\r\n"));

    // A line typed now goes out as it always does, once.
    r.send(QStringLiteral("hello"));
    QCOMPARE(r.pty->read(6, WaitMs), QByteArray("hello\r"));
}

void TestListen::portFieldOpensAndCloses()
{
    Rig r;
    QVERIFY(r.portState().endsWith(QLatin1String(" closed"))); // off by default: the port opens lazily
    QVERIFY(!r.listenBox()->isChecked());

    QTest::mouseClick(r.portField(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(r.console()->isPortOpen(), WaitMs);
    QVERIFY(r.portState().endsWith(QLatin1String(" open")));
    QVERIFY(r.portField()->toolTip().contains(QLatin1String("close")));
    QVERIFY(r.pty->write("ready\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(r.received().contains(QLatin1String("ready")), WaitMs);
    QVERIFY(r.pty->drain(QuietMs).isEmpty());

    QTest::mouseClick(r.portField(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!r.console()->isPortOpen(), WaitMs);
    QVERIFY(r.portState().endsWith(QLatin1String(" closed")));
    QVERIFY(r.portField()->toolTip().contains(QLatin1String("open")));
    QVERIFY(r.pty->drain(QuietMs).isEmpty());

    // While a download runs the port is the script's: the field takes no
    // click. The script waits two seconds before its line.
    r.folder()->setScriptText(QStringLiteral("--<DELAY>20\r\nX\r\n"));
    bool busySeen = false;
    bool clickTaken = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!r.main->downloads()->isBusy() || busySeen)
            return;
        busySeen = true;
        const bool open = r.console()->isPortOpen();
        QTest::mouseClick(r.portField(), Qt::LeftButton);
        clickTaken = r.portField()->isEnabled() || r.console()->isPortOpen() != open;
    });
    probe.start(20);
    QVERIFY(sendScript(*r.main));
    QVERIFY(busySeen);
    QVERIFY(!clickTaken);
    QCOMPARE(r.pty->read(2, WaitMs), QByteArray("X\r"));
    QTRY_VERIFY(r.portField()->isEnabled());
}

void TestListen::boxRememberedAndSettingsChangesReopen_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("settings"); // what the port opens with afterwards; empty: it stays closed

    QTest::newRow("on, a board from the menu") << true << "board" << "2400,N,8,1";
    QTest::newRow("on, OK in the com frame") << true << "frame" << "19200,N,8,1";
    QTest::newRow("on, a script's setup line") << true << "script" << "9600,N,8,1";
    QTest::newRow("off, a board from the menu") << false << "board" << "";
    QTest::newRow("off, OK in the com frame") << false << "frame" << "";
    QTest::newRow("off, a script's setup line") << false << "script" << "";
}

void TestListen::boxRememberedAndSettingsChangesReopen()
{
    QFETCH(bool, on);
    QFETCH(QString, change);
    QFETCH(QString, settings);
    {
        Rig first;
        QVERIFY(!first.listenBox()->isChecked());
        setListenBox(first, on);
        // Cancel after a change of mind keeps what was accepted.
        first.inComFrame([&] {
            QTest::mouseClick(first.listenBox(), Qt::LeftButton, {}, QPoint(8, first.listenBox()->height() / 2));
            first.click("comPortCancelButton");
        });
        QCOMPARE(first.listenBox()->isChecked(), on);
    }

    Rig r;
    QCOMPARE(r.listenBox()->isChecked(), on);
    if (on)
        QTRY_VERIFY_WITH_TIMEOUT(r.console()->isPortOpen(), WaitMs);
    else
        QVERIFY(!r.console()->isPortOpen());

    QSignalSpy states(&r.main->session(), &PortSession::deviceStateChanged);
    if (change == QLatin1String("board")) {
        // The open port makes the board choice ask before it closes it.
        r.answerer = new DialogAnswerer(r.dialog());
        QVERIFY(chooseMenuItem(r.main->menus().MenuBoardType[3])); // VQ370 and VQ140 at 2400 baud
        QCOMPARE(r.answerer->shown.contains(QLatin1String("Revert")), on);
    } else if (change == QLatin1String("frame")) {
        r.inComFrame([&] {
            r.clickBaud(QStringLiteral("19200"));
            r.click("comPortOkButton");
        });
    } else {
        r.folder()->setScriptText(QStringLiteral("--<SETUP><delay>5\r\n"));
        QVERIFY(sendScript(*r.main));
    }

    if (settings.isEmpty()) {
        QVERIFY(!r.console()->isPortOpen());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(r.console()->isPortOpen(), WaitMs);
        QCOMPARE(r.openedWith(), settings);
        // Closed by the change, then opened again.
        QVERIFY(states.size() >= 2);
        QVERIFY(states.at(states.size() - 2).at(0).toString().endsWith(QLatin1String(" closed")));
        QVERIFY(r.portState().endsWith(QLatin1String(" open")));
    }
    QVERIFY(r.pty->drain(QuietMs).isEmpty());
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestListen::failedOpenAtStartIsANote()
{
    {
        Rig first;
        setListenBox(first, true);
    }
    Rig r(ProgramRig::Dialogs::LeftAlone, ProgramRig::Start::Later);
    const QByteArray device = r.pty->slavePath().toLocal8Bit();
    qputenv("VANTOR_COM1", "/dev/vantor-no-such-device");
    r.start();

    // No box held the start-up: it is told at the foot and in the window.
    QVERIFY(r.prompts.asked.isEmpty());
    QVERIFY(!r.console()->isPortOpen());
    QVERIFY2(r.portState().endsWith(QLatin1String(" failed to open")), qPrintable(r.portState()));
    const QString note = r.received();
    QVERIFY2(note.startsWith(QLatin1String("--<Com Error")), qPrintable(note));
    QVERIFY(note.contains(QLatin1String("Can Not Open COM1.")));
    QCOMPARE(note.count(QLatin1Char('\n')), 1);
    QCOMPARE(r.g().AbortFlag, false);

    // Sending still reports the failure the usual way.
    r.send(QStringLiteral("test"));
    QCOMPARE(r.prompts.asked.size(), 1);
    QVERIFY(r.prompts.asked.first().title.startsWith(QLatin1String("Com Error")));
    QVERIFY(r.prompts.asked.first().text.startsWith(QLatin1String("Can Not Open COM1.")));

    // The device is back: a click on the field opens it, still sending nothing.
    qputenv("VANTOR_COM1", device);
    QTest::mouseClick(r.portField(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(r.console()->isPortOpen(), WaitMs);
    QVERIFY(r.portState().endsWith(QLatin1String(" open")));
    QVERIFY(r.pty->drain(QuietMs).isEmpty());
}

QTEST_MAIN(TestListen)
#include "tst_listen.moc"
