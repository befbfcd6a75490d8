// SPDX-License-Identifier: GPL-3.0-or-later
// Runs arbitrary scripts through the whole download engine, against a host
// and prompts that only count and answer.
//
// Input: an answer tape, a NUL byte, then the script (Latin-1). Without a NUL
// the whole input is the script and the answers come from a fixed tape. Each
// message box and input box takes the next byte of the tape (cycling), so the
// fuzzer steers Yes/No/Cancel and the typed counts.

#include "fuzzcheck.h"

#include "core/program/globals.h"
#include "core/program/prompts.h"
#include "core/boards/boardcatalogue.h"
#include "core/script/downloadengine.h"
#include "core/script/scripthost.h"
#include "core/script/scriptlines.h"
#include "core/script/scriptnumber.h"
#include "core/script/taglist.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Host calls and questions one run may make before the fake user presses Esc.
// A script may loop for ever on purpose (a jump back to its own marker, a
// branch answered the same way each time); stopping it is the user's job.
// Such loops are common among fuzzed scripts, so the budget sets the pace of
// the whole run: a few thousand lines show everything a loop does.
constexpr int CallBudget = 5000;

// After the stop request the engine only finishes the line it is on: a few
// host calls for the settings and board choices of one line, and at most one
// question or event pass per character while a line's codes are expanded.
constexpr qsizetype CallsAfterStopPerLine = 64;

class Budget
{
public:
    explicit Budget(Globals &globals)
        : m_g(globals)
    {
    }

    void spend()
    {
        ++m_calls;
        if (m_stoppedAt >= 0)
            return;
        if (m_g.AbortFlag) {
            m_stoppedAt = m_calls;
        } else if (m_calls >= CallBudget) {
            m_g.AbortFlag = true;
            m_stoppedAt = m_calls;
        }
    }

    qsizetype calls() const { return m_calls; }
    // Calls made after the stop request was first seen.
    qsizetype callsAfterStop() const { return m_stoppedAt < 0 ? 0 : m_calls - m_stoppedAt; }

private:
    Globals &m_g;
    qsizetype m_calls = 0;
    qsizetype m_stoppedAt = -1;
};

class AnswerTape
{
public:
    explicit AnswerTape(QByteArray tape)
        : m_tape(std::move(tape))
    {
        if (m_tape.isEmpty()) // a fixed mix: mostly going on, now and then a Cancel
            m_tape = QByteArray("\x03\x00\x04\x01\x06\x02\x07\x00", 8);
    }

    uchar next() { return uchar(m_tape.at(m_next++ % m_tape.size())); }

private:
    QByteArray m_tape;
    qsizetype m_next = 0;
};

class FakePrompts : public Prompts
{
public:
    FakePrompts(Budget &budget, AnswerTape &tape)
        : m_budget(budget)
        , m_tape(tape)
    {
    }

    Answer messageBox(const QString &, Buttons buttons, Icon, const QString &) override
    {
        m_budget.spend();
        const uchar b = m_tape.next();
        switch (buttons) {
        case Buttons::OKCancel:
            return b % 8 == 7 ? Answer::Cancel : Answer::OK;
        case Buttons::YesNoCancel:
            return b % 7 < 3 ? Answer::Yes : b % 7 < 6 ? Answer::No : Answer::Cancel;
        default:
            CHECK(!"the engine asks only OK/Cancel and Yes/No/Cancel");
            return Answer::Cancel;
        }
    }

    QString inputBox(const QString &, const QString &, const QString &) override
    {
        m_budget.spend();
        static const char *const typed[] = {
            "", "0", "1", "2", "3", "10", "-1", "0.5", "007", "abc", "1e308", "&HFF", "99999999999999999999", " 4",
        };
        const uchar b = m_tape.next();
        if (b < 0xE0)
            return QString::fromLatin1(typed[b % std::size(typed)]);
        // Free text: the next few bytes of the tape.
        QString text;
        for (int i = 0; i < (b & 0x1f); ++i)
            text += QChar(ushort(m_tape.next()));
        return text;
    }

    FileAnswer fileDialog(const FileRequest &) override
    {
        CHECK(!"a download never asks for a file");
        return {};
    }

private:
    Budget &m_budget;
    AnswerTape &m_tape;
};

class FakeHost : public ScriptHost
{
public:
    FakeHost(Globals &globals, Budget &budget)
        : m_g(globals)
        , m_budget(budget)
    {
    }

    void sendLine(const QString &) override
    {
        // A stop request that came during the wait keeps the line unsent.
        CHECK(!m_g.AbortFlag);
        m_budget.spend();
    }
    void waitTicks(double n) override
    {
        CHECK(std::isfinite(n));
        m_budget.spend();
    }
    bool waitBusy() const override { return false; }
    void doEvents() override { m_budget.spend(); }
    void selectBoard(int index) override
    {
        CHECK(index >= 0 && index <= m_g.LastBoardIndex);
        CHECK(!m_g.Catalogue[index].isSeparator());
        m_budget.spend();
    }
    void selectAddress(const QString &) override { m_budget.spend(); }
    void setAutoCR(bool) override { m_budget.spend(); }
    void setCharacterDelay(const QString &) override { m_budget.spend(); }
    void setReceiveBuffer(const QString &) override { m_budget.spend(); }
    void setTransmitBuffer(const QString &) override { m_budget.spend(); }
    void setReceiveNulls(bool) override { m_budget.spend(); }
    void closeCom() override { m_budget.spend(); }
    void updateComInfo() override { m_budget.spend(); }

private:
    Globals &m_g;
    Budget &m_budget;
};

bool sameRow(const BoardEntry &a, const BoardEntry &b)
{
    return a.Caption == b.Caption && a.Tag == b.Tag && a.ComPort == b.ComPort && a.Baud == b.Baud
        && a.CtsMode == b.CtsMode && a.DtrMode == b.DtrMode && a.Parity == b.Parity && a.DataBits == b.DataBits
        && a.StopCount == b.StopCount && a.Address == b.Address && a.TabName == b.TabName;
}

// The engine rewrites loop counts in place and nothing else: every character
// that changed lies on a line that is a loop line in the script as given, and
// no line end appears or disappears.
void checkOnlyLoopCountsChanged(const QString &script, const QString &work)
{
    if (work == script)
        return;
    qsizetype from = 0;
    while (from < script.size()) {
        const ScriptLine line = scriptLineAt(script, from);
        const qsizetype end = line.start + line.text.size();
        const bool loopLine = ClassifyLine(line.text).keyword == ScriptKeyword::Loop;
        for (qsizetype i = line.start; i < end; ++i) {
            if (work.at(i) == script.at(i))
                continue;
            CHECK(loopLine);
            CHECK(work.at(i) != QLatin1Char('\r') && work.at(i) != QLatin1Char('\n'));
        }
        for (qsizetype i = end; i < line.next; ++i)
            CHECK(work.at(i) == script.at(i));
        from = line.next;
    }
}

// A counted loop runs out by itself. In a script whose only way back is one
// loop line with a count (no jump, no branch, no second loop, no question),
// the loop line jumps back at most about count times (twice that when its
// label is also its count, as both are counted down), and each pass runs each
// line once, at a few host calls per line and at most one call per character
// for questions and event passes. Returns that bound on the host calls, or -1
// when the script is not of this kind or the bound is beyond the budget.
qsizetype singleCountedLoopBound(const QString &script)
{
    const QStringList lines = splitScriptLines(script);
    int loops = 0;
    double count = 0;
    for (const QString &line : lines) {
        const ClassifiedLine c = ClassifyLine(line);
        if (c.keyword == ScriptKeyword::Jump || c.keyword == ScriptKeyword::Branch)
            return -1;
        if (c.keyword != ScriptKeyword::Loop || c.argument.isEmpty())
            continue;
        if (++loops > 1)
            return -1;
        const QString tag = ParseTagList(c.argument).tags[1];
        const QString text = tag.size() > 2 ? tag.mid(1, tag.size() - 2) : QString();
        count = scriptValue(text);
        if (count == 0 && !text.startsWith(QLatin1Char('0')))
            return -1; // a question: the answer decides
    }
    const double jumps = 2 * (std::ceil(std::max(count, 0.0)) + 1);
    const double perPass = 20.0 * double(lines.size() + 1) + double(script.size());
    const double bound = (jumps + 1) * perPass;
    return bound < CallBudget / 2 ? qsizetype(bound) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const BoardCatalogue catalogue = buildBoardCatalogue();

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray tapeBytes = split < 0 ? QByteArray() : input.left(split);
    const QString script = QString::fromLatin1(split < 0 ? input : input.mid(split + 1));

    Globals globals;
    globals.Catalogue = catalogue;
    Budget budget(globals);
    AnswerTape tape(tapeBytes);
    FakePrompts prompts(budget, tape);
    FakeHost host(globals, budget);

    DownloadEngine engine(globals, host, prompts);
    engine.run(script);

    CHECK(engine.workText().size() == script.size());
    checkOnlyLoopCountsChanged(script, engine.workText());
    CHECK(budget.callsAfterStop() <= script.size() + CallsAfterStopPerLine);
    const qsizetype bound = singleCountedLoopBound(script);
    if (bound >= 0)
        CHECK(budget.calls() <= bound);
    for (int i = 1; i < BoardCatalogueSize; ++i)
        CHECK(sameRow(globals.Catalogue[i], catalogue[i])); // scripts rewrite the Custom row only
    return 0;
}
