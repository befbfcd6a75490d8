// SPDX-License-Identifier: GPL-3.0-or-later
// The port's control lines at the foot of the main window, used as a user
// uses them: clicks on the switches and the Break button, the handshake
// boxes of the com frame, and what the lamps say about a pseudo-terminal.

#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/dialoganswerer.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/settingsfolder.h"
#include "common/whenshown.h"
#include "session/portsession.h"
#include "ui/console/console.h"
#include "ui/settings/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <functional>

class TestLinePanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pseudoTerminalHasNoLines();
    void switchesHoldAndLeaveTheFocus();
    void handshakeLinesNotOffered();
};

namespace {

constexpr int WaitMs = 10000;

struct Rig : ProgramRig
{
    Rig()
        : ProgramRig(Dialogs::LeftAlone)
    {
    }
    QAbstractButton *button(const char *name) const { return control<QAbstractButton>(main->statusBar(), name); }
    QLabel *lamp(const char *name) const { return control<QLabel>(main->statusBar(), name); }
    const ControlLines &lines() const { return main->session().controlLines(); }
    QLineEdit *input() const { return control<QLineEdit>(console(), "inputLine"); }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void send(const QString &line)
    {
        QTest::keyClicks(input(), line);
        QTest::keyClick(input(), Qt::Key_Return);
    }
    // Settings > Com Port Settings: the box as wanted, then OK.
    void setBox(const char *name, bool on)
    {
        whenShown(dialog(), [&] {
            auto *box = control<QCheckBox>(dialog(), name);
            if (box->isChecked() != on)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QCOMPARE(box->isChecked(), on);
            QTest::mouseClick(control<QAbstractButton>(dialog(), "comPortOkButton"), Qt::LeftButton);
        });
        QVERIFY(chooseMenuItem(main->menus().MenuSettingsCom));
        QTRY_VERIFY(!dialog()->isVisible());
    }
};

} // namespace

void TestLinePanel::init()
{
    useOwnSettingsFolder();
    QSettings().clear();
}

// A pseudo-terminal has no lines: the lamps say so, the switches and the
// break do nothing to it, and lines typed after them still go out.
void TestLinePanel::pseudoTerminalHasNoLines()
{
    Rig r;
    for (const char *name : {"lampCTS", "lampDSR", "lampDCD", "lampRI"})
        QVERIFY2(r.lamp(name)->toolTip().contains(QLatin1String("The port is closed.")), name);

    r.click("portState");
    QTRY_VERIFY_WITH_TIMEOUT(r.main->session().isOpen(), WaitMs);
    for (const char *name : {"lampCTS", "lampDSR", "lampDCD", "lampRI"})
        QVERIFY2(r.lamp(name)->toolTip().contains(QLatin1String("Not available: A pseudo-terminal has no control "
                                                                "lines.")),
                 qPrintable(r.lamp(name)->toolTip()));

    r.click("dtrSwitch");
    r.click("breakButton");
    QTRY_VERIFY(r.button("breakButton")->isEnabled());
    QVERIFY(r.main->session().isOpen());
    r.send(QStringLiteral("AFTER"));
    QCOMPARE(r.pty->read(6, WaitMs), QByteArray("AFTER\r"));
    QVERIFY2(r.prompts.asked.isEmpty(), "nothing is asked or reported");
}

// A click sets the switch whether or not the port is open, shows it, and
// leaves the keyboard in the input line; the wish holds across a reopen.
void TestLinePanel::switchesHoldAndLeaveTheFocus()
{
    Rig r;
    r.main->activateWindow();
    r.input()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), r.input());
    QVERIFY(r.button("dtrSwitch")->isChecked());
    QVERIFY(r.button("rtsSwitch")->isChecked());

    r.click("dtrSwitch"); // closed: kept for the open
    QVERIFY(!r.lines().isOn(OutputLine::Dtr));
    QVERIFY(!r.button("dtrSwitch")->isChecked());
    QCOMPARE(QApplication::focusWidget(), r.input());

    r.send(QStringLiteral("X")); // opens the port
    QCOMPARE(r.pty->read(2, WaitMs), QByteArray("X\r"));
    r.click("rtsSwitch");
    QVERIFY(!r.lines().isOn(OutputLine::Rts));
    QVERIFY(!r.button("rtsSwitch")->isChecked());

    // A settings change closes the port; the switches keep what they show.
    r.setBox("ctsBox", false);
    QVERIFY(!r.button("dtrSwitch")->isChecked());
    QVERIFY(!r.button("rtsSwitch")->isChecked());
    r.click("dtrSwitch");
    QVERIFY(r.lines().isOn(OutputLine::Dtr));
    QVERIFY(r.button("dtrSwitch")->isChecked());
}

void TestLinePanel::handshakeLinesNotOffered()
{
    Rig r;
    r.click("rtsSwitch");
    QVERIFY(r.button("rtsSwitch")->isEnabled());

    r.setBox("ctsBox", true);
    QTRY_VERIFY(!r.button("rtsSwitch")->isEnabled());
    QVERIFY(r.button("rtsSwitch")->isChecked()); // the handshake holds it
    QCOMPARE(r.button("rtsSwitch")->toolTip().trimmed(), QStringLiteral("Driven by the CTS/RTS handshake."));
    QVERIFY(r.button("dtrSwitch")->isEnabled());

    r.setBox("dtrBox", true);
    QTRY_VERIFY(!r.button("dtrSwitch")->isEnabled());

    r.setBox("ctsBox", false);
    r.setBox("dtrBox", false);
    QTRY_VERIFY(r.button("rtsSwitch")->isEnabled());
    QVERIFY(r.button("dtrSwitch")->isEnabled());
    QVERIFY(!r.button("rtsSwitch")->isChecked()); // the user's wish is back
}

QTEST_MAIN(TestLinePanel)
#include "tst_linepanel.moc"
