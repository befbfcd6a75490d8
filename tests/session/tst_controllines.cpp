// SPDX-License-Identifier: GPL-3.0-or-later
// The control lines as the program keeps them, against a port double that
// records the line calls and says what the lines are.

#include "session/controllines.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A port whose lines the test sets. It raises DTR and RTS when it opens, as
// every real port does.
class FakeLinePort : public LinePort
{
public:
    std::optional<quint8> lines = quint8(0);
    bool reports = false;
    QString reason;
    bool refuse = false;
    bool dtr = true;
    bool rts = true;
    bool breaking = false;
    QStringList calls;
    int reads = 0;

    void open()
    {
        dtr = rts = true;
        calls.clear();
    }
    std::optional<quint8> inputLines() override
    {
        ++reads;
        return lines;
    }
    bool reportsInputLines() const override { return reports; }
    QString linesUnavailableReason() const override { return reason; }
    bool setOutputLine(OutputLine line, bool on) override
    {
        calls << QStringLiteral("%1 %2").arg(line == OutputLine::Dtr ? "DTR" : "RTS", on ? "on" : "off");
        if (refuse || !reason.isEmpty())
            return false;
        (line == OutputLine::Dtr ? dtr : rts) = on;
        return true;
    }
    bool setBreak(bool on) override
    {
        calls << QStringLiteral("break %1").arg(on ? "on" : "off");
        if (refuse || !reason.isEmpty())
            return false;
        breaking = on;
        return true;
    }
};
} // namespace

class TestControlLines : public QObject
{
    Q_OBJECT
private slots:
    void inputsArePolledWhileOpen();
    void reportedInputsNeedNoPolling();
    void unavailableLines_data();
    void unavailableLines();
    void switchesHoldAcrossReopen();
    void handshakeLinesAreLeftToIt_data();
    void handshakeLinesAreLeftToIt();
    void changesWhileClosedWaitForTheOpen();
    void refusedChangeIsFailed();
};

void TestControlLines::inputsArePolledWhileOpen()
{
    FakeLinePort port;
    port.lines = InputLines::ClearToSend;
    ControlLines lines(port);
    QSignalSpy changed(&lines, &ControlLines::changed);

    lines.portOpened();
    QVERIFY(lines.inputsAvailable());
    QCOMPARE(lines.inputs(), quint8(InputLines::ClearToSend));
    QVERIFY(lines.isPolling());

    // The board drops CTS and raises DSR and DCD: seen on the timer alone.
    changed.clear();
    port.lines = InputLines::DataSetReady | InputLines::CarrierDetect;
    QTRY_COMPARE(lines.inputs(), quint8(InputLines::DataSetReady | InputLines::CarrierDetect));
    QCOMPARE(changed.count(), 1);

    // Reads that find nothing new tell nothing.
    const int reads = port.reads;
    QTRY_VERIFY(port.reads > reads + 2);
    QCOMPARE(changed.count(), 1);

    // Closed: nothing is read, and the lamps show nothing.
    lines.portClosed();
    QVERIFY(!lines.isPolling());
    QVERIFY(!lines.inputsAvailable());
    QCOMPARE(lines.inputs(), quint8(0));
    QCOMPARE(lines.unavailableReason(), QStringLiteral("The port is closed."));
    QCOMPARE(changed.count(), 2);
}

void TestControlLines::reportedInputsNeedNoPolling()
{
    FakeLinePort port;
    port.reports = true;
    ControlLines lines(port);
    lines.portOpened();
    QVERIFY(lines.inputsAvailable());
    QVERIFY(!lines.isPolling());
    QCOMPARE(lines.inputs(), quint8(0));

    port.lines = InputLines::RingIndicator;
    lines.inputsReported();
    QCOMPARE(lines.inputs(), quint8(InputLines::RingIndicator));
    port.lines = 0;
    lines.inputsReported();
    QCOMPARE(lines.inputs(), quint8(0));
}

void TestControlLines::unavailableLines_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("pseudo-terminal") << "A pseudo-terminal has no control lines.";
    QTest::newRow("raw tcp") << "A tcp:// port carries data only.";
}

// A port without lines says why, is not read again, and nothing it is
// asked fails anything: the wish is kept.
void TestControlLines::unavailableLines()
{
    QFETCH(QString, reason);
    FakeLinePort port;
    port.lines = std::nullopt;
    port.reason = reason;
    ControlLines lines(port);
    lines.portOpened();
    QVERIFY(lines.isOpen());
    QVERIFY(!lines.inputsAvailable());
    QCOMPARE(lines.unavailableReason(), reason);
    QVERIFY(!lines.isPolling());

    QCOMPARE(lines.set(OutputLine::Dtr, false), ControlLines::Result::Unavailable);
    QVERIFY(!lines.isOn(OutputLine::Dtr));
    QCOMPARE(lines.setBreak(true), ControlLines::Result::Unavailable);
}

void TestControlLines::switchesHoldAcrossReopen()
{
    FakeLinePort port;
    ControlLines lines(port);
    port.open();
    lines.portOpened();
    QVERIFY(port.calls.isEmpty()); // both on: the port's own opening state

    QCOMPARE(lines.set(OutputLine::Dtr, false), ControlLines::Result::Done);
    QCOMPARE(lines.set(OutputLine::Rts, false), ControlLines::Result::Done);
    QVERIFY(!port.dtr && !port.rts);

    // A settings change closes the port and the next write opens it: the
    // lines come up raised and are put off again.
    lines.portClosed();
    port.open();
    lines.portOpened();
    QCOMPARE(port.calls, QStringList({"DTR off", "RTS off"}));
    QVERIFY(!port.dtr && !port.rts);

    // Switched on again: the next open leaves them as the port raises them.
    lines.set(OutputLine::Dtr, true);
    lines.set(OutputLine::Rts, true);
    lines.portClosed();
    port.open();
    lines.portOpened();
    QVERIFY(port.calls.isEmpty());
    QVERIFY(port.dtr && port.rts);
}

void TestControlLines::handshakeLinesAreLeftToIt_data()
{
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<bool>("dtrDsr");
    QTest::addColumn<QStringList>("atOpen");
    QTest::newRow("no handshake") << false << false << QStringList{"DTR off", "RTS off"};
    QTest::newRow("CTS/RTS drives RTS") << true << false << QStringList{"DTR off"};
    QTest::newRow("DTR/DSR drives DTR") << false << true << QStringList{"RTS off"};
    QTest::newRow("both") << true << true << QStringList{};
}

void TestControlLines::handshakeLinesAreLeftToIt()
{
    QFETCH(bool, rtsCts);
    QFETCH(bool, dtrDsr);
    QFETCH(QStringList, atOpen);
    FakeLinePort port;
    ControlLines lines(port);
    lines.set(OutputLine::Dtr, false);
    lines.set(OutputLine::Rts, false);

    QSignalSpy changed(&lines, &ControlLines::changed);
    lines.setHandshake(rtsCts, dtrDsr);
    QCOMPARE(changed.count(), (rtsCts || dtrDsr) ? 1 : 0);
    QCOMPARE(lines.drivenByHandshake(OutputLine::Rts), rtsCts);
    QCOMPARE(lines.drivenByHandshake(OutputLine::Dtr), dtrDsr);

    port.open();
    lines.portOpened();
    QCOMPARE(port.calls, atOpen);
}

// Clicked while closed: kept, and applied when the port opens.
void TestControlLines::changesWhileClosedWaitForTheOpen()
{
    FakeLinePort port;
    ControlLines lines(port);
    QSignalSpy changed(&lines, &ControlLines::changed);
    QCOMPARE(lines.set(OutputLine::Rts, false), ControlLines::Result::Kept);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(lines.setBreak(true), ControlLines::Result::Kept);
    QVERIFY(port.calls.isEmpty());
    port.open();
    lines.portOpened();
    QCOMPARE(port.calls, QStringList{"RTS off"});
}

void TestControlLines::refusedChangeIsFailed()
{
    FakeLinePort port;
    ControlLines lines(port);
    lines.portOpened();
    port.refuse = true;
    QCOMPARE(lines.set(OutputLine::Dtr, false), ControlLines::Result::Failed);
    QCOMPARE(lines.setBreak(true), ControlLines::Result::Failed);
}

QTEST_GUILESS_MAIN(TestControlLines)
#include "tst_controllines.moc"
