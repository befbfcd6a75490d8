#include "run/headlessrun.h"

#include "core/boards/boardpresets.h"
#include "core/program/globals.h"
#include "core/settings/numbertext.h"
#include "serial/replywait.h"
#include "serial/seriallink.h"
#include "serial/trafficlog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <climits>

namespace {

// How often a wait that no event ends (the driver's queue emptying) looks
// again; waits that events end look at least this often too.
constexpr int PollMs = 20;

// Selects the item equal to text, as a settings list does; a text that no
// item equals keeps the selection.
void selectText(int &index, const QStringList &items, const QString &text)
{
    const qsizetype at = items.indexOf(text);
    if (at >= 0)
        index = int(at);
}

// The window's message lines on one line of output.
QString oneLine(const QString &text)
{
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return flat.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString buttonsText(Prompts::Buttons buttons)
{
    switch (buttons) {
    case Prompts::Buttons::OK:
        return QStringLiteral("OK");
    case Prompts::Buttons::OKCancel:
        return QStringLiteral("OK/Cancel");
    case Prompts::Buttons::YesNo:
        return QStringLiteral("Yes/No");
    case Prompts::Buttons::YesNoCancel:
        return QStringLiteral("Yes/No/Cancel");
    }
    return QString();
}

} // namespace

void flushRunOutput(QTextStream &out, Globals &globals)
{
    out.flush();
    if (out.status() != QTextStream::Ok)
        globals.AbortFlag = true;
}

AnswerPrompts::AnswerPrompts(Globals &globals, QTextStream &out)
    : m_g(globals)
    , m_out(out)
{
}

bool AnswerPrompts::take(const QString &asked, QString &answer)
{
    m_out << "? " << asked << '\n';
    flushRunOutput(m_out, m_g);
    if (!failure.isEmpty())
        return false;
    if (answers.isEmpty()) {
        failure = QStringLiteral("no answer left for: %1").arg(asked);
        m_g.AbortFlag = true;
        return false;
    }
    answer = answers.dequeue();
    m_out << "  " << answer << '\n';
    flushRunOutput(m_out, m_g);
    return true;
}

Prompts::Answer AnswerPrompts::messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    const QString flat = oneLine(text);
    // A message with OK alone is told, not asked; a warning or an error
    // among them (a line not understood, the port gone) fails the run.
    if (buttons == Buttons::OK) {
        m_out << "! " << title << ": " << flat << '\n';
        flushRunOutput(m_out, m_g);
        if ((icon == Icon::Warning || icon == Icon::Critical) && failure.isEmpty())
            failure = flat;
        return Answer::OK;
    }
    QString answer;
    if (!take(title + QStringLiteral(": ") + flat + QStringLiteral(" [") + buttonsText(buttons) + QLatin1Char(']'),
              answer))
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    const QString a = answer.trimmed().toUpper();
    const bool ok = buttons == Buttons::OK || buttons == Buttons::OKCancel;
    const bool cancel = buttons == Buttons::OKCancel || buttons == Buttons::YesNoCancel;
    const bool yesNo = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel;
    if (ok && a == QLatin1String("OK"))
        return Answer::OK;
    if (cancel && a == QLatin1String("CANCEL"))
        return Answer::Cancel;
    if (yesNo && a == QLatin1String("YES"))
        return Answer::Yes;
    if (yesNo && a == QLatin1String("NO"))
        return Answer::No;
    failure = QStringLiteral("the answer \"%1\" does not fit the question: %2 [%3]").arg(answer, flat, buttonsText(buttons));
    m_g.AbortFlag = true;
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

QString AnswerPrompts::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    Q_UNUSED(defaultText);
    QString answer;
    return take(title + QStringLiteral(": ") + prompt, answer) ? answer : QString();
}

Prompts::FileAnswer AnswerPrompts::fileDialog(const FileRequest &request)
{
    Q_UNUSED(request);
    return {};
}


HeadlessHost::HeadlessHost(Globals &globals, SerialLink &link, Prompts &prompts, QTextStream &out, QObject *parent)
    : QObject(parent)
    , m_g(globals)
    , m_link(link)
    , m_prompts(prompts)
    , m_out(out)
{
    // The settings a window starts with, but with the largest buffers the
    // buffer frame offers: nobody watches a window fill here.
    m_settings.comIndex = 0;
    m_settings.baudIndex = int(ComSettingsLists::baudRates().indexOf(QStringLiteral("9600")));
    m_settings.parityIndex = int(ComSettingsLists::parities().indexOf(QStringLiteral("None")));
    m_settings.dataIndex = int(ComSettingsLists::dataBits().indexOf(QStringLiteral("8")));
    m_settings.stopIndex = 0;
    m_settings.addrIndex = 0;
    m_settings.buffIn = QStringLiteral("8192");
    m_settings.buffOut = QStringLiteral("4096");
    m_settings.xmtDelay = QStringLiteral("OFF");
    m_settings.rcvNull = 0;
    m_settings.autoCR = true;
    connect(&m_link, &SerialLink::received, this, &HeadlessHost::takeReceived);
    connect(&m_link, &SerialLink::vanished, this, [this] { printLine(QStringLiteral("--<disconnected>--")); });
}

void HeadlessHost::startWithBoard(int index)
{
    const BoardEntry &row = m_g.Catalogue[index];
    m_g.CurrentBoardTag = row.Tag;
    if (row.Tag != QLatin1String("Custom"))
        m_settings.autoCR = true;
    applyBoard(row);
    m_link.close();
}

void HeadlessHost::useTrafficLog(TrafficLog *log, bool givenOnCommandLine)
{
    m_log = log;
    m_logFromCommandLine = givenOnCommandLine;
}

// As the settings dialog takes a board: each list selects the row's entry
// when it has one, and the handshake boxes take the board's final state.
void HeadlessHost::applyBoard(const BoardEntry &row)
{
    const BoardPresets p = boardPresets(row);
    selectText(m_settings.comIndex, ComSettingsLists::ports(), p.comPort);
    selectText(m_settings.baudIndex, ComSettingsLists::baudRates(), p.baud);
    selectText(m_settings.parityIndex, ComSettingsLists::parities(), p.parity);
    selectText(m_settings.dataIndex, ComSettingsLists::dataBits(), p.dataBits);
    selectText(m_settings.stopIndex, ComSettingsLists::stopBits(), p.stopBits);
    selectText(m_settings.addrIndex, ComSettingsLists::addresses(), p.address);
    m_settings.ctsValue = p.ctsFinal;
    m_settings.dtrValue = p.dtrFinal;
    m_g.AdaptiveBaud = p.adaptiveBaud;
}

bool HeadlessHost::transmitting() const
{
    return m_settings.buffOut != QLatin1String("OFF");
}

bool HeadlessHost::receiving() const
{
    return m_settings.buffIn != QLatin1String("OFF");
}

bool HeadlessHost::openPort()
{
    // The run's one device is the one it was given (COM1): a script's
    // <COM> field does not send it elsewhere.
    SerialLink::Settings s;
    s.portNumber = 1;
    s.settings = m_settings.portSettings();
    s.rtsCts = m_settings.rtsCts();
    s.inBufferSize = m_settings.buffInSize();
    s.outBufferSize = m_settings.buffOutSize();
    s.keepNulls = m_settings.rcvNull == 1;
    if (m_link.open(s) == PortOpened)
        return true;
    m_openError = QStringLiteral("the port %1 cannot be opened: %2")
                      .arg(m_link.device().isEmpty() ? QStringLiteral("COM1") : m_link.device(), m_link.errorDetail());
    return false;
}

// The port opens as for a write; when it cannot, the run stops with the reason.
bool HeadlessHost::ensureOpen()
{
    if (m_link.isOpen() || openPort())
        return true;
    m_failure = m_openError;
    m_g.AbortFlag = true;
    return false;
}

// A line of the program's own, on a line of its own among what comes in.
void HeadlessHost::printLine(const QString &text)
{
    m_out << (m_atLineStart ? "" : "\n") << text << '\n';
    flushRunOutput(m_out, m_g);
    m_atLineStart = true;
}

bool HeadlessHost::waitUntil(const std::function<bool()> &done, qint64 timeoutMs, int pollMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (done())
            return true;
        if (m_g.AbortFlag)
            return false;
        qint64 next = pollMs;
        if (timeoutMs >= 0) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return true;
            next = qMin(next, left);
        }
        wake.start(int(next));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void HeadlessHost::writeFailed()
{
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("writing to %1 failed").arg(m_link.device());
    m_g.AbortFlag = true;
}

bool HeadlessHost::writeBlock(const QByteArray &block)
{
    if (m_g.AbortFlag)
        return false;
    if (!m_link.isOpen()) {
        writeFailed();
        return false;
    }
    const int delay = m_settings.xmtDelayMs();
    if (delay > 0 && !waitUntil([] { return false; }, delay, delay))
        return false;
    if (!m_link.isOpen() || !m_link.write(block)) {
        writeFailed();
        return false;
    }
    // A device slower than the program takes the block bit by bit: wait
    // until it has all of it, however long that takes. A stop ends the
    // wait; what the device has not taken then is dropped.
    if (!waitUntil([this] { return !m_link.isOpen() || m_link.pendingOutput() == 0; }, -1, PollMs)) {
        m_link.discardOutput();
        return false;
    }
    if (!m_link.isOpen()) {
        writeFailed();
        return false;
    }
    return true;
}

bool HeadlessHost::writeBytes(const QByteArray &bytes)
{
    if (!transmitting())
        return true;
    if (!ensureOpen())
        return false;
    // A buffer size below one (a script may set "0") would never make
    // progress; one byte per block still sends everything.
    const qsizetype blockSize = qMax(1, m_link.outBufferSize());
    for (qsizetype at = 0; at < bytes.size(); at += blockSize)
        if (!writeBlock(bytes.mid(at, blockSize)))
            return false;
    return true;
}

void HeadlessHost::sendLine(const QString &line)
{
    m_reply.clear();
    if (transmitting() && !ensureOpen())
        return;
    printLine(QStringLiteral("> ") + line);
    const QByteArray bytes = line.toLatin1();
    // With the character delay on, the line goes out one character at a
    // time, each after the delay.
    if (m_settings.xmtDelay != QLatin1String("OFF")) {
        for (const char c : bytes)
            if (!writeBytes(QByteArray(1, c)))
                return;
    } else if (!writeBytes(bytes)) {
        return;
    }
    if (m_settings.autoCR)
        writeBytes(QByteArrayLiteral("\r"));
}

void HeadlessHost::waitTicks(double n)
{
    if (!(n > 0))
        return;
    // Ticks of 100 ms; a wait beyond what a timer can count has no end but
    // the stop request.
    const double ms = n * 100;
    waitUntil([] { return false; }, ms < double(LLONG_MAX / 2) ? qint64(ms) : -1, INT_MAX);
}

void HeadlessHost::doEvents()
{
    QCoreApplication::processEvents();
}

// As the Board/Chip menu chooses a board during a download: its settings,
// Auto CR for any board but Custom, the adaptive-baud question (answered
// from the run's answers), and the port closed so that the next line opens
// it with the new settings. A run has no window to confirm settings in, and
// a script's choice of board stands without the question whether to keep
// the old one.
void HeadlessHost::selectBoard(int index)
{
    const BoardEntry &row = m_g.Catalogue[index];
    m_g.CurrentBoardTag = row.Tag;
    m_g.AtLineStart = true;
    if (row.Tag != QLatin1String("Custom"))
        m_settings.autoCR = true;
    applyBoard(row);
    if (m_g.AdaptiveBaud && !m_g.AbortFlag)
        askAdaptiveBaud();
    closeCom();
}

void HeadlessHost::askAdaptiveBaud()
{
    const Prompts::Answer a =
        m_prompts.messageBox(QStringLiteral("Adaptive Baud Rate is used by your selection.\n\n"
                                            "Automatically send two Carriage Returns to hardware now for Auto Baud?"),
                             Prompts::Buttons::OKCancel, Prompts::Icon::Question, QStringLiteral("Auto Baud"));
    if (a == Prompts::Answer::OK && !m_g.AbortFlag) {
        printLine(QStringLiteral("> <cr><cr>"));
        writeBytes(QByteArrayLiteral("\r\r"));
    }
    // Asked after either answer, as the window asks it.
    if (m_g.AbortFlag)
        return;
    if (m_g.CurrentBoardTag == QLatin1String("870") && m_settings.ctsValue != 1)
        askHandshake(true);
    if (m_g.AbortFlag)
        return;
    if (m_g.CurrentBoardTag == QLatin1String("890") && m_settings.dtrValue != 1)
        askHandshake(false);
}

void HeadlessHost::askHandshake(bool cts)
{
    const QString command = cts ? QStringLiteral("O 0A0h") : QStringLiteral("O 082h");
    const QString text =
        cts ? QStringLiteral("The VQ870 can use CTS after Adaptive Baud rate is set.\n\nSend \"%1\" to VQ870 and "
                             "reset Com port for CTS now?")
                  .arg(command)
            : QStringLiteral("The VQ890 can use DTR only if the Com cable is wired for it.\n\nSend \"%1\" to VQ890 "
                             "and reset Com port for DTR now?")
                  .arg(command);
    const Prompts::Answer a = m_prompts.messageBox(text, Prompts::Buttons::OKCancel, Prompts::Icon::Question,
                                                   cts ? QStringLiteral("Auto CTS") : QStringLiteral("Auto DTR"));
    int &box = cts ? m_settings.ctsValue : m_settings.dtrValue;
    if (a != Prompts::Answer::OK || m_g.AbortFlag) {
        box = 0;
        return;
    }
    printLine(QStringLiteral("> ") + command + QStringLiteral("<cr>"));
    if (!writeBytes(command.toLatin1() + '\r'))
        return;
    box = 1;
    closeCom();
}

// The port closes once the device has taken what was sent, so that the
// settings it had when it opened hold for every byte.
void HeadlessHost::closeCom()
{
    if (!drain())
        dropOutput();
    m_link.close();
}

bool HeadlessHost::drain()
{
    return waitUntil(
        [this] { return !m_link.isOpen() || (m_link.pendingOutput() == 0 && m_link.driverOutput() == 0); }, -1,
        PollMs);
}

void HeadlessHost::dropOutput()
{
    m_link.discardOutput();
    m_link.discardDriverOutput();
}

void HeadlessHost::setTrafficLog(const QString &value)
{
    if (!m_log)
        return;
    const QString title = QStringLiteral("Traffic Log");
    if (m_logFromCommandLine) {
        m_prompts.messageBox(QStringLiteral("The script's log line \"%1\" is passed over: the run writes its log to %2.")
                                 .arg(value, m_log->path()),
                             Prompts::Buttons::OK, Prompts::Icon::Information, title);
        return;
    }
    if (value.trimmed().compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        m_log->stop();
        return;
    }
    if (!m_log->startScriptLog(value, QStringLiteral("vantor-run")))
        m_prompts.messageBox(m_log->errorString(), Prompts::Buttons::OK, Prompts::Icon::Critical, title);
}

QString HeadlessHost::reply() const
{
    return QString::fromLatin1(m_reply.bytes());
}

ScriptHost::WaitResult HeadlessHost::waitForReply(const QString &text, qint64 timeoutMs)
{
    if (!ensureOpen())
        return WaitResult::Stopped;
    return ReplyWait{m_reply, m_g.AbortFlag, [this] { return m_link.isOpen(); },
                     [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); },
                     [this] { takeReceived(); }}(text, timeoutMs);
}

// What comes in while the receive buffer is OFF is not read, as in the
// window; it is thrown away so that it does not gather.
void HeadlessHost::takeReceived()
{
    if (m_link.bytesWaiting() < 1)
        return;
    if (!receiving()) {
        m_link.discardInput();
        return;
    }
    const QByteArray bytes = m_link.takeAll();
    m_reply.append(bytes);
    printReceived(bytes);
}

// What came in, as text: a carriage return (with or without a line feed
// after it) ends a line, other control codes show as <n>.
void HeadlessHost::printReceived(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c == '\r' || c == '\n') {
            // The line feed of a CR LF pair, even one split between reads.
            const bool afterCr = i > 0 ? bytes.at(i - 1) == '\r' : m_lastWasCr;
            if (c == '\n' && afterCr)
                continue;
            text += QLatin1Char('\n');
        } else if (c < 32 || (c >= 127 && c < 160)) {
            text += QLatin1Char('<') + QString::number(c) + QLatin1Char('>');
        } else {
            text += QChar(c);
        }
    }
    if (!bytes.isEmpty())
        m_lastWasCr = bytes.endsWith('\r');
    m_out << text;
    flushRunOutput(m_out, m_g);
    if (!text.isEmpty())
        m_atLineStart = text.endsWith(QLatin1Char('\n'));
}
