#include "run/headlessrun.h"

#include "core/boards/boardpresets.h"
#include "core/program/globals.h"
#include "serial/replywait.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// "9600,N,8,1" for a board, as choosing it in the window sets the lists;
// what a row leaves open (the Custom board) keeps the lists' first state.
QString lineSettings(const BoardEntry &row)
{
    const BoardPresets p = boardPresets(row);
    const QString baud = p.baud.isEmpty() ? QStringLiteral("9600") : p.baud;
    const QString parity = p.parity.isEmpty() ? QStringLiteral("N") : p.parity.left(1);
    const QString data = p.dataBits.isEmpty() ? QStringLiteral("8") : p.dataBits;
    const QString stop = p.stopBits.isEmpty() ? QStringLiteral("1") : p.stopBits;
    return baud + QLatin1Char(',') + parity + QLatin1Char(',') + data + QLatin1Char(',') + stop;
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

AnswerPrompts::AnswerPrompts(Globals &globals, QTextStream &out)
    : m_g(globals)
    , m_out(out)
{
}

bool AnswerPrompts::take(const QString &asked, QString &answer)
{
    m_out << "? " << asked << '\n';
    m_out.flush();
    if (!failure.isEmpty())
        return false;
    if (answers.isEmpty()) {
        failure = QStringLiteral("no answer left for: %1").arg(asked);
        m_g.AbortFlag = true;
        return false;
    }
    answer = answers.dequeue();
    m_out << "  " << answer << '\n';
    return true;
}

Prompts::Answer AnswerPrompts::messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A message with OK alone is told, not asked; a warning or an error
    // among them (a line not understood, the port gone) fails the run.
    if (buttons == Buttons::OK) {
        m_out << "! " << title << ": " << flat << '\n';
        m_out.flush();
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

HeadlessHost::HeadlessHost(Globals &globals, SerialLink &link, QTextStream &out, QObject *parent)
    : QObject(parent)
    , m_g(globals)
    , m_link(link)
    , m_out(out)
{
    connect(&m_link, &SerialLink::received, this, &HeadlessHost::takeReceived);
    connect(&m_link, &SerialLink::vanished, this, [this] { printLine(QStringLiteral("--<disconnected>--")); });
}

bool HeadlessHost::openPort()
{
    const BoardEntry &row = m_g.Catalogue[m_board];
    SerialLink::Settings s;
    s.portNumber = 1;
    s.settings = lineSettings(row);
    s.rtsCts = boardPresets(row).ctsFinal == 1;
    s.inBufferSize = 8192;
    s.outBufferSize = 4096;
    s.keepNulls = m_keepNulls;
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
    m_out.flush();
    m_atLineStart = true;
}

void HeadlessHost::sendLine(const QString &line)
{
    if (!ensureOpen())
        return;
    m_reply.clear();
    printLine(QStringLiteral("> ") + line);
    QByteArray bytes = line.toLatin1();
    if (m_autoCR)
        bytes += '\r';
    if (!m_link.write(bytes)) {
        m_failure = QStringLiteral("writing to %1 failed").arg(m_link.device());
        m_g.AbortFlag = true;
    }
}

void HeadlessHost::waitTicks(double n)
{
    if (n <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(qint64(n * 100), &loop, &QEventLoop::quit);
    loop.exec();
}

void HeadlessHost::doEvents()
{
    QCoreApplication::processEvents();
}

void HeadlessHost::selectBoard(int index)
{
    m_board = index;
    if (m_g.Catalogue[index].Tag != QLatin1String("Custom"))
        m_autoCR = true;
    m_link.close();
}

void HeadlessHost::closeCom()
{
    m_link.close();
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

void HeadlessHost::takeReceived()
{
    if (m_link.bytesWaiting() < 1)
        return;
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
    m_out.flush();
    if (!text.isEmpty())
        m_atLineStart = text.endsWith(QLatin1Char('\n'));
}
