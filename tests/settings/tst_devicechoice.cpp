// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the device of a port number in the com port frame: the choice is
// used at once, remembered for the next run, and forgotten on Cancel; a
// device named in the environment cannot be changed there.

#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/linesettings.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/settingsfolder.h"
#include "common/whenshown.h"
#include "serial/devices.h"
#include "ui/console/console.h"
#include "ui/settings/devicepanel.h"
#include "ui/settings/dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class TestDeviceChoice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void chosenDeviceIsUsedAndRemembered();
    void cancelForgetsTheChoice();
    void aPathThatIsNoDevice();
    void fastRateFromTheList();
    void pickedDeviceKeptByItsStableName_data();
    void pickedDeviceKeptByItsStableName();
};

namespace {

struct Rig : ProgramRig
{
    Rig()
        : ProgramRig(Dialogs::LeftAlone)
    {
    }
    Dialog *d = dialog();
    QListWidget *ports = control<QListWidget>(d, "comPortList");
    QComboBox *device = control<QComboBox>(d, "deviceBox");
    QLineEdit *input = control<QLineEdit>(console(), "inputLine");

    QString portState() const { return control<QAbstractButton>(main->statusBar(), "portState")->text(); }

    // Opens Settings > Com Port Settings and runs action inside it.
    void inComFrame(const std::function<void()> &action)
    {
        whenShown(d, action);
        QVERIFY(chooseMenuItem(main->menus().MenuSettingsCom));
        QTRY_VERIFY(!d->isVisible());
    }

    void clickPort(int number)
    {
        QListWidgetItem *item = ports->item(number - 1);
        QTest::mouseClick(ports->viewport(), Qt::LeftButton, {}, ports->visualItemRect(item).center());
    }

    // Types a path over whatever the field shows, as a user does.
    void typeDevice(const QString &path)
    {
        QTest::mouseDClick(device->lineEdit(), Qt::LeftButton);
        QTest::keyClick(device->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(device->lineEdit(), path);
    }

    void send(const QString &line)
    {
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }
};

} // namespace

void TestDeviceChoice::init()
{
    useOwnSettingsFolder();
    for (int n = 1; n <= 4; ++n)
        DeviceChoices::choose(n, QString());
}

void TestDeviceChoice::chosenDeviceIsUsedAndRemembered()
{
    Pty board2;
    {
        Rig r;
        r.inComFrame([&] {
            // COM1 is set by VANTOR_COM1: shown, not changeable.
            QCOMPARE(r.device->currentText(), r.pty->slavePath());
            QVERIFY(!r.device->isEnabled());
            r.clickPort(2);
            QCOMPARE(control<QLabel>(r.d, "deviceHeading")->text(), QStringLiteral("Device for COM2"));
            QVERIFY(r.device->isEnabled());
            QCOMPARE(r.device->currentText(), QStringLiteral("Automatic"));
            r.typeDevice(board2.slavePath());
            QTest::mouseClick(control<QPushButton>(r.d, "comPortOkButton"), Qt::LeftButton);
        });
        const QString shortName = board2.slavePath().mid(5); // "pts/N"
        QCOMPARE(r.portState(), QStringLiteral("COM2: %1 closed").arg(shortName));
        r.send(QStringLiteral("hello two"));
        QCOMPARE(board2.read(10), QByteArray("hello two\r"));
        QCOMPARE(r.portState(), QStringLiteral("COM2: %1 open").arg(shortName));
        QVERIFY(r.pty->drain().isEmpty()); // nothing went to COM1's device
    }
    // On disk, for the next run.
    const QSettings onDisk(settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("Ports/com2")).toString(), board2.slavePath());

    // The next run: the program starts afresh and finds the choice.
    Rig again;
    again.inComFrame([&] {
        again.clickPort(2);
        QCOMPARE(again.device->currentText(), board2.slavePath());
        QTest::mouseClick(control<QPushButton>(again.d, "comPortCancelButton"), Qt::LeftButton);
    });
}

void TestDeviceChoice::cancelForgetsTheChoice()
{
    Rig r;
    r.inComFrame([&] {
        r.clickPort(3);
        r.typeDevice(QStringLiteral("/dev/ttyUSB9"));
        // Another port number and back: what was typed is kept meanwhile.
        r.clickPort(2);
        QCOMPARE(r.device->currentText(), QStringLiteral("Automatic"));
        r.clickPort(3);
        QCOMPARE(r.device->currentText(), QStringLiteral("/dev/ttyUSB9"));
        QTest::mouseClick(control<QPushButton>(r.d, "comPortCancelButton"), Qt::LeftButton);
    });
    QVERIFY(DeviceChoices::chosen(3).isEmpty());
    r.inComFrame([&] {
        r.clickPort(3);
        QCOMPARE(r.device->currentText(), QStringLiteral("Automatic"));
        QTest::mouseClick(control<QPushButton>(r.d, "comPortCancelButton"), Qt::LeftButton);
    });
}

// A file that is not a device, and a device that is not there: the open
// error names the device, nothing is echoed, and the status bar says where
// the port stands.
void TestDeviceChoice::aPathThatIsNoDevice()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a device\n");
    }
    Rig r;
    r.inComFrame([&] {
        r.clickPort(4);
        r.typeDevice(file);
        QTest::mouseClick(control<QPushButton>(r.d, "comPortOkButton"), Qt::LeftButton);
    });
    r.send(QStringLiteral("abc"));
    QCOMPARE(r.prompts.titles().size(), 1);
    QVERIFY2(r.prompts.titles().constFirst().startsWith(QLatin1String("Com Error")), qPrintable(r.prompts.titles().constFirst()));
    QVERIFY(r.prompts.asked.constFirst().text.startsWith(QLatin1String("Can Not Open COM4.")));
    QVERIFY(r.prompts.asked.constFirst().text.endsWith(QStringLiteral("Device: ") + file));
    QVERIFY(!r.console()->isPortOpen());
    QVERIFY(r.console()->transmitText().isEmpty());
    QCOMPARE(r.portState(), QStringLiteral("COM4: notes.txt closed"));
    // The file is as it was.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a device\n"));

    r.inComFrame([&] {
        r.typeDevice(dir.filePath(QStringLiteral("missing")));
        QTest::mouseClick(control<QPushButton>(r.d, "comPortOkButton"), Qt::LeftButton);
    });
    r.send(QStringLiteral("abc"));
    QCOMPARE(r.prompts.titles().size(), 2);
    QVERIFY(r.prompts.asked.constLast().text.contains(QLatin1String("Port does Not Exist.")));
}

// The rates after 57600 are picked from the list like the others and reach
// the device's line.
void TestDeviceChoice::fastRateFromTheList()
{
    Rig r;
    auto *rates = control<QListWidget>(r.d, "baudList");
    r.inComFrame([&] {
        const QList<QListWidgetItem *> found = rates->findItems(QStringLiteral("115200"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        rates->scrollToItem(found.constFirst());
        QTest::mouseClick(rates->viewport(), Qt::LeftButton, {}, rates->visualItemRect(found.constFirst()).center());
        QTest::mouseClick(control<QPushButton>(r.d, "comPortOkButton"), Qt::LeftButton);
    });
    QCOMPARE(control<QLabel>(r.console(), "statusLine")->text(), QStringLiteral("  - Com1@115200,N,8,1 ")); // no board chosen yet
    r.send(QStringLiteral("fast"));
    QCOMPARE(r.pty->read(5), QByteArray("fast\r"));
    LineSettings line;
    QVERIFY(readLineSettings(r.pty->masterFd(), line));
    QCOMPARE(line.baud, 115200);
}

void TestDeviceChoice::pickedDeviceKeptByItsStableName_data()
{
    QTest::addColumn<bool>("mouse"); // picked from the open list with the mouse, else with the arrow key
    QTest::newRow("mouse") << true;
    QTest::newRow("keys") << false;
}

// A device present under a stable name (a link in a by-id folder) that
// differs from its kernel path: picking it remembers the stable name, so
// that the choice follows the device when it is plugged in again under
// another kernel name.
void TestDeviceChoice::pickedDeviceKeptByItsStableName()
{
    QFETCH(bool, mouse);
    Pty board;
    QTemporaryDir byId;
    const QString stableName = byId.filePath(QStringLiteral("usb-Quellith_VQB870-if00-port0"));
    QVERIFY(QFile::link(board.slavePath(), stableName));
    const QList<SerialDevice> present
        = describeDevices({{board.slavePath(), QStringLiteral("VQB870"), QStringLiteral("Quellith")}},
                          stableLinksIn(byId.path()));

    DevicePanel panel(nullptr);
    panel.resize(400, 200);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.start(2, present);
    auto *box = control<QComboBox>(&panel, "deviceBox");
    QCOMPARE(box->currentText(), QStringLiteral("Automatic"));
    const QString label = QFileInfo(board.slavePath()).fileName() + QStringLiteral(" - VQB870 (Quellith)");
    QCOMPARE(box->itemText(1), label);
    if (mouse) {
        // The list opens from the arrow at the box's right end.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        // The list takes no click in its first moments (the double-click
        // time), lest the click that opened it choose an item: clicked
        // until it takes one.
        const QPoint item = list->visualRect(box->model()->index(1, 0)).center();
        const auto click = [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
            return !list->isVisible();
        };
        QTRY_VERIFY(click());
    } else {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
    }
    QCOMPARE(box->currentText(), label);
    QCOMPARE(control<QLabel>(&panel, "deviceDetail")->text(), stableName + QLatin1Char('\n') + board.slavePath());
    panel.commit();

    QCOMPARE(DeviceChoices::chosen(2), stableName);
    const QSettings onDisk(settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("Ports/com2")).toString(), stableName);
    // The next visit shows the device picked.
    panel.start(2, present);
    QCOMPARE(box->currentText(), label);
}

QTEST_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"
