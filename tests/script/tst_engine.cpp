// SPDX-License-Identifier: GPL-3.0-or-later
// The download engine on its own, without a window or a port: every script
// of tests/data/scripts runs against a host that records what the engine
// asks of it, checked against NAME.steps in tests/data/engine. The host
// counts the engine's steps and stops a run that takes too many, so a script
// that never ends fails under its own name instead of at ctest's time-out.
// Set VANTOR_UPDATE_GOLDEN=1 to rewrite the .steps files (then read them
// before committing).

#include "common/goldenfiles.h"
#include "common/replyingdevice.h"
#include "common/scriptedprompts.h"
#include "core/program/globals.h"
#include "core/script/downloadengine.h"
#include "core/script/replylines.h"
#include "core/script/scripthost.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString scriptsDir = QStringLiteral(VANTOR_TEST_DATA "/scripts");
const QString stepsDir = QStringLiteral(VANTOR_TEST_DATA "/engine");

// Records each call, and each question asked meanwhile, as one line of the
// transcript, in the order they came.
class RecordingHost : public ScriptHost
{
public:
    RecordingHost(Globals &globals, const ScriptedPrompts &prompts, int budget)
        : m_g(globals), m_prompts(prompts), m_budget(budget)
    {
    }

    QString transcript;
    bool budgetRanOut = false;

    void takeQuestions()
    {
        for (; m_questions < m_prompts.asked.size(); ++m_questions)
            transcript += goldenQuestion(m_prompts.asked.at(m_questions));
    }

    // The chip of NAME.device, answering in the engine's time: a line sent
    // starts the reply afresh, and a wait lets the pieces come whose delays
    // fit in it.
    void setDevice(const QList<DeviceRule> &rules) { m_rules = rules; }
    void sendLine(const QString &line) override
    {
        record(QStringLiteral("send ") + goldenEscaped(line.toLatin1()));
        m_reply.clear();
        m_pending.clear();
        m_sent += line.toLatin1() + '\r';
        if (m_rule < m_rules.size() && m_sent.contains(m_rules.at(m_rule).trigger)) {
            m_pending = m_rules.at(m_rule++).pieces;
            m_sent.clear();
        }
    }
    QString reply() const override { return QString::fromLatin1(m_reply); }
    WaitResult waitForReply(const QString &text, qint64 timeoutMs) override
    {
        qint64 elapsed = 0;
        const auto found = [&] { return replyHolds(QString::fromLatin1(m_reply), text); };
        while (!found() && !m_pending.isEmpty() && elapsed + m_pending.first().delayMs <= timeoutMs) {
            elapsed += m_pending.first().delayMs;
            m_reply += m_pending.takeFirst().bytes;
        }
        const bool ok = found();
        record(QStringLiteral("waitreply %1 %2 ms: %3")
                   .arg(goldenEscaped(text.toLatin1()))
                   .arg(timeoutMs)
                   .arg(ok ? QStringLiteral("found") : QStringLiteral("timed out")));
        return ok ? WaitResult::Found : WaitResult::TimedOut;
    }
    void waitTicks(double n) override { record(QStringLiteral("wait %1").arg(n)); }
    bool waitBusy() const override { return false; }
    void doEvents() override { step(); }
    void selectBoard(int index) override { record(QStringLiteral("board %1").arg(index)); }
    void selectAddress(const QString &text) override { record(QStringLiteral("address ") + text); }
    void setAutoCR(bool on) override { record(QStringLiteral("autocr %1").arg(on)); }
    void setCharacterDelay(const QString &caption) override { record(QStringLiteral("chardelay ") + caption); }
    void setReceiveBuffer(const QString &caption) override { record(QStringLiteral("rxbuffer ") + caption); }
    void setTransmitBuffer(const QString &caption) override { record(QStringLiteral("txbuffer ") + caption); }
    void setReceiveNulls(bool on) override { record(QStringLiteral("nulls %1").arg(on)); }
    void closeCom() override { record(QStringLiteral("closecom")); }
    void updateComInfo() override { record(QStringLiteral("cominfo")); }
    void setControlLine(OutputLine line, bool on) override
    {
        record(QStringLiteral("line %1 %2").arg(line == OutputLine::Dtr ? QStringLiteral("DTR") : QStringLiteral("RTS"),
                                                 on ? QStringLiteral("on") : QStringLiteral("off")));
    }
    void sendBreak(int ms) override { record(QStringLiteral("break %1").arg(ms)); }

private:
    void record(const QString &what)
    {
        takeQuestions();
        transcript += what + QLatin1Char('\n');
        step();
    }
    // The engine lets events run at least once per line: a run that needs
    // more steps than the budget is taken for an endless one and stopped.
    void step()
    {
        if (--m_budget < 0 && !budgetRanOut) {
            budgetRanOut = true;
            m_g.AbortFlag = true;
        }
    }

    Globals &m_g;
    const ScriptedPrompts &m_prompts;
    qsizetype m_questions = 0;
    int m_budget;
    QList<DeviceRule> m_rules;
    qsizetype m_rule = 0;
    QByteArray m_sent; // since the last rule fired
    QByteArray m_reply;
    QList<DeviceRule::Piece> m_pending;
};

struct EngineRun
{
    QString transcript;
    bool budgetRanOut = false;
    QString workText;
};

EngineRun runEngine(const QByteArray &script, ScriptedPrompts &prompts, int budget,
                    const QByteArray &device = QByteArray())
{
    Globals globals;
    RecordingHost host(globals, prompts, budget);
    host.setDevice(parseDeviceRules(device));
    DownloadEngine engine(globals, host, prompts);
    engine.run(QString::fromLatin1(script));
    host.takeQuestions();
    EngineRun out;
    out.transcript = host.transcript;
    out.budgetRanOut = host.budgetRanOut;
    out.workText = engine.workText();
    return out;
}

constexpr int StepBudget = 20000;

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    void budgetStopsAnEndlessScript();
    void controlLineValues_data();
    void controlLineValues();
};

void TestEngine::golden_data()
{
    QTest::addColumn<QString>("name");
    const QStringList cases = QDir(scriptsDir).entryList({QStringLiteral("*.scp")}, QDir::Files, QDir::Name);
    QVERIFY(!cases.isEmpty());
    for (const QString &file : cases)
        QTest::newRow(qPrintable(file)) << file.chopped(4);
}

void TestEngine::golden()
{
    QFETCH(QString, name);
    const QByteArray script = readGoldenFile(scriptsDir + QLatin1Char('/') + name + QStringLiteral(".scp"));
    ScriptedPrompts prompts;
    loadGoldenAnswers(scriptsDir + QLatin1Char('/') + name + QStringLiteral(".answers"), prompts);

    const EngineRun run = runEngine(script, prompts, StepBudget,
                                    readGoldenFile(scriptsDir + QLatin1Char('/') + name + QStringLiteral(".device")));
    QVERIFY2(!run.budgetRanOut, "the script did not end within the step budget");
    // Every prepared answer was used: a question the script should have asked
    // and did not would leave one behind.
    QVERIFY(prompts.answers.isEmpty());
    QVERIFY(prompts.inputs.isEmpty());

    const QString expectedPath = stepsDir + QLatin1Char('/') + name + QStringLiteral(".steps");
    if (qEnvironmentVariableIsSet("VANTOR_UPDATE_GOLDEN")) {
        QFile f(expectedPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(run.transcript.toLatin1());
    }
    QCOMPARE(run.transcript, QString::fromLatin1(readGoldenFile(expectedPath)));
}

// The budget itself: a jump back to its own marker never ends by itself.
void TestEngine::budgetStopsAnEndlessScript()
{
    ScriptedPrompts prompts;
    const EngineRun run = runEngine("--<MARKER><A>\r\nX\r\n--<JUMP><A>\r\n", prompts, 300);
    QVERIFY(run.budgetRanOut);
    QVERIFY(run.transcript.count(QStringLiteral("send X\n")) > 10);
}

// The values of the control-line fields: what is taken, and what stops the
// download with its form, before anything after it is sent.
void TestEngine::controlLineValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("done"); // the step taken; empty: refused

    QTest::newRow("dtr off") << "<DTRLINE>OFF" << "line DTR off";
    QTest::newRow("dtr on, any case, blanks around") << "<dtrLine> On " << "line DTR on";
    QTest::newRow("rts off") << "<rts>off" << "line RTS off";
    QTest::newRow("break, least") << "<BREAK>1" << "break 1";
    QTest::newRow("break, most") << "<break>10000" << "break 10000";
    QTest::newRow("break with blanks") << "<BREAK> 250 " << "break 250";

    QTest::newRow("dtr yes is not on") << "<DTRLINE>YES" << "";
    QTest::newRow("dtr without a value") << "<DTRLINE>" << "";
    QTest::newRow("rts as a number") << "<RTS>1" << "";
    QTest::newRow("break without a value") << "<BREAK>" << "";
    QTest::newRow("break of none") << "<BREAK>0" << "";
    QTest::newRow("break too long") << "<BREAK>10001" << "";
    QTest::newRow("break negative") << "<BREAK>-5" << "";
    QTest::newRow("break with a sign") << "<BREAK>+5" << "";
    QTest::newRow("break in exponent form") << "<BREAK>1e3" << "";
    QTest::newRow("break far too long for a number") << "<BREAK>99999999999999999999" << "";
    QTest::newRow("break with a unit") << "<BREAK>250ms" << "";
}

void TestEngine::controlLineValues()
{
    QFETCH(QString, field);
    QFETCH(QString, done);
    ScriptedPrompts prompts;
    prompts.answers.enqueue(Prompts::Answer::OK);
    const EngineRun run = runEngine("--<SETUP>" + field.toLatin1() + "\r\nAFTER\r\n", prompts, StepBudget);
    if (!done.isEmpty()) {
        QVERIFY2(run.transcript.contains(done + QLatin1Char('\n')), qPrintable(run.transcript));
        QVERIFY(run.transcript.contains(QStringLiteral("send AFTER")));
        QVERIFY(!run.transcript.contains(QStringLiteral("Script Error")));
        return;
    }
    QVERIFY2(run.transcript.contains(QStringLiteral("Script Error warning: The script line\\n--<SETUP>") + field
                                     + QStringLiteral("\\nis not understood. Write it as --<SETUP><")),
             qPrintable(run.transcript));
    QVERIFY(!run.transcript.contains(QStringLiteral("line ")));
    QVERIFY(!run.transcript.contains(QStringLiteral("break ")));
    QVERIFY(!run.transcript.contains(QStringLiteral("send AFTER")));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
