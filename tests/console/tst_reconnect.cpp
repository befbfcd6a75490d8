// SPDX-License-Identifier: GPL-3.0-or-later
// A board that goes away and comes back: the simulator killed and started
// again behind the same name, as an adapter unplugged and plugged in.

#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/programrig.h"
#include "ui/console/console.h"
#include "ui/console/statuslight.h"
#include "common/pty.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class TestReconnect : public QObject
{
    Q_OBJECT
private slots:
    void boardBackWithoutTyping();
    void typingNeverReachesAnotherProgramsTerminal();
};

namespace {

// vantor-sim playing the stepper board behind a link of the test's own.
class Simulator
{
public:
    explicit Simulator(const QString &link)
        : m_link(link)
    {
    }
    ~Simulator() { stop(); }

    bool start()
    {
        m_process.start(QStringLiteral(VANTOR_SIM_EXE), {QStringLiteral("--board"), QStringLiteral("370/140"),
                                                         QStringLiteral("--link"), m_link});
        // The first line names the device once the link is in place.
        return m_process.waitForStarted() && m_process.waitForReadyRead(10000);
    }
    // As a pulled plug: no chance to tidy up.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            kill();
    }

private:
    QString m_link;
    QProcess m_process;
};

} // namespace

void TestReconnect::boardBackWithoutTyping()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com1"));
    Simulator sim(link);
    QVERIFY(sim.start());
    ProgramRig r;
    qputenv("VANTOR_COM1", link.toLocal8Bit());
    Console *console = r.console();
    auto *input = control<QLineEdit>(console, "inputLine");
    auto *portState = control<QAbstractButton>(r.main->statusBar(), "portState");

    QTest::keyClicks(input, QStringLiteral("one"));
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY(console->receiveText().contains(QLatin1String("one<13>")));
    QCOMPARE(portState->text(), QStringLiteral("COM1: com1 open"));

    // Gone: seen without typing.
    sim.kill();
    QTRY_VERIFY(console->receiveText().endsWith(QLatin1String("--<disconnected>--\r\n")));
    QCOMPARE(console->sendLightColor(), StatusLight::Closed);
    QCOMPARE(console->receiveLightColor(), StatusLight::Closed);
    QCOMPARE(portState->text(), QStringLiteral("COM1: com1 disconnected"));
    QVERIFY(r.prompts.asked.isEmpty());

    // Back: open again by itself, and the board answers the next line.
    QVERIFY(sim.start());
    QTRY_VERIFY_WITH_TIMEOUT(console->receiveText().endsWith(QLatin1String("--<reconnected>--\r\n")), 5000);
    QVERIFY(console->isPortOpen());
    QCOMPARE(console->sendLightColor(), StatusLight::Green);
    QCOMPARE(portState->text(), QStringLiteral("COM1: com1 open"));
    QTest::keyClicks(input, QStringLiteral("two"));
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY2(console->receiveText().contains(QLatin1String("--<reconnected>--\r\ntwo<13>")), qPrintable(console->receiveText()));
    QVERIFY(r.prompts.asked.isEmpty());
}

// The board went away and another program got its pseudo-terminal's
// number, which the simulator's old link still names: a line typed then is
// refused as for a missing port, reaches nobody, and the port stays
// "disconnected" until the simulator is back.
void TestReconnect::typingNeverReachesAnotherProgramsTerminal()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com1"));
    Simulator sim(link);
    QVERIFY(sim.start());
    ProgramRig r;
    qputenv("VANTOR_COM1", link.toLocal8Bit());
    Console *console = r.console();
    auto *input = control<QLineEdit>(console, "inputLine");
    auto *portState = control<QAbstractButton>(r.main->statusBar(), "portState");
    QTest::keyClicks(input, QStringLiteral("one"));
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY(console->receiveText().contains(QLatin1String("one<13>")));
    const QString number = QFile::symLinkTarget(link);

    sim.kill();
    QTRY_VERIFY(console->receiveText().endsWith(QLatin1String("--<disconnected>--\r\n")));
    const std::unique_ptr<Pty> other = takePtyNumber(number);
    if (!other)
        QSKIP("another program was given the freed pseudo-terminal number first");

    QTest::keyClicks(input, QStringLiteral("two"));
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE(r.prompts.asked.size(), 1);
    QVERIFY2(r.prompts.asked.constFirst().text.contains(QLatin1String("Port does Not Exist.")),
             qPrintable(r.prompts.asked.constFirst().text));
    QCOMPARE(other->drain(300), QByteArray());
    QVERIFY(!console->isPortOpen());
    QCOMPARE(console->sendLightColor(), StatusLight::Closed);
    QCOMPARE(portState->text(), QStringLiteral("COM1: com1 disconnected"));
    QVERIFY(!console->transmitText().contains(QLatin1String("two")));

    QVERIFY(sim.start());
    QTRY_VERIFY_WITH_TIMEOUT(console->receiveText().endsWith(QLatin1String("--<reconnected>--\r\n")), 5000);
    QCOMPARE(other->drain(100), QByteArray());
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
