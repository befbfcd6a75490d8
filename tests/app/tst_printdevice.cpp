// SPDX-License-Identifier: GPL-3.0-or-later
// `vantor --print-device`, the real program as scripts/run starts it: the
// device COM1 reaches, with no display and beside a running copy.

#include "serial/devices.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestPrintDevice : public QObject
{
    Q_OBJECT
private slots:
    void printsTheDeviceOfCom1_data();
    void printsTheDeviceOfCom1();
};

void TestPrintDevice::printsTheDeviceOfCom1_data()
{
    QTest::addColumn<QString>("chosen");      // in the settings file; empty: none
    QTest::addColumn<QString>("environment"); // VANTOR_COM1; empty: unset
    QTest::addColumn<QString>("expected");    // empty: what the program finds by itself

    QTest::newRow("chosen path") << QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0") << QString()
                                 << QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    // Stored as the user typed it: the program reads the scheme in any case.
    QTest::newRow("chosen Tcp://") << QStringLiteral("Tcp://bench-pc:3001") << QString()
                                   << QStringLiteral("Tcp://bench-pc:3001");
    QTest::newRow("chosen rfc2217://") << QStringLiteral("rfc2217://10.0.0.7:2000") << QString()
                                       << QStringLiteral("rfc2217://10.0.0.7:2000");
    QTest::newRow("environment wins") << QStringLiteral("Tcp://bench-pc:3001") << QStringLiteral("/tmp/board-link")
                                      << QStringLiteral("/tmp/board-link");
    QTest::newRow("environment only") << QString() << QStringLiteral("tcp://lab:4000") << QStringLiteral("tcp://lab:4000");
    QTest::newRow("none") << QString() << QString() << QString();
}

void TestPrintDevice::printsTheDeviceOfCom1()
{
    QFETCH(QString, chosen);
    QFETCH(QString, environment);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("home"));
    QDir(root.path()).mkpath(QStringLiteral("config"));
    QDir(root.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!chosen.isEmpty()) {
        // Where and how the program keeps the choice.
        QSettings settings(root.filePath(QStringLiteral("config/Quellith/Vantor.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Ports/com1"), chosen);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    for (int n = 1; n <= 4; ++n)
        env.remove(QStringLiteral("VANTOR_COM%1").arg(n));
    if (!environment.isEmpty())
        env.insert(QStringLiteral("VANTOR_COM1"), environment);
    // No display: a window application would end here with a platform error.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTOR_EXE), {QStringLiteral("--print-device")});
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), expected + QLatin1Char('\n'));
    QCOMPARE(program.exitCode(), expected.isEmpty() ? 1 : 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
    // It took no single-instance lock and opened no raise socket.
    QCOMPARE(QDir(root.filePath(QStringLiteral("run"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_GUILESS_MAIN(TestPrintDevice)
#include "tst_printdevice.moc"
