// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/seriallink.h"
#include "common/linesettings.h"
#include "common/pty.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class TestSerialLink : public QObject
{
    Q_OBJECT
private slots:
    void settingsReachTheLine_data();
    void settingsReachTheLine();
    void invalidSettingsAreRefused_data();
    void invalidSettingsAreRefused();
    void vanishedDeviceIsOpenedAgainWhenBack();
    void closingStopsTheLookOut();
    void pseudoTerminalNamedDirectlyIsNotLookedFor();
    void staleLinkIsNotOpenedIntoAnotherTerminal();
};

namespace {

SerialLink::Settings settingsFor(const Pty &pty, const QString &line, bool rtsCts = false)
{
    qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit());
    SerialLink::Settings s;
    s.portNumber = 1;
    s.settings = line;
    s.rtsCts = rtsCts;
    return s;
}

} // namespace

void TestSerialLink::settingsReachTheLine_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("format"); // parity letter, data bits, stop bits as kept; empty: not checked

    QTest::newRow("9600, the start-up rate") << "9600,N,8,1" << false << 9600 << "N81";
    QTest::newRow("57600, the last of the first list") << "57600,N,8,1" << false << 57600 << "N81";
    QTest::newRow("115200") << "115200,N,8,1" << false << 115200 << "N81";
    QTest::newRow("230400") << "230400,N,8,1" << false << 230400 << "N81";
    QTest::newRow("460800") << "460800,N,8,1" << false << 460800 << "N81";
    QTest::newRow("921600, with RTS/CTS") << "921600,N,8,2" << true << 921600 << "N82";
    // A pseudo-terminal has no line: whether it keeps these is the kernel's
    // business, and opening must not fail on them.
    QTest::newRow("even, seven bits") << "9600,E,7,1" << false << 9600 << "";
    QTest::newRow("odd, seven bits, two stops") << "2400,O,7,2" << false << 2400 << "";
    QTest::newRow("mark") << "19200,M,8,1" << false << 19200 << "";
    QTest::newRow("space") << "19200,S,7,1" << false << 19200 << "";
}

void TestSerialLink::settingsReachTheLine()
{
    QFETCH(QString, settings);
    QFETCH(bool, rtsCts);
    QFETCH(int, baud);
    QFETCH(QString, format);
    Pty pty;
    QVERIFY(pty.isValid());
    SerialLink link;
    QVERIFY2(link.open(settingsFor(pty, settings, rtsCts)), qPrintable(link.errorString()));
    LineSettings line;
    QVERIFY(readLineSettings(pty.masterFd(), line));
    QCOMPARE(line.baud, baud);
    if (!format.isEmpty()) {
        QCOMPARE(QString(QLatin1Char(line.parity)) + QString::number(line.dataBits) + QString::number(line.stopBits),
                 format);
        QCOMPARE(line.rtsCts, rtsCts);
    }
    // Bytes go through at that rate.
    QVERIFY(link.write("AB\r"));
    QCOMPARE(pty.read(3), QByteArray("AB\r"));
}

void TestSerialLink::invalidSettingsAreRefused_data()
{
    QTest::addColumn<QString>("settings");
    QTest::newRow("no rate") << ",N,8,1";
    QTest::newRow("a rate that is no number") << "fast,N,8,1";
    QTest::newRow("unknown parity") << "9600,X,8,1";
    QTest::newRow("nine data bits") << "9600,N,9,1";
    QTest::newRow("three stop bits") << "9600,N,8,3";
    QTest::newRow("a field missing") << "9600,N,8";
}

// Settings that mean nothing are refused on any device, a pseudo-terminal
// too, and the port stays closed.
void TestSerialLink::invalidSettingsAreRefused()
{
    QFETCH(QString, settings);
    Pty pty;
    SerialLink link;
    QVERIFY(!link.open(settingsFor(pty, settings)));
    QCOMPARE(link.error(), SettingsRejected);
    QVERIFY(!link.isOpen());
    QCOMPARE(link.errorString(), QStringLiteral("The settings %1 are not valid.").arg(settings));
}

// A device reached by a link of its own, as the simulator makes one:
// unplugged, the link is left dangling (and another test running beside this
// one may be given the old pseudo-terminal's number); plugged in again, the
// link is made anew.
struct LinkedDevice
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("board"));
    std::unique_ptr<Pty> pty = std::make_unique<Pty>();

    LinkedDevice()
    {
        QFile::link(pty->slavePath(), name);
        qputenv("VANTOR_COM1", name.toLocal8Bit());
    }
    void unplug() { pty->closeMaster(); }
    void plugIn()
    {
        pty = std::make_unique<Pty>();
        QFile::remove(name);
        QFile::link(pty->slavePath(), name);
    }
};

// Unplugged, the port closes at once and says so; plugged in again, it
// opens by itself with the settings it had, and what the device sends
// arrives without anything being written first.
void TestSerialLink::vanishedDeviceIsOpenedAgainWhenBack()
{
    LinkedDevice device;
    SerialLink link;
    QSignalSpy vanished(&link, &SerialLink::vanished);
    QSignalSpy reconnected(&link, &SerialLink::reconnected);
    SerialLink::Settings settings;
    settings.settings = QStringLiteral("115200,N,8,1");
    QVERIFY2(link.open(settings), qPrintable(link.errorString()));

    device.unplug();
    QTRY_COMPARE(vanished.count(), 1);
    QVERIFY(!link.isOpen());
    QVERIFY(link.isAwaitingDevice());
    QTest::qWait(1200); // looked for, not there: nothing happens
    QCOMPARE(reconnected.count(), 0);
    QCOMPARE(vanished.count(), 1);

    device.plugIn();
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 3000);
    QVERIFY(link.isOpen());
    QVERIFY(!link.isAwaitingDevice());
    LineSettings line;
    QVERIFY(readLineSettings(device.pty->masterFd(), line));
    QCOMPARE(line.baud, 115200);

    QSignalSpy received(&link, &SerialLink::received);
    QVERIFY(device.pty->write("P=100\r"));
    QTRY_VERIFY(received.count() > 0);
    QCOMPARE(link.takeAll(), QByteArray("P=100\r"));
    QVERIFY(link.write("? P\r"));
    QCOMPARE(device.pty->read(4), QByteArray("? P\r"));
}

// A port closed on purpose (a settings change) is not looked for: the next
// write opens it with the settings of that moment.
void TestSerialLink::closingStopsTheLookOut()
{
    LinkedDevice device;
    SerialLink link;
    QSignalSpy reconnected(&link, &SerialLink::reconnected);
    SerialLink::Settings settings;
    settings.settings = QStringLiteral("9600,N,8,1");
    QVERIFY2(link.open(settings), qPrintable(link.errorString()));
    device.unplug();
    QTRY_VERIFY(link.isAwaitingDevice());
    link.close();
    QVERIFY(!link.isAwaitingDevice());
    device.plugIn();
    QTest::qWait(1200);
    QCOMPARE(reconnected.count(), 0);
    QVERIFY(!link.isOpen());

    // An open that fails while the device is away keeps looking for it.
    QVERIFY2(link.open(settings), qPrintable(link.errorString()));
    device.unplug();
    QTRY_VERIFY(link.isAwaitingDevice());
    QVERIFY(!link.open(settings));
    QCOMPARE(link.error(), InvalidPort);
    QVERIFY(link.isAwaitingDevice());
    device.plugIn();
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 3000);
}

// A pseudo-terminal named directly is not looked for: its number goes to the
// next terminal opened on the machine, which may be anyone's.
void TestSerialLink::pseudoTerminalNamedDirectlyIsNotLookedFor()
{
    auto pty = std::make_unique<Pty>();
    SerialLink link;
    QSignalSpy vanished(&link, &SerialLink::vanished);
    QVERIFY2(link.open(settingsFor(*pty, QStringLiteral("9600,N,8,1"))), qPrintable(link.errorString()));
    pty->closeMaster();
    QTRY_COMPARE(vanished.count(), 1);
    QVERIFY(!link.isAwaitingDevice());
    QVERIFY(!link.isOpen());
}

// The device behind a link went away and another program was given its
// pseudo-terminal's number: the old link leads to that program's terminal.
// An open through it (the next line typed) fails as for a missing device,
// nothing reaches that terminal, and the link is still looked for. Made
// anew, it is the device again.
void TestSerialLink::staleLinkIsNotOpenedIntoAnotherTerminal()
{
    LinkedDevice device;
    SerialLink link;
    QSignalSpy vanished(&link, &SerialLink::vanished);
    QSignalSpy reconnected(&link, &SerialLink::reconnected);
    SerialLink::Settings settings;
    settings.settings = QStringLiteral("9600,N,8,1");
    QVERIFY2(link.open(settings), qPrintable(link.errorString()));
    const QString number = device.pty->slavePath();
    device.unplug();
    QTRY_COMPARE(vanished.count(), 1);

    const std::unique_ptr<Pty> other = takePtyNumber(number);
    if (!other)
        QSKIP("another program was given the freed pseudo-terminal number first");
    QCOMPARE(QFile::symLinkTarget(device.name), number);

    QVERIFY(!link.open(settings));
    QCOMPARE(link.error(), InvalidPort);
    QVERIFY2(link.errorString().contains(QLatin1String("another program")), qPrintable(link.errorString()));
    QVERIFY(!link.isOpen());
    QVERIFY(link.isAwaitingDevice());
    QVERIFY(!link.write("typed\r"));
    QTest::qWait(1200); // looked for meanwhile: still not opened
    QCOMPARE(reconnected.count(), 0);
    QVERIFY(!link.isOpen());
    QCOMPARE(other->drain(200), QByteArray());

    // The link made anew, to that very terminal: the device is back.
    QFile::remove(device.name);
    QVERIFY(QFile::link(other->slavePath(), device.name));
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 5000);
    QVERIFY(link.write("back\r"));
    QCOMPARE(other->read(5), QByteArray("back\r"));
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
