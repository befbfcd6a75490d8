// SPDX-License-Identifier: GPL-3.0-or-later
// Which device a port number reaches: the devices present in their order,
// their stable names, the user's remembered choice and the environment.

#include "serial/devices.h"
#include "common/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Tests how serial devices are listed, counted onto port numbers, given stable and short names,
// and resolved from the user's choice or the environment; each test builds its own input, so no
// real hardware is needed.
class TestDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void devicesInCountingOrder_data();
    void devicesInCountingOrder();
    void automaticDevice_data();
    void automaticDevice();
    void stableLinksInAFolder();
    void ttyDevicesFromSysfs();
    void shortNames_data();
    void shortNames();
    void choiceIsRememberedOnDisk();
    void environmentWinsOverChoice();
};

namespace {

using Links = QHash<QString, QString>;

// Stable names in the test data take this prefix; only stableLinksInAFolder and
// ttyDevicesFromSysfs make real files.
const QString byId = QStringLiteral("/dev/serial/by-id/");

// Gives each location the description "desc " plus its last path part and the maker "maker", e.g.
// "/dev/ttyUSB0" gets "desc ttyUSB0". devicesInCountingOrder rebuilds the expected label from
// these same values.
QList<DeviceFacts> facts(const QStringList &locations)
{
    QList<DeviceFacts> list;
    for (const QString &l : locations)
        list.append({l, QStringLiteral("desc ") + l.section(QLatin1Char('/'), -1), QStringLiteral("maker")});
    return list;
}

// Keeps the order describeDevices returned, so comparing the lists checks the counting order as
// well as the names.
QStringList stableNames(const QList<SerialDevice> &devices)
{
    QStringList names;
    for (const SerialDevice &d : devices)
        names.append(d.stableName);
    return names;
}

} // namespace

void TestDevices::initTestCase()
{
    // Runs once before any choice is written, so the choose() calls in init and the tests below go
    // to the settings folder it sets up.
    useOwnSettingsFolder();
}

void TestDevices::init()
{
    // Clears the environment and the remembered choice for ports 1 to 4 before each test.
    // resolveDevice reads both, so a value left by environmentWinsOverChoice or
    // choiceIsRememberedOnDisk would change a later test.
    for (int n = 1; n <= 4; ++n) {
        qunsetenv(qPrintable(QStringLiteral("VANTOR_COM%1").arg(n)));
        DeviceChoices::choose(n, QString());
    }
}

void TestDevices::devicesInCountingOrder_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<Links>("links");
    QTest::addColumn<QStringList>("expected"); // stable names, in counting order

    // USB devices come first, sorted by their number (2 before 10, not by text), then ACM, then
    // the rest, with ttyAMA0 before ttyS0.
    QTest::newRow("USB, then ACM, then the others; by number, not by text")
        << QStringList{"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyAMA0"} << Links{}
        << QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyAMA0", "/dev/ttyS0"};
    // Only ttyUSB1 has a link, so only it takes the link as its stable name; ttyUSB0 keeps its
    // kernel path.
    QTest::newRow("a stable name where a link points to the device")
        << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}
        << Links{{byId + "usb-FTDI_FT232R_A1-if00-port0", "/dev/ttyUSB1"}}
        << QStringList{"/dev/ttyUSB0", byId + "usb-FTDI_FT232R_A1-if00-port0"};
    // The two links are listed with usb-b first, and usb-a is still expected.
    QTest::newRow("two links to one device: the first by name, whatever the folder's order")
        << QStringList{"/dev/ttyACM0"}
        << Links{{byId + "usb-b", "/dev/ttyACM0"}, {byId + "usb-a", "/dev/ttyACM0"}}
        << QStringList{byId + "usb-a"};
    // A link only renames a device that is present; it never adds one.
    QTest::newRow("a link to a device not present is no device")
        << QStringList{"/dev/ttyUSB0"} << Links{{byId + "usb-gone", "/dev/ttyUSB7"}}
        << QStringList{"/dev/ttyUSB0"};
    QTest::newRow("nothing present") << QStringList{} << Links{{byId + "usb-gone", "/dev/ttyUSB7"}} << QStringList{};
}

void TestDevices::devicesInCountingOrder()
{
    QFETCH(QStringList, present);
    QFETCH(Links, links);
    QFETCH(QStringList, expected);
    const QList<SerialDevice> devices = describeDevices(facts(present), links);
    QCOMPARE(stableNames(devices), expected);
    for (const SerialDevice &d : devices) {
        // The kernel's name, what the system says and the maker go with it.
        QVERIFY(present.contains(d.location));
        const QString name = d.location.section(QLatin1Char('/'), -1);
        // For "/dev/ttyUSB0" the expected label is "ttyUSB0 - desc ttyUSB0 (maker)".
        QCOMPARE(d.label(), name + QStringLiteral(" - desc ") + name + QStringLiteral(" (maker)"));
    }
}

void TestDevices::automaticDevice_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<Links>("links");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expected");

    // Counting gives COM1 to ttyUSB0 and COM2 to ttyACM0; the two ttyS ports get no number.
    const QStringList mixed{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyUSB0"};
    QTest::newRow("COM1: the USB adapter") << mixed << Links{} << 1 << "/dev/ttyUSB0";
    QTest::newRow("COM2: the ACM adapter") << mixed << Links{} << 2 << "/dev/ttyACM0";
    // Built-in ports are listed by most PCs with nothing behind them: never
    // counted, so a port number without an adapter has no device.
    QTest::newRow("COM3: built-in ports are not counted") << mixed << Links{} << 3 << "";
    QTest::newRow("only built-in ports") << QStringList{"/dev/ttyS0"} << Links{} << 1 << "";
    QTest::newRow("nothing present") << QStringList{} << Links{} << 1 << "";
    // Numbering starts at 1, so port 0 never reaches a device.
    QTest::newRow("port number 0") << mixed << Links{} << 0 << "";
    // The stable name is returned instead of the location.
    QTest::newRow("the stable name, so that the device is found again")
        << QStringList{"/dev/ttyUSB0"} << Links{{byId + "usb-X", "/dev/ttyUSB0"}} << 1 << byId + "usb-X";
}

void TestDevices::automaticDevice()
{
    QFETCH(QStringList, present);
    QFETCH(Links, links);
    QFETCH(int, port);
    QFETCH(QString, expected);
    QCOMPARE(::automaticDevice(port, describeDevices(facts(present), links)), expected);
}

void TestDevices::stableLinksInAFolder()
{
    QTemporaryDir dir;
    // A plain empty file stands for the device, so a link to it resolves.
    QFile device(dir.filePath(QStringLiteral("ttyFAKE0")));
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    QVERIFY(QFile::link(device.fileName(), dir.filePath(QStringLiteral("usb-Maker_Board_1-if00"))));
    // A dangling link: its target ttyGONE is never created.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("ttyGONE")), dir.filePath(QStringLiteral("usb-gone"))));
    const Links links = stableLinksIn(dir.path());
    // The dangling link and the device itself are not stable names.
    QCOMPARE(links.size(), 1);
    QCOMPARE(links.value(dir.filePath(QStringLiteral("usb-Maker_Board_1-if00"))), device.fileName());
    // A folder that does not exist gives no links instead of an error.
    QVERIFY(stableLinksIn(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

// The kernel's tty class folder, as sysfs lays it out: each tty a folder
// (a link there), with "device" and its "driver" for those with hardware.
void TestDevices::ttyDevicesFromSysfs()
{
    QTemporaryDir sys;
    QDir root(sys.path());
    // Each of these gets device/driver, the layout of a tty that has hardware. In "ttyTHS!1" the
    // "!" stands for "/", as sysfs writes it.
    const QStringList bound{QStringLiteral("ttyUSB10"), QStringLiteral("ttyS0"), QStringLiteral("ttyUSB2"),
                            QStringLiteral("ttyACM0"), QStringLiteral("ttyTHS!1")};
    for (const QString &name : bound)
        QVERIFY(root.mkpath(name + QStringLiteral("/device/driver")));
    // A virtual console, the console and ptmx, and a device its driver left.
    for (const QString &name : {QStringLiteral("tty0"), QStringLiteral("console"), QStringLiteral("ptmx")})
        QVERIFY(root.mkpath(name + QStringLiteral("/power")));
    // ttyUSB3 has a device but no driver, so it is expected to be left out.
    QVERIFY(root.mkpath(QStringLiteral("ttyUSB3/device")));
    // ttyUSB5 is a link to ttyUSB2's folder and is still listed, under its own name.
    QVERIFY(QFile::link(sys.filePath(QStringLiteral("ttyUSB2")), sys.filePath(QStringLiteral("ttyUSB5"))));

    QStringList locations;
    for (const DeviceFacts &f : ttyDevicesIn(sys.path()))
        locations.append(f.location);
    // Sorted as text here (USB10 before USB2); the numeric sort is done later by describeDevices.
    QCOMPARE(locations, QStringList({QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyS0"),
                                     QStringLiteral("/dev/ttyTHS/1"), QStringLiteral("/dev/ttyUSB10"),
                                     QStringLiteral("/dev/ttyUSB2"), QStringLiteral("/dev/ttyUSB5")}));
    // Counted as always: USB adapters by number, built-in ports never.
    const QList<SerialDevice> counted = describeDevices(ttyDevicesIn(sys.path()), Links());
    // The USB devices take ports 1 to 3 (USB2, USB5, USB10) and ACM0 takes port 4.
    QCOMPARE(::automaticDevice(1, counted), QStringLiteral("/dev/ttyUSB2"));
    QCOMPARE(::automaticDevice(4, counted), QStringLiteral("/dev/ttyACM0"));
    // ttyTHS/1 is counted at port 5, while ttyS0 is never counted, so port 6 has no device.
    QCOMPARE(::automaticDevice(5, counted), QStringLiteral("/dev/ttyTHS/1"));
    QCOMPARE(::automaticDevice(6, counted), QString());
    QVERIFY(ttyDevicesIn(sys.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestDevices::shortNames_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a device") << "/dev/ttyUSB0" << "ttyUSB0";
    QTest::newRow("a pseudo-terminal") << "/dev/pts/3" << "pts/3";
    QTest::newRow("a link of the user's") << "/tmp/lab/com1" << "com1";
    QTest::newRow("RFC 2217") << "rfc2217://lab-pc:3001" << "lab-pc:3001";
    QTest::newRow("raw TCP, any case") << "TCP://10.0.0.5:4000" << "10.0.0.5:4000";
    QTest::newRow("nothing") << "" << "";
}

void TestDevices::shortNames()
{
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QCOMPARE(deviceShortName(device), expected);
}

// A choice is written to the settings file at once, where the next run of
// the program reads it; forgetting it removes it there too.
void TestDevices::choiceIsRememberedOnDisk()
{
    const QString chosen = byId + QStringLiteral("usb-FTDI_FT232R_A1-if00-port0");
    DeviceChoices::choose(2, chosen);
    QCOMPARE(DeviceChoices::chosen(2), chosen);
    // The choice is returned whether or not the device is present, so another device is never used
    // in its place.
    QCOMPARE(resolveDevice(2), chosen); // present or not: never another device
    // The file is read afresh to check that choose() wrote the value at once, under the key
    // Ports/com2.
    const QSettings onDisk(settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("Ports/com2")).toString(), chosen);

    // An empty choice removes the key instead of storing an empty value.
    DeviceChoices::choose(2, QString());
    const QSettings after(settingsFilePath(), QSettings::IniFormat);
    QVERIFY(!after.contains(QStringLiteral("Ports/com2")));
    QVERIFY(DeviceChoices::chosen(2).isEmpty());
}

void TestDevices::environmentWinsOverChoice()
{
    DeviceChoices::choose(1, QStringLiteral("/dev/ttyUSB3"));
    // The variable wins over the choice while it is set; once it is removed, the remembered choice
    // applies again.
    qputenv("VANTOR_COM1", "/tmp/sim/com1");
    QCOMPARE(resolveDevice(1), QStringLiteral("/tmp/sim/com1"));
    qunsetenv("VANTOR_COM1");
    QCOMPARE(resolveDevice(1), QStringLiteral("/dev/ttyUSB3"));
}

// Runs without a GUI application, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
