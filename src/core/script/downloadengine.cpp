// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/downloadengine.h"

#include "core/program/globals.h"
#include "core/program/prompts.h"
#include "core/script/expandcodes.h"
#include "core/script/replylines.h"
#include "core/script/scripthost.h"
#include "core/script/scriptlines.h"
#include "core/script/scriptnumber.h"
#include "core/script/taglist.h"
#include "core/settings/xferranges.h"

#include <QElapsedTimer>

#include <algorithm>

#include <cmath>

namespace {

// Labels are found by searching the whole script for this keyword followed by the bracketed label,
// ignoring case.
const QLatin1String MarkerKeyword("--<MARKER>");

// A loop count written back: the number in decimal, with leading zeros to
// the width, cut to its last width characters. A number below zero is
// written as 0, which does the same (the loop line does nothing): the cut
// would drop its sign, so that a count passing below zero (1.5, 0.5, -0.5)
// or a negative answer to a one-character question would read as a positive
// count again and the loop would never run out.
QString countText(double value, qsizetype width)
{
    if (value < 0)
        value = 0;
    QString digits;
    // A whole number below 9e15 is written as plain digits; fractions and non-finite values use up
    // to 15 significant digits, for example 2.5 as "2.5".
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9e15)
        digits = QString::number(qint64(value));
    else
        digits = QString::number(value, 'g', 15);
    if (digits.size() < width)
        digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    // For example, 7 at width 3 gives "007" and 1234 at width 2 gives "34".
    return digits.right(width);
}

bool isYes(const QString &value)
{
    // Any letter case counts, so "yes" and "Yes" both mean yes; every other value means no.
    return value.toUpper() == QLatin1String("YES");
}

} // namespace

// Only references are kept, so the globals, host and prompts must outlive the engine.
DownloadEngine::DownloadEngine(Globals &globals, ScriptHost &host, Prompts &prompts)
    : m_g(globals)
    , m_host(host)
    , m_prompts(prompts)
{
}

bool DownloadEngine::stopping() const
{
    // The script's own end applies to this run only; AbortFlag is shared program-wide and stays
    // set until cleared elsewhere.
    return m_end || m_g.AbortFlag;
}

// Every per-run field is reset here. m_work is the working copy that loop counts rewrite, and
// m_next is the position of the next line, which a jump moves.
void DownloadEngine::run(const QString &text)
{
    m_work = text;
    m_next = 0;
    m_lineDelay = 0;
    m_end = false;
    m_loops = {};
    m_timeoutLabel.clear();
    m_endedByTimeout = false;
    m_timeoutReason.clear();

    while (m_next < m_work.size()) {
        const ScriptLine line = scriptLineAt(m_work, m_next);
        // m_next is advanced before the line runs, so a jumpTo inside processLine replaces it.
        m_next = line.next;
        if (!line.hasLineEnd) {
            // A last line without a line end: a jump made here has no effect.
            processLine(line.text, line.start);
            break;
        }
        processLine(line.text, line.start);
        if (stopping())
            break;
        // Pending events run between lines; a stop requested there is seen after the following
        // line has been processed.
        m_host.doEvents();
    }
}

void DownloadEngine::processLine(const QString &line, qsizetype lineStart)
{
    const ClassifiedLine c = ClassifyLine(line);
    const QString &arg = c.argument;
    switch (c.keyword) {
    case ScriptKeyword::None:
        sendScriptLine(line);
        break;
    case ScriptKeyword::Prompt: {
        // The question icon is chosen when the line holds a '?' anywhere, not only in the message.
        const Prompts::Icon icon = line.contains(QLatin1Char('?')) ? Prompts::Icon::Question : Prompts::Icon::Information;
        if (m_prompts.messageBox(arg, Prompts::Buttons::OKCancel, icon, QStringLiteral("Script Pause"))
            == Prompts::Answer::Cancel)
            m_end = true;
        break;
    }
    case ScriptKeyword::Branch: {
        if (arg.isEmpty())
            break;
        const TagList tags = ParseTagList(arg);
        // The trailing text is the question, the first tag is the target for Yes and the second
        // for No; Cancel ends the run.
        const Prompts::Answer a = m_prompts.messageBox(tags.trailing, Prompts::Buttons::YesNoCancel,
                                                       Prompts::Icon::Question, QStringLiteral("Script Decision"));
        if (a == Prompts::Answer::Yes)
            jumpTo(tags.tags[0]);
        else if (a == Prompts::Answer::No)
            jumpTo(tags.tags[1]);
        else
            m_end = true;
        break;
    }
    case ScriptKeyword::Jump:
        if (!arg.isEmpty())
            jumpTo(ParseTagList(arg).tags[0]);
        break;
    case ScriptKeyword::Loop:
        loop(arg, lineStart);
        break;
    case ScriptKeyword::Marker:
    case ScriptKeyword::Notes:
        break;
    case ScriptKeyword::Input:
    case ScriptKeyword::Ascii: {
        if (arg.isEmpty())
            break;
        // The first callback asks the user through an input box. The second runs events at most
        // once every 2 ms (2,000,000 ns) of expansion.
        const ExpandMode mode = c.keyword == ScriptKeyword::Input ? ExpandMode::Input : ExpandMode::Ascii;
        // Events run on a short time slice while a long line is expanded.
        QElapsedTimer slice;
        slice.start();
        const QString expanded = ExpandCodes(
            arg, mode, [this](const QString &prompt, const QString &title) { return m_prompts.inputBox(prompt, title); },
            [this, &slice] {
                if (slice.nsecsElapsed() >= 2'000'000) {
                    m_host.doEvents();
                    slice.restart();
                }
            });
        sendScriptLine(expanded);
        break;
    }
    case ScriptKeyword::Setup:
        if (!arg.isEmpty())
            applySetupField(line, arg);
        break;
    case ScriptKeyword::Board:
        selectBoardByTag(arg);
        break;
    case ScriptKeyword::Delay:
        // The delay stays in force for all following lines until another delay line;
        // waitLikeASentLine applies it before each sent line or port action.
        m_lineDelay = scriptValue(arg);
        break;
    case ScriptKeyword::End:
        m_end = true;
        break;
    case ScriptKeyword::Wait:
        if (!arg.isEmpty())
            waitForReply(line, arg, lineStart);
        break;
    case ScriptKeyword::IfReply: {
        if (arg.isEmpty())
            break;
        const TextAndTag t = parseTextAndTag(arg);
        if (!t.ok) {
            malformed(line, QStringLiteral("--<IFREPLY><text><label>"), QStringLiteral("--<IFREPLY><OK><Loc>"));
            break;
        }
        // The label is wrapped in angle brackets again because jumpTo searches for the bracketed
        // form that follows the marker keyword.
        if (replyHolds(m_host.reply(), t.text))
            jumpTo(QLatin1Char('<') + t.tag + QLatin1Char('>'));
        break;
    }
    case ScriptKeyword::OnTimeout:
        if (!arg.isEmpty()) {
            const QString label = ParseTagList(arg).tags[0];
            // Clearing the label makes a later timeout fall back to asking or ending.
            m_timeoutLabel = label == QLatin1String("<>") ? QString() : label; // "<>": ask again
        }
        break;
    case ScriptKeyword::SendReply:
        if (!arg.isEmpty())
            sendScriptLine(withReply(arg, replyText(m_host.reply())));
        break;
    case ScriptKeyword::ShowReply:
        if (!arg.isEmpty()
            && m_prompts.messageBox(withReply(arg, replyText(m_host.reply())), Prompts::Buttons::OKCancel,
                                    Prompts::Icon::Information, QStringLiteral("Script Pause"))
                   == Prompts::Answer::Cancel)
            m_end = true;
        break;
    }
}

void DownloadEngine::waitForReply(const QString &line, const QString &argument, qsizetype lineStart)
{
    const TextAndTag t = parseTextAndTag(argument);
    // A negative number of seconds marks a limit that cannot be read, and the line is reported as
    // malformed.
    const double seconds = t.ok ? waitSeconds(t.tag) : -1;
    if (seconds < 0) {
        malformed(line, QStringLiteral("--<WAIT><text><seconds>"),
                  QStringLiteral("--<WAIT><OK><5>"));
        return;
    }
    const QString what = t.written.isEmpty() ? QStringLiteral("any reply")
                                             : QStringLiteral("a reply containing \"%1\"").arg(t.written);
    // Seconds become rounded milliseconds, for example 2.5 becomes 2500.
    switch (m_host.waitForReply(t.text, qint64(std::llround(seconds * 1000)))) {
    case ScriptHost::WaitResult::Found:
    case ScriptHost::WaitResult::Stopped: // the stop request ends the run
        return;
    case ScriptHost::WaitResult::PortGone:
        m_prompts.messageBox(QStringLiteral("The port closed while the script waited for %1. The download stops.")
                                 .arg(what),
                             Prompts::Buttons::OK, Prompts::Icon::Warning, QStringLiteral("Script Wait"));
        m_end = true;
        return;
    case ScriptHost::WaitResult::TimedOut:
        break;
    }
    // A timeout label, when one is set, wins over both asking and ending.
    if (!m_timeoutLabel.isEmpty()) {
        jumpTo(m_timeoutLabel);
        return;
    }
    if (!m_askOnTimeout) {
        m_endedByTimeout = true;
        // Loop counts are rewritten without changing the text's length, so
        // the line ends before this line are those of the file.
        const qsizetype lineNumber = QStringView(m_work).left(lineStart).count(QLatin1String("\r\n")) + 1;
        m_timeoutReason = QStringLiteral("line %1: no reply%2 within %3 s")
                              .arg(lineNumber)
                              .arg(t.written.isEmpty() ? QString()
                                                       : QStringLiteral(" containing \"%1\"").arg(t.written),
                                   t.tag.trimmed());
        m_end = true;
        return;
    }
    const QString limit = t.tag.trimmed();
    const QString question =
        (t.written.isEmpty() ? QStringLiteral("No reply within %1 seconds.").arg(limit)
                             : QStringLiteral("No reply containing \"%1\" within %2 seconds.").arg(t.written, limit))
        + QStringLiteral(" Go on?");
    // Any answer other than Yes ends the run.
    if (m_prompts.messageBox(question, Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("Script Wait"))
        != Prompts::Answer::Yes)
        m_end = true;
}

void DownloadEngine::malformed(const QString &line, const QString &form, const QString &example)
{
    m_prompts.messageBox(QStringLiteral("The script line\n%1\nis not understood. Write it as %2, for example %3. "
                                        "The download stops here.")
                             .arg(line, form, example),
                         Prompts::Buttons::OK, Prompts::Icon::Warning, QStringLiteral("Script Error"));
    // Every malformed line stops the download after its message.
    m_end = true;
}

void DownloadEngine::sendScriptLine(const QString &line)
{
    // The line is dropped when a stop was requested during the line delay.
    if (waitLikeASentLine())
        m_host.sendLine(line);
}

void DownloadEngine::jumpTo(const QString &label)
{
    if (label.isEmpty())
        return;
    // The search starts at the beginning of the text, so the first marker with that label is used;
    // an unknown label leaves m_next unchanged and the run goes on with the next line.
    const qsizetype found = m_work.indexOf(MarkerKeyword + label, 0, Qt::CaseInsensitive);
    if (found >= 0)
        m_next = found;
}

void DownloadEngine::loop(const QString &argument, qsizetype lineStart)
{
    if (argument.isEmpty())
        return;
    // The loop line is identified by the position where it starts in the working text.
    const qsizetype key = lineStart;
    const TagList tags = ParseTagList(argument);
    const QString label = tags.tags[0];
    QString t2 = tags.tags[1];
    // The count is the second tag without its brackets, for example "<3>" gives "3"; a tag of two
    // characters or fewer gives no count.
    QString count = t2.size() > 2 ? t2.mid(1, t2.size() - 2) : QString();

    bool remember = false;
    // A count that evaluates to 0 but does not start with '0' is taken as a question: "<Times>"
    // asks "Times", while "<0>" is a real zero. With a leading '=' the answer is remembered: on
    // run-out the tag is restored to the answered number instead of the question, so a later pass
    // does not ask again.
    if (scriptValue(count) == 0 && !count.startsWith(QLatin1Char('0'))) {
        QString prompt = count;
        if (count.startsWith(QLatin1Char('='))) {
            prompt = count.mid(1);
            remember = true;
        }
        const QString answer = m_prompts.inputBox(prompt, QStringLiteral("Loop Count"));
        if (answer.isEmpty()) {
            m_end = true;
            return;
        }
        // The answer is padded to the width of the prompt text: prompt "Times" with answer 3 gives
        // "00003".
        count = countText(scriptValue(answer), prompt.size());
    }

    // With count "3" the tag becomes "<2>" and the run jumps back; when the count reaches 0, the
    // run-out branch below restores the tag.
    const double value = scriptValue(count);
    if (value > 0) {
        // Searched after the keyword: a count tag such as "<loop>" would
        // otherwise find the line's own "--<LOOP>" and overwrite it.
        const qsizetype countPos =
            t2.isEmpty() ? -1 : m_work.indexOf(t2, key + qsizetype(qstrlen("--<LOOP>")), Qt::CaseInsensitive);
        if (remember)
            t2 = QLatin1Char('<') + count + QLatin1Char('>');
        // The lowered count keeps the width of the old one, for example "<10>" becomes "<09>".
        const QString next = QLatin1Char('<') + countText(value - 1, count.size()) + QLatin1Char('>');
        if (countPos >= 0)
            m_work.replace(countPos, qMin(t2.size(), m_work.size() - countPos), next.left(m_work.size() - countPos));
        // A loop is registered only the first time, so saved holds the tag as it was before any
        // counting.
        bool registered = false;
        for (const LoopRow &row : m_loops)
            registered = registered || row.key == key;
        if (!registered) {
            // Rows with a negative key count as free; when none is free, the loop still counts,
            // but its tag is not restored at run-out.
            for (LoopRow &row : m_loops) {
                if (row.key < 0) {
                    row = {key, countPos, t2};
                    break;
                }
            }
        }
        jumpTo(label);
        return;
    }

    // Run out: the count tag gets back the text it had before it was counted.
    for (const LoopRow &row : m_loops) {
        if (row.key == key) {
            if (row.countPos >= 0 && row.countPos < m_work.size())
                m_work.replace(row.countPos, qMin(row.saved.size(), m_work.size() - row.countPos),
                               row.saved.left(m_work.size() - row.countPos));
            break;
        }
    }
}

void DownloadEngine::selectBoardByTag(QString name)
{
    // Only trailing blanks are removed; leading blanks remain part of the name.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // An empty name would match the separators of the Board/Chip menu, which
    // carry no tag; it matches nothing instead.
    if (name.isEmpty())
        return;
    // The comparison is case-sensitive, and every matching row from 0 to LastBoardIndex is passed
    // to selectBoard in turn.
    for (int i = 0; i <= m_g.LastBoardIndex; ++i)
        if (m_g.Catalogue[i].Tag == name)
            m_host.selectBoard(i);
}

void DownloadEngine::applySetupField(const QString &line, const QString &argument)
{
    // Setup fields write into catalogue row 0; <RESET> selects that row through the host.
    BoardEntry &custom = m_g.Catalogue[0];
    // Each tag ends in '>', so no tag is the start of another and at most one field matches a
    // given argument; the value is the rest of the argument.
    auto field = [&argument](const char *tag, QString &value) {
        const QLatin1String t(tag);
        if (!argument.startsWith(t, Qt::CaseInsensitive))
            return false;
        value = argument.mid(t.size());
        return true;
    };
    QString value;
    if (field("<COM>", value))
        custom.ComPort = value;
    if (field("<BAUD>", value))
        custom.Baud = value;
    if (field("<CTS>", value))
        custom.CtsMode = isYes(value) ? -1 : 0;
    if (field("<DTR>", value))
        custom.DtrMode = isYes(value) ? -1 : 0;
    if (field("<PAR>", value))
        custom.Parity = value;
    if (field("<DBIT>", value))
        custom.DataBits = value;
    if (field("<SBIT>", value))
        custom.StopCount = value;
    if (field("<RESET>", value))
        m_host.selectBoard(0);
    if (field("<ADDR>", value)) {
        custom.Address = value;
        m_host.selectAddress(value);
    }
    if (field("<AUTOCR>", value))
        m_host.setAutoCR(isYes(value));
    // Values beyond what the buffer frame allows are held to its range: a
    // delay of 2,000,000,000 ms would otherwise hold every character for
    // weeks.
    if (field("<DELAY>", value)) {
        // The value is upper-cased before it is held to its range; the port is then closed, as
        // after each buffer change.
        m_host.setCharacterDelay(clampedDelayCaption(value.toUpper()));
        m_host.closeCom();
    }
    if (field("<RBUF>", value)) {
        m_host.setReceiveBuffer(clampedReceiveBufferCaption(value));
        m_host.closeCom();
    }
    if (field("<TBUF>", value)) {
        m_host.setTransmitBuffer(clampedBufferCaption(value, TransmitBufferRange));
        m_host.closeCom();
    }
    if (field("<RCVNULL>", value)) {
        m_host.setReceiveNulls(isYes(value));
        m_host.closeCom();
    }
    if (field("<LOG>", value))
        m_host.setTrafficLog(value);
    if (field("<DTRLINE>", value))
        setControlLine(line, OutputLine::Dtr, value);
    if (field("<RTS>", value))
        setControlLine(line, OutputLine::Rts, value);
    if (field("<BREAK>", value))
        sendBreak(line, value);
    // The port information is refreshed after every setup line, even one that matched no field.
    m_host.updateComInfo();
}

// The control lines act on the port as a sent line does, after the wait
// between lines: "--<DELAY>" between two of them makes a pulse of that length.
bool DownloadEngine::waitLikeASentLine()
{
    // The line delay is skipped while waitBusy reports true. The result is false when a stop was
    // requested, and the caller then drops its action.
    if (!m_host.waitBusy())
        m_host.waitTicks(m_lineDelay);
    return !m_g.AbortFlag;
}

void DownloadEngine::setControlLine(const QString &line, OutputLine which, const QString &value)
{
    // Blanks are trimmed and ON or OFF is matched in any case; anything else is reported as
    // malformed and ends the run.
    const QString v = value.trimmed();
    const bool on = v.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    if (!on && v.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0) {
        const QString tag = which == OutputLine::Dtr ? QStringLiteral("DTRLINE") : QStringLiteral("RTS");
        malformed(line, QStringLiteral("--<SETUP><%1>ON or --<SETUP><%1>OFF").arg(tag),
                  QStringLiteral("--<SETUP><%1>OFF").arg(tag));
        return;
    }
    if (waitLikeASentLine())
        m_host.setControlLine(which, on);
}

void DownloadEngine::sendBreak(const QString &line, const QString &value)
{
    bool ok = false;
    const QString v = value.trimmed();
    const int ms = v.toInt(&ok);
    // Digits only: "1e3" or "+5" are not what the form shows.
    const bool digits = !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
    // toInt alone would accept "+5", so the digit test also applies. For example "250" gives 250
    // ms, while "0" and "10001" are out of range.
    if (!ok || !digits || ms < 1 || ms > 10000) {
        malformed(line, QStringLiteral("--<SETUP><BREAK>ms (ms from 1 to 10000)"),
                  QStringLiteral("--<SETUP><BREAK>250"));
        return;
    }
    // The break, like a control line, waits for the line delay first.
    if (waitLikeASentLine())
        m_host.sendBreak(ms);
}
