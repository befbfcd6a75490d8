// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/remoteport.h"

#include "serial/tcpconnection.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <utility>

#include <arpa/inet.h>

namespace {

// Reported: the modem lines and their changes, and the line's errors and
// breaks; not "data ready" or "transmitter empty", which change with every
// byte and would bury the data under notifications.
constexpr quint8 ModemStateMask = 0xFF;
constexpr quint8 LineStateMask = RemotePort::BreakDetected | RemotePort::FramingError
                                 | RemotePort::ParityError | RemotePort::OverrunError;

QString seconds(int ms)
{
    return QString::number(ms / 1000.0);
}

// The least line data that may travel unacknowledged (bytes on the wire): a
// local port's driver holds about as much.
constexpr qint64 MinWindow = 4096;
// How far handing over may run ahead of the line: enough to ride out the
// network's hiccups without the line running dry, and at least a block.
constexpr double AheadSeconds = 0.25;
constexpr qint64 MinAhead = 1024;
// Paced data goes in pieces of at least this much of the line's time, so
// that a slow line does not cost a wake-up for every byte.
constexpr double PieceSeconds = 0.02;
// How often acknowledgements are looked for while data travels: the system
// gives no notice of them.
constexpr int AckPollMs = 5;
// How long what a closed port had written may take to reach the server
// (ms): a server busy with its line takes it in a moment; one that takes
// longer loses it rather than keep a dead connection alive.
constexpr int CloseGraceMs = 3000;
// How much of what a server says during open() is kept for the message
// when it then hangs up (bytes): ser2net's reasons ("Port already in use")
// are one short line, and a server that sends data instead must not fill
// the message.
constexpr qsizetype MaxClosingText = 200;
// The highest TCP port number.
constexpr int MaxTcpPort = 65535;

// How many bytes of a piece of line data lie whole within the first
// wireBytes of its form on the wire (0xFF doubled when escaped).
qint64 lineBytesWithin(const QByteArray &line, qint64 wireBytes, bool escaped)
{
    qint64 wire = 0;
    qint64 count = 0;
    for (const char c : line) {
        wire += (escaped && quint8(c) == 0xFF) ? 2 : 1;
        if (wire > wireBytes)
            break;
        ++count;
    }
    return count;
}

} // namespace

QString RemotePort::Address::hostPort() const
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost + QLatin1Char(':') + QString::number(port);
}

std::optional<RemotePort::Address> RemotePort::parseAddress(const QString &device)
{
    static const QRegularExpression form(
        QStringLiteral("^(rfc2217|tcp)://(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9._-]+)):([0-9]{1,5})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(device);
    if (!match.hasMatch())
        return std::nullopt;
    Address address;
    address.kind = match.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0
                       ? Address::Kind::Raw
                       : Address::Kind::Rfc2217;
    const QString bracketed = match.captured(2);
    if (!bracketed.isEmpty()) {
        // Brackets hold an IPv6 address and nothing else.
        in6_addr ip{};
        if (::inet_pton(AF_INET6, bracketed.toLatin1().constData(), &ip) != 1)
            return std::nullopt;
        address.host = bracketed;
    } else {
        address.host = match.captured(3);
    }
    const int port = match.captured(4).toInt();
    if (port < 1 || port > MaxTcpPort)
        return std::nullopt;
    address.port = quint16(port);
    return address;
}

RemotePort::RemotePort(QObject *parent)
    : QObject(parent)
    , m_pump(new QTimer(this))
{
    m_pump->setSingleShot(true);
    connect(m_pump, &QTimer::timeout, this, &RemotePort::pump);
}

RemotePort::~RemotePort()
{
    // A wait in progress must not run on into a destroyed port.
    if (m_wait)
        m_wait->quit();
    close();
}

bool RemotePort::waitUntil(const std::function<bool()> &done, QDeadlineTimer deadline)
{
    QPointer<RemotePort> self(this);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(qMax<qint64>(1, deadline.remainingTime()));
        QEventLoop *outer = std::exchange(m_wait, &loop);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            return false;
        m_wait = outer;
    }
    return true;
}

void RemotePort::wake()
{
    if (m_wait)
        m_wait->quit();
}

bool RemotePort::open(const Address &address, int timeoutMs)
{
    close();
    m_errorString.clear();
    m_address = address;
    m_input.clear();
    m_closingText.clear();
    m_hungUp = false;
    m_closeReason.clear();
    m_travelling.clear();
    m_wireWritten = 0;
    m_lineHanded = 0;
    m_lineSettled = 0;
    m_unacknowledgedAtEnd = 0;
    m_lineRate = 0;
    m_credit = 0;
    const QByteArray offers = m_telnet.start();

    const QString where = address.hostPort();
    const QString waited = seconds(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    auto fail = [&](const QString &reason) {
        m_errorString = reason;
        close();
        return false;
    };
    // Nothing of the port may be touched then.
    auto destroyed = [] { return false; };

    m_socket = new TcpConnection(this);
    connect(m_socket, &TcpConnection::readyRead, this, &RemotePort::onReadyRead);
    connect(m_socket, &TcpConnection::disconnected, this, &RemotePort::onDisconnected);
    connect(m_socket, &TcpConnection::connected, this, &RemotePort::wake);
    connect(m_socket, &TcpConnection::failed, this, &RemotePort::wake);
    connect(m_socket, &TcpConnection::bytesWritten, this, &RemotePort::pump);
    TcpConnection *socket = m_socket;
    using State = TcpConnection::State;
    // The connection could not be made (its end once made is seen
    // through disconnected()).
    auto failed = [&] { return m_socket && socket->state() == State::Unconnected; };
    // Why the connection is gone, if it is.
    auto lost = [&]() -> std::optional<QString> {
        if (!m_socket)
            return closedReason();
        if (failed())
            return QStringLiteral("The connection to %1 failed: %2").arg(where, socket->errorString());
        return std::nullopt;
    };

    socket->connectToHost(address.host, address.port);
    if (!waitUntil([&] { return !m_socket || socket->state() != State::Connecting; }, deadline))
        return destroyed();
    if (failed() && socket->error() == TcpConnection::Failure::HostNotFound)
        return fail(QStringLiteral("The host %1 was not found.").arg(address.host));
    if (failed() && socket->error() == TcpConnection::Failure::Refused)
        return fail(QStringLiteral("%1 refused the connection: nothing listens on that port.").arg(where));
    if (const auto reason = lost())
        return fail(*reason);
    if (m_socket->state() != State::Connected)
        return fail(QStringLiteral("%1 did not answer within %2 s.").arg(where, waited));

    if (address.kind == Address::Kind::Rfc2217) {
        using T = TelnetStream;
        // Our offers; the server may have sent its own already, and the
        // negotiation settles either way without answering an answer.
        send(offers);
        if (!waitUntil([&] { return lost() || m_telnet.comPort() != T::Agreement::Asked; }, deadline))
            return destroyed();
        if (const auto reason = lost())
            return fail(*reason);
        if (m_telnet.comPort() == T::Agreement::Refused)
            return fail(QStringLiteral("%1 does not offer serial port control (RFC 2217); "
                                       "for a plain TCP port use tcp://%1.").arg(where));
        if (m_telnet.comPort() != T::Agreement::Agreed)
            return fail(QStringLiteral("%1 did not agree to serial port control (RFC 2217) within %2 s; "
                                       "for a plain TCP port use tcp://%1.").arg(where, waited));

        // With the masks, a question every server must answer: the rate (0
        // asks for the current one). ser2net agrees to serial port control
        // before it opens the device, and only then, when it cannot, says so
        // and hangs up: the answer shows that the line is there.
        m_telnet.forgetAnswer(T::SetBaudRate);
        send(T::comPortCommand(T::SetModemStateMask, QByteArray(1, char(ModemStateMask)))
             + T::comPortCommand(T::SetLineStateMask, QByteArray(1, char(LineStateMask)))
             + T::comPortCommand(T::SetBaudRate, QByteArray(T::RateBytes, 0)));
        if (!waitUntil([&] { return lost() || m_telnet.answer(T::SetBaudRate); }, deadline))
            return destroyed();
        if (const auto reason = lost())
            return fail(*reason);
        if (!m_telnet.answer(T::SetBaudRate))
            return fail(QStringLiteral("%1 did not answer about its serial port within %2 s.").arg(where, waited));
    }

    m_open = true;
    // Data that came during the negotiation is offered like any later.
    if (!m_input.isEmpty())
        QMetaObject::invokeMethod(this, [this] {
            if (!m_input.isEmpty())
                emit readyRead();
        }, Qt::QueuedConnection);
    return true;
}

// Why the connection ended during open(): the server hung up, or close()
// was called meanwhile.
QString RemotePort::closedReason() const
{
    if (!m_closeReason.isEmpty())
        return m_closeReason;
    if (!m_hungUp)
        return QStringLiteral("The port was closed while connecting.");
    // ser2net, for one, says why (the line busy, the device missing) before
    // it hangs up.
    const QString said = QString::fromLatin1(m_closingText).simplified();
    const QString where = m_address.hostPort();
    return said.isEmpty() ? QStringLiteral("%1 closed the connection.").arg(where)
                          : QStringLiteral("%1 closed the connection: %2").arg(where, said);
}

void RemotePort::close()
{
    m_open = false;
    m_gaveUpWhileOpen = false;
    m_input.clear();
    m_pump->stop();
    m_closeReason.clear();
    if (m_socket) {
        if (!m_pending.isEmpty())
            handOver(std::exchange(m_pending, QByteArray()));
        m_unacknowledgedAtEnd = m_socket->bytesUnacknowledged();
        TcpConnection *socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        // What was written still goes out, even when the port is destroyed
        // right after (the connection lives on alone until it is done); a
        // server that does not take it within a few seconds loses it. A
        // connection still being made is given up at once.
        socket->closeWhenSent(CloseGraceMs);
    }
    m_pending.clear();
    wake();
}

bool RemotePort::isOpen() const
{
    return m_open && m_socket;
}

void RemotePort::onDisconnected()
{
    if (!m_socket)
        return;
    // The last data may still wait in the socket.
    pull(true);
    if (!m_socket)
        return; // closed by a reader of that data
    TcpConnection *socket = std::exchange(m_socket, nullptr);
    m_unacknowledgedAtEnd = socket->bytesUnacknowledged();
    socket->disconnect(this);
    socket->deleteLater();
    m_hungUp = true;
    m_pump->stop();
    const bool wasOpen = std::exchange(m_open, false);
    if (wasOpen)
        m_closeReason = socket->error() == TcpConnection::Failure::None
                            ? QStringLiteral("%1 closed the connection.").arg(m_address.hostPort())
                            : QStringLiteral("The connection to %1 failed: %2")
                                  .arg(m_address.hostPort(), socket->errorString());
    wake();
    if (wasOpen)
        emit disconnected();
}

// This side ends the connection (a server that does not read what it asks
// for); what it has not acknowledged is lost. disconnected() follows from
// the event loop, as when the server ends it.
void RemotePort::giveUp(const QString &reason)
{
    if (!m_socket)
        return;
    TcpConnection *socket = std::exchange(m_socket, nullptr);
    m_unacknowledgedAtEnd = socket->bytesUnacknowledged();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_closeReason = reason;
    m_hungUp = true;
    m_pump->stop();
    m_pending.clear();
    m_gaveUpWhileOpen = std::exchange(m_open, false);
    wake();
    if (m_gaveUpWhileOpen)
        QMetaObject::invokeMethod(this, [this] {
            if (std::exchange(m_gaveUpWhileOpen, false))
                emit disconnected();
        }, Qt::QueuedConnection);
}

bool RemotePort::applySettings(int baud, QChar parity, int dataBits, const QString &stopBits, bool rtsCts)
{
    m_errorString.clear();
    const auto refuse = [this](const QString &reason) {
        m_errorString = reason;
        return false;
    };
    const QString format = QStringLiteral("%1,%2,%3").arg(parity).arg(dataBits).arg(stopBits);
    // RFC 2217 codes. A rate of 0 would only ask for the current one.
    static const QString parities = QStringLiteral("NOEMS"); // 1 to 5
    const qsizetype parityCode = parities.indexOf(parity.toUpper()) + 1;
    int stopCode = 0;
    if (stopBits == QLatin1String("1"))
        stopCode = TelnetStream::StopOne;
    else if (stopBits == QLatin1String("2"))
        stopCode = TelnetStream::StopTwo;
    else if (stopBits == QLatin1String("1.5"))
        stopCode = TelnetStream::StopOneAndHalf;
    if (baud <= 0 || parityCode == 0 || dataBits < 5 || dataBits > 8 || stopCode == 0)
        return refuse(QStringLiteral("The settings %1,%2 are not valid.").arg(baud).arg(format));
    if (!isOpen())
        return refuse(QStringLiteral("The remote port is not open."));
    if (m_address.kind == Address::Kind::Raw)
        return true;

    using T = TelnetStream;
    const quint32 rate = quint32(baud);
    const std::array<std::pair<T::Code, quint32>, 5> wanted{{
        {T::SetBaudRate, rate},
        {T::SetDataSize, quint32(dataBits)},
        {T::SetParity, quint32(parityCode)},
        {T::SetStopSize, quint32(stopCode)},
        {T::SetControl, quint32(rtsCts ? T::HardwareFlowControl : T::NoFlowControl)},
    }};
    QByteArray requests;
    for (const auto &[code, value] : wanted) {
        m_telnet.forgetAnswer(code);
        QByteArray bytes;
        for (int shift = code == T::SetBaudRate ? 8 * (T::RateBytes - 1) : 0; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
        requests += T::comPortCommand(code, bytes);
    }
    send(requests);
    const auto answered = [&] {
        return !isOpen() || std::all_of(wanted.begin(), wanted.end(), [&](const auto &w) {
                   return m_telnet.answer(w.first).has_value();
               });
    };
    if (!waitUntil(answered, QDeadlineTimer(SettingsTimeoutMs)))
        return false; // destroyed meanwhile: nothing of it may be touched
    if (!isOpen())
        return refuse(QStringLiteral("The connection to %1 was lost.").arg(m_address.hostPort()));

    // The server answers with what the line runs at now: another value, or
    // no answer at all (ser2net's way with a stop size it cannot set), is a
    // refusal.
    const QString late = QStringLiteral(" (no answer within %1 s)").arg(seconds(SettingsTimeoutMs));
    const auto rateAnswer = m_telnet.answer(T::SetBaudRate);
    if (!rateAnswer)
        return refuse(QStringLiteral("The remote port did not take the rate %1 baud%2.").arg(baud).arg(late));
    if (*rateAnswer != rate)
        return refuse(
            QStringLiteral("The remote port refused the rate %1 baud (it runs at %2).").arg(baud).arg(*rateAnswer));
    for (int i = 1; i <= 3; ++i) {
        const auto answer = m_telnet.answer(wanted[i].first);
        if (!answer)
            return refuse(QStringLiteral("The remote port did not take the format %1%2.").arg(format, late));
        if (*answer != wanted[i].second)
            return refuse(QStringLiteral("The remote port refused the format %1.").arg(format));
    }
    const auto control = m_telnet.answer(T::SetControl);
    if (!control)
        return refuse(QStringLiteral("The remote port did not take the flow control setting%1.").arg(late));
    if (*control != wanted[4].second)
        return refuse(rtsCts ? QStringLiteral("The remote port refused the RTS/CTS handshake.")
                             : QStringLiteral("The remote port refused to run without flow control."));
    // A character on the line: a start bit, the data, the parity bit if
    // any, the stop bits.
    const double bits =
        1 + dataBits + (parityCode == 1 ? 0 : 1) + (stopCode == TelnetStream::StopOneAndHalf ? 1.5 : stopCode);
    m_lineRate = baud / bits;
    m_credit = double(aheadAllowance());
    m_creditClock.start();
    return true;
}

bool RemotePort::setControl(quint8 value)
{
    if (!isOpen() || m_address.kind != Address::Kind::Rfc2217)
        return false;
    send(TelnetStream::comPortCommand(TelnetStream::SetControl, QByteArray(1, char(value))));
    return isOpen();
}

bool RemotePort::write(const QByteArray &data)
{
    if (!isOpen())
        return false;
    m_pending += data;
    pump();
    return true;
}

qint64 RemotePort::aheadAllowance() const
{
    return m_lineRate > 0 ? qMax(MinAhead, qint64(m_lineRate * AheadSeconds)) : 0;
}

qint64 RemotePort::window() const
{
    return qMax(MinWindow, aheadAllowance());
}

// Hands over what the window and the line's pace allow now, and sets the
// next look: when the pace allows the next piece, or, while the window is
// full or data travels, at the next look at the acknowledgements.
void RemotePort::pump()
{
    if (!isOpen())
        return;
    settleAcknowledged();
    const bool paced = m_lineRate > 0;
    if (paced) {
        const double seconds = double(m_creditClock.nsecsElapsed()) / 1e9;
        m_creditClock.restart();
        m_credit = qMin(double(aheadAllowance()), m_credit + seconds * m_lineRate);
    }
    const auto nextPiece = [&] {
        return qMin<qint64>(m_pending.size(), qMax<qint64>(1, qint64(m_lineRate * PieceSeconds)));
    };
    if (!m_pending.isEmpty() && (!paced || m_credit >= double(nextPiece()))) {
        qint64 n = qMin<qint64>(m_pending.size(), window() - m_socket->bytesUnacknowledged());
        if (paced)
            n = qMin(n, qint64(m_credit));
        if (n > 0) {
            const QByteArray line = m_pending.left(n);
            m_pending.remove(0, n);
            handOver(line);
            if (paced)
                m_credit -= double(n);
            QPointer<RemotePort> self(this);
            emit dataSent(line);
            if (!self || !isOpen())
                return;
        }
    }
    if (!m_pending.isEmpty() && paced && m_credit < double(nextPiece()))
        m_pump->start(qMax(1, qCeil((double(nextPiece()) - m_credit) * 1000 / m_lineRate)));
    else if (!m_pending.isEmpty() || !m_travelling.empty())
        m_pump->start(AckPollMs);
    else
        m_pump->stop();
}

void RemotePort::handOver(const QByteArray &line)
{
    const QByteArray wire = m_address.kind == Address::Kind::Rfc2217 ? TelnetStream::escape(line) : line;
    if (!m_socket->write(wire))
        return;
    m_travelling.push_back({m_wireWritten, m_wireWritten + wire.size(), line});
    m_wireWritten += wire.size();
    m_lineHanded += line.size();
}

qint64 RemotePort::wireAcknowledged() const
{
    return m_wireWritten - (m_socket ? m_socket->bytesUnacknowledged() : m_unacknowledgedAtEnd);
}

void RemotePort::settleAcknowledged()
{
    const qint64 acknowledged = wireAcknowledged();
    while (!m_travelling.empty() && m_travelling.front().wireEnd <= acknowledged) {
        m_lineSettled += m_travelling.front().line.size();
        m_travelling.pop_front();
    }
}

qint64 RemotePort::lineAcknowledged() const
{
    const qint64 acknowledged = wireAcknowledged();
    qint64 line = m_lineSettled;
    for (const Travelling &t : m_travelling) {
        if (t.wireEnd <= acknowledged) {
            line += t.line.size();
            continue;
        }
        if (acknowledged > t.wireStart)
            line += lineBytesWithin(t.line, acknowledged - t.wireStart, m_address.kind == Address::Kind::Rfc2217);
        break;
    }
    return line;
}

qint64 RemotePort::bytesToWrite() const
{
    return m_pending.size() + m_lineHanded - lineAcknowledged();
}

qint64 RemotePort::bytesTaken() const
{
    return lineAcknowledged();
}

void RemotePort::discardOutput()
{
    m_pending.clear();
    if (isOpen() && m_address.kind == Address::Kind::Rfc2217)
        send(TelnetStream::comPortCommand(TelnetStream::PurgeData, QByteArray(1, char(TelnetStream::PurgeTransmit))));
}

qint64 RemotePort::queuedForServer() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

qint64 RemotePort::bytesAvailable() const
{
    return m_input.size();
}

QByteArray RemotePort::readAll()
{
    // What the connection holds back comes next, from the event loop.
    if (m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &RemotePort::onReadyRead, Qt::QueuedConnection);
    return std::exchange(m_input, QByteArray());
}

void RemotePort::onReadyRead()
{
    pull(false);
}

void RemotePort::pull(bool everything)
{
    if (!m_socket)
        return;
    if (m_open && !everything && m_input.size() >= MaxInput)
        return; // the reader takes what is here first

    const quint8 modem = modemState();
    const quint8 line = lineState();
    const QByteArray chunk = m_socket->readAll();
    QByteArray data = chunk;
    if (m_address.kind == Address::Kind::Rfc2217) {
        QByteArray replies;
        data = m_telnet.decode(chunk, &replies);
        send(replies);
    }
    m_input += data;
    if (!m_open) {
        // During open(): kept for the caller, and for the message if the
        // server closes instead of agreeing.
        m_closingText += data.left(qMax<qsizetype>(0, MaxClosingText - m_closingText.size()));
        wake();
        return;
    }
    wake();
    // Signals go out after the whole chunk is taken apart: a receiver may
    // close or even destroy the port.
    QPointer<RemotePort> self(this);
    if (!data.isEmpty())
        emit readyRead();
    if (self && modemState() != modem)
        emit modemStateChanged(modemState());
    if (self && lineState() != line)
        emit lineStateChanged(lineState());
}

// Telnet commands and answers. A server that keeps asking and never
// reads would have them pile up here without end: past MaxQueued the
// connection is given up instead.
void RemotePort::send(const QByteArray &bytes)
{
    if (!m_socket || bytes.isEmpty())
        return;
    if (m_socket->bytesToWrite() + bytes.size() > MaxQueued) {
        giveUp(QStringLiteral("%1 sent more telnet requests than it reads; the connection was closed.")
                   .arg(m_address.hostPort()));
        return;
    }
    if (m_socket->write(bytes))
        m_wireWritten += bytes.size();
}
