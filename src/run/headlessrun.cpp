// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/headlessrun.h"

#include "core/boards/boardpresets.h"
#include "core/console/consoletext.h"
#include "core/program/globals.h"
#include "core/settings/numbertext.h"
#include "serial/portholders.h"
#include "serial/processlock.h"
#include "serial/replywait.h"
#include "serial/seriallink.h"
#include "serial/tcpconnection.h"
#include "session/portsession.h"
#include "serial/trafficlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <climits>

namespace {

// How long the connections to a server closed during a run may take to say
// goodbye, at the most, before the program ends (ms): each gives up sooner
// by itself.
constexpr int CloseBackstopMs = 5000;
// How often a wait that no event ends (the driver's queue emptying) looks
// again; waits that events end look at least this often too.
constexpr int PollMs = 20;
// A script's delay counts in ticks of this many milliseconds, as the
// window's script ticker does.
constexpr int ScriptTickMs = 100;
// The largest buffers the buffer frame offers (bytes): a run has no window
// whose filling anyone watches.
const QString LargestReceiveBuffer = QStringLiteral("8192");
const QString LargestTransmitBuffer = QStringLiteral("4096");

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
    if (!m_error.isEmpty())
        return false;
    if (answers.isEmpty()) {
        m_error = QStringLiteral("no answer left for: %1").arg(asked);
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
        if ((icon == Icon::Warning || icon == Icon::Critical) && m_error.isEmpty())
            m_error = flat;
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
    m_error = QStringLiteral("the answer \"%1\" does not fit the question: %2 [%3]").arg(answer, flat, buttonsText(buttons));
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


HeadlessHost::HeadlessHost(Globals &globals, const QString &device, Prompts &prompts, QTextStream &out,
                           QObject *parent)
    : QObject(parent)
    , m_g(globals)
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
    m_settings.buffIn = LargestReceiveBuffer;
    m_settings.buffOut = LargestTransmitBuffer;
    m_settings.xmtDelay = QStringLiteral("OFF");
    m_settings.rcvNull = 0;
    m_settings.autoCR = true;
    // The run's one device is the one it was given (COM1): a script's
    // <COM> field does not send it elsewhere.
    m_session = std::make_unique<PortSession>(
        m_g,
        [this] {
            ComSettingsValues s = m_settings;
            s.comIndex = 0;
            return s;
        },
        0);
    m_session->setDevice(device);
    // Every byte read is the script's to wait for.
    m_session->setScriptRunning(true);
    connect(m_session.get(), &PortSession::received, this, [this](const QByteArray &bytes) { printReceived(bytes); });
    connect(m_session.get(), &PortSession::note, this, [this](const QString &text) { printLine(text.trimmed()); });
    // What comes in while the receive buffer is OFF is not read, as in the
    // window; it is thrown away so that it does not gather.
    connect(&m_session->link(), &SerialLink::received, this, [this] {
        if (!m_session->receiving())
            m_session->link().discardInput();
    });
    // An overflow closes the window's receiver until the user opens it
    // again; nobody can here, so reading goes on after the note.
    connect(&m_session->link(), &SerialLink::overflowed, this, [this] { m_g.ReceiverClosed = false; });
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::startWithBoard(const BoardEntry &row)
{
    m_g.CurrentBoardTag = row.Tag;
    if (row.Tag != QLatin1String("Custom"))
        m_settings.autoCR = true;
    applyBoard(row);
    m_session->close();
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

bool HeadlessHost::openPort()
{
    if (m_session->open())
        return true;
    const SerialLink &link = m_session->link();
    // A port another program holds says who holds it, so that the bench
    // knows what to close.
    // The Vantor process whose lock keeps the device (also one on another
    // machine) first; else whoever the system shows has it open.
    QList<PortHolder> holders;
    if (link.error() == PortAlreadyOpen) {
        ProcessLock lock(portLockFileName(link.device()));
        if (const qint64 pid = lock.findHolder())
            holders = {PortHolder{pid, ProcessLock::programOf(pid), true}};
        else
            holders = portHolders(link.device());
    }
    const QString reason = link.error() == PortAlreadyOpen ? QStringLiteral("it is ") + portHolderText(holders)
                                                           : link.errorString();
    m_error = QStringLiteral("the port %1 cannot be opened: %2")
                  .arg(link.device().isEmpty() ? QStringLiteral("COM1") : link.device(), reason);
    return false;
}

// The port opens as for a write; when it cannot, the run stops with the reason.
bool HeadlessHost::ensureOpen()
{
    if (m_session->isOpen() || openPort())
        return true;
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

bool HeadlessHost::writeBytes(const QByteArray &bytes)
{
    if (m_g.AbortFlag)
        return false;
    if (!m_session->transmitting())
        return true;
    if (!ensureOpen())
        return false;
    // The port is open here: the write opens nothing, and fails only when
    // the device does.
    if (m_session->write(bytes) == PortSession::WriteResult::Failed) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("writing to %1 failed").arg(m_session->link().device());
        m_g.AbortFlag = true;
        return false;
    }
    return !m_g.AbortFlag;
}

void HeadlessHost::sendLine(const QString &line)
{
    m_session->reply().clear();
    if (m_session->transmitting() && !ensureOpen())
        return;
    printLine(QStringLiteral("> ") + line);
    const QByteArray bytes = line.toLatin1();
    // With the character delay on, the line goes out one character at a
    // time, each after the delay.
    if (m_session->characterDelayOn()) {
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
    // A wait beyond what a timer can count has no end but the stop request.
    const double ms = n * ScriptTickMs;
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
    m_session->close();
}

bool HeadlessHost::drain()
{
    return m_session->drain(PollMs);
}

bool HeadlessHost::linger(qint64 quietMs)
{
    if (quietMs <= 0 || !m_session->isOpen())
        return !m_g.AbortFlag;
    QElapsedTimer quiet;
    quiet.start();
    const QMetaObject::Connection heard =
        connect(m_session.get(), &PortSession::received, this, [&quiet] { quiet.start(); });
    const bool ended = waitUntil([&] { return !m_session->isOpen() || quiet.hasExpired(quietMs); }, -1,
                                 int(qMin<qint64>(quietMs, PollMs)));
    disconnect(heard);
    return ended;
}

void HeadlessHost::letConnectionsClose()
{
    QTimer tick;
    tick.start(PollMs);
    const QDeadlineTimer limit(CloseBackstopMs);
    while (TcpConnection::closingCount() > 0 && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void HeadlessHost::dropOutput()
{
    m_session->dropOutput();
}

void HeadlessHost::setTrafficLog(const QString &value)
{
    TrafficLog &log = m_session->trafficLog();
    const QString title = QStringLiteral("Traffic Log");
    if (m_logFromCommandLine) {
        m_prompts.messageBox(QStringLiteral("The script's log line \"%1\" is passed over: the run writes its log to %2.")
                                 .arg(value, log.path()),
                             Prompts::Buttons::OK, Prompts::Icon::Information, title);
        return;
    }
    if (value.trimmed().compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        log.stop();
        return;
    }
    if (!log.startScriptLog(value, QStringLiteral("vantor-run")))
        m_prompts.messageBox(log.errorString(), Prompts::Buttons::OK, Prompts::Icon::Critical, title);
}

QString HeadlessHost::reply() const
{
    return QString::fromLatin1(m_session->reply().bytes());
}

ScriptHost::WaitResult HeadlessHost::waitForReply(const QString &text, qint64 timeoutMs)
{
    if (!ensureOpen())
        return WaitResult::Stopped;
    return ReplyWait{m_session->reply(), m_g.AbortFlag, [this] { return m_session->isOpen(); },
                     [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); },
                     [this] { m_session->takeWaiting(); }}(text, timeoutMs);
}

// What came in, as text: a carriage return (with or without a line feed
// after it) or a line feed ends a line, every other byte shows as in the
// receive window.
void HeadlessHost::printReceived(const QByteArray &bytes)
{
    QString text;
    appendReceivedLines(text, bytes, m_lastWasCr);
    m_out << text;
    flushRunOutput(m_out, m_g);
    if (!text.isEmpty())
        m_atLineStart = text.endsWith(QLatin1Char('\n'));
}

void HeadlessHost::setControlLine(OutputLine line, bool on)
{
    if (!ensureOpen())
        return;
    const QString what = (line == OutputLine::Dtr ? QStringLiteral("* DTR ") : QStringLiteral("* RTS "))
                         + (on ? QStringLiteral("on") : QStringLiteral("off"));
    printControlResult(what, m_session->setOutputLine(line, on, false));
}

void HeadlessHost::sendBreak(int ms)
{
    if (!ensureOpen())
        return;
    printControlResult(QStringLiteral("* break %1 ms").arg(ms), m_session->sendBreak(ms));
}

void HeadlessHost::printControlResult(const QString &what, ControlLines::Result result)
{
    switch (result) {
    case ControlLines::Result::Done:
    case ControlLines::Result::Kept:
        printLine(what);
        break;
    case ControlLines::Result::Unavailable:
        printLine(what + QStringLiteral(": not done. ") + m_session->link().linesUnavailableReason());
        break;
    case ControlLines::Result::Failed:
        printLine(what + QStringLiteral(": not done, the port refused it."));
        break;
    }
}
