// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/seriallink.h"

#include "serial/devices.h"
#include "serial/lineformat.h"
#include "serial/portholders.h"
#include "serial/processlock.h"
#include "serial/remoteport.h"
#include "serial/tcpconnection.h"
#include "serial/trafficlog.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <utility>

#include <linux/serial.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A pseudo-terminal (the simulator, a test) has no line: on some kernels it
// does not keep a data-bits, parity or stop-bits setting at all.
bool isPseudoTerminal(const QString &device)
{
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned int kind = major(info.st_rdev);
    return kind >= 136 && kind <= 143; // the Unix 98 pseudo-terminal slaves
}

} // namespace

SerialLink::NameIdentity SerialLink::nameIdentity(const QString &device)
{
    struct stat info {};
    NameIdentity id;
    if (::lstat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return id;
    id.isLink = true;
    id.inode = info.st_ino;
    id.changedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return id;
}

// The link still the one the terminal that went away was reached by: what
// it leads to now is not that terminal (its number goes to whichever program
// opens a terminal next). Only the link made anew (the simulator started
// again) says the device is back.
bool SerialLink::isStaleLink(const QString &device) const
{
    return m_goneTerminal && m_goneTerminal->name == device && nameIdentity(device) == m_goneTerminal->link;
}

namespace {

// How often a vanished device is looked for.
constexpr int DeviceWatchMs = 500;
// How long a port on another machine may take to answer.
constexpr int RemoteOpenTimeoutMs = 5000;

} // namespace

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
    , m_deviceWatch(new QTimer(this))
    , m_trial(new QTimer(this))
{
    m_deviceWatch->setInterval(DeviceWatchMs);
    connect(m_deviceWatch, &QTimer::timeout, this, &SerialLink::lookForDevice);
    m_trial->setSingleShot(true);
    m_trial->setInterval(StableMs);
    connect(m_trial, &QTimer::timeout, this, &SerialLink::trialPassed);
}

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::failed(PortErrorCode code, const QString &reason)
{
    m_error = code;
    m_errorString = reason;
    return false;
}

bool SerialLink::open(const Settings &settings)
{
    if (m_opening) {
        // Asked again from an event while a port on another machine is
        // being reached: that open decides.
        return failed(PortOpenFailed, QStringLiteral("The port is being opened."));
    }
    const QString device = settings.device.isEmpty() ? resolveDevice(settings.portNumber) : settings.device;
    if (m_onTrial && device == m_device && settings == m_settings) {
        // Wanted now: the connection on trial is the port, as if just opened.
        m_onTrial = false;
        m_trial->stop();
        m_awaitingDevice = false;
        m_deviceWatch->stop();
        m_upSince.start();
        m_error = PortOpened;
        m_errorString.clear();
        QMetaObject::invokeMethod(this, [this] {
            if (isOpen() && bytesWaiting() > 0)
                emit received();
        }, Qt::QueuedConnection);
        return true;
    }
    const bool awaiting = m_awaitingDevice;
    const int retryDelay = m_retryDelayMs;
    close();
    const bool opened = openPort(settings, device);
    if (opened) {
        m_upSince.start();
    } else if (awaiting) {
        // Still away: keep looking for it, as often as before.
        m_awaitingDevice = true;
        m_retryDelayMs = retryDelay;
        m_deviceWatch->start(isRemoteDevice(m_device) ? m_retryDelayMs : DeviceWatchMs);
    }
    return opened;
}

bool SerialLink::openPort(const Settings &settings, const QString &device)
{
    m_settings = settings;
    m_error = PortOpened;
    m_errorString.clear();
    m_device = device;
    if (m_device.isEmpty())
        return failed(InvalidPort, QStringLiteral("No serial device for this port number."));
    // Another Vantor process with the device open under any of its names
    // keeps this one out, whatever the system would allow (root passes the
    // terminal's own exclusive mode, and a serial lock file is named after
    // one of the names only).
    auto lock = std::make_unique<ProcessLock>(portLockFileName(m_device));
    if (lock->acquire() == ProcessLock::Result::HeldByLiveCopy) {
        const qint64 pid = lock->holderPid();
        const QString program = ProcessLock::programOf(pid);
        return failed(PortAlreadyOpen, deviceShortName(m_device) + QStringLiteral(" is ")
                                           + portHolderText({PortHolder{pid, program, true}}) + QLatin1Char('.'));
    }
    m_deviceLock = std::move(lock);
    if (openDevice(settings))
        return true;
    m_deviceLock.reset();
    return false;
}

bool SerialLink::openDevice(const Settings &settings)
{
    // Also an address this program cannot reach: refused there with a word
    // on the forms it can.
    if (deviceForm(m_device) != DeviceForm::Path)
        return openRemote();
    const QFileInfo info(m_device);
    if (!info.exists())
        return failed(InvalidPort, QStringLiteral("No such device."));
    if (isStaleLink(m_device))
        return failed(InvalidPort, QStringLiteral("No such device: the pseudo-terminal behind %1 has gone, and its "
                                                  "number may belong to another program now.")
                                       .arg(m_device));

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(m_device);
    if (!port->open(QIODevice::ReadWrite)) {
        switch (port->error()) {
        case QSerialPort::DeviceNotFoundError:
            return failed(InvalidPort, port->errorString());
        case QSerialPort::PermissionError:
            // Locked by another program, or busy; a device this user may not
            // open at all is told apart by its file permissions. A busy one
            // is named with who holds it, never as a permission error.
            if (info.isReadable() && info.isWritable())
                return failed(PortAlreadyOpen, deviceShortName(m_device) + QStringLiteral(" is ")
                                                   + portHolderText(portHolders(m_device)) + QLatin1Char('.'));
            return failed(PermissionDenied, port->errorString());
        default:
            return failed(PortOpenFailed, port->errorString());
        }
    }
    const bool pseudoTerminal = isPseudoTerminal(m_device);
    const std::optional<LineFormat> format = parseLineFormat(settings.settings);
    const std::optional<QString> refused = format ? refusedSetting(*port, *format, settings.rtsCts, pseudoTerminal)
                                                  : invalidSettingsText(settings.settings);
    if (refused) {
        port->close();
        return failed(SettingsRejected, *refused);
    }

    m_port = port.release();
    m_port->setParent(this);
    m_pseudoTerminal = pseudoTerminal;
    m_linesFailed = false;
    m_nameIdentity = nameIdentity(m_device);
    if (m_goneTerminal && m_goneTerminal->name == m_device)
        m_goneTerminal.reset(); // the link was made anew: this is the device now
    // The receive buffer holds at most its size; what arrives beyond waits in
    // the system (a pseudo-terminal's writer waits, a serial driver keeps it
    // in its own buffer) until the console has read what is here.
    if (settings.inBufferSize > 0)
        m_port->setReadBufferSize(settings.inBufferSize);
    m_lostCount = lostInputCount();
    // Receive notifications go out after QSerialPort has finished its own
    // bookkeeping: the console may run events while it reads.
    connect(m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    // Output bypasses QSerialPort, which reports a full output buffer
    // (EAGAIN) as the same ResourceError as a vanished device.
    m_writeNotifier = new QSocketNotifier(m_port->handle(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SerialLink::flushOutput);
    return true;
}

// A port on another machine: connected (the window keeps painting while
// it waits, at most RemoteOpenTimeoutMs), then the line's settings are sent.
bool SerialLink::openRemote()
{
    const std::optional<RemotePort::Address> address = RemotePort::parseAddress(m_device);
    if (!address)
        return failed(PortOpenFailed,
                      QStringLiteral("Not a valid address: write rfc2217://host:port or tcp://host:port."));
    const std::optional<LineFormat> format = parseLineFormat(m_settings.settings);
    if (!format)
        return failed(SettingsRejected, invalidSettingsText(m_settings.settings));
    auto remote = std::make_unique<RemotePort>();
    m_opening = true;
    const bool opened = remote->open(*address, RemoteOpenTimeoutMs);
    const bool settled = opened
                         && remote->applySettings(format->baud, format->parity, format->dataBits, format->stopBits,
                                                  m_settings.rtsCts);
    m_opening = false;
    if (!opened)
        return failed(PortOpenFailed, remote->errorString());
    if (!settled) {
        const QString refused = remote->errorString();
        remote->close();
        return failed(SettingsRejected, refused);
    }
    m_remote = remote.release();
    m_remote->setParent(this);
    m_pseudoTerminal = false;
    m_nameIdentity = {};
    m_lostCount = -1;
    connect(m_remote, &RemotePort::readyRead, this, &SerialLink::onReadyRead);
    connect(m_remote, &RemotePort::modemStateChanged, this, &SerialLink::inputLinesReported);
    connect(m_remote, &RemotePort::dataSent, this, [this](const QByteArray &line) {
        if (m_trafficLog)
            m_trafficLog->record(TrafficDirection::Sent, line);
    });
    connect(m_remote, &RemotePort::disconnected, this, [this] {
        m_errorString = m_remote->closeReason();
        deviceFailed();
    });
    return true;
}

void SerialLink::close()
{
    m_awaitingDevice = false;
    m_deviceWatch->stop();
    m_onTrial = false;
    m_trial->stop();
    m_retryDelayMs = FirstRetryMs;
    if (m_probe)
        m_probe->abort();
    closePort();
}

void SerialLink::closePort()
{
    m_deviceLock.reset();
    if (m_remote) {
        RemotePort *remote = std::exchange(m_remote, nullptr);
        m_taken += remote->bytesTaken();
        m_output.clear();
        m_input.clear();
        remote->disconnect(this);
        remote->close();
        remote->deleteLater();
        return;
    }
    if (!m_port)
        return;
    QSerialPort *port = m_port;
    m_port = nullptr;
    m_output.clear();
    m_input.clear();
    // close() may run inside the notifier's own signal: off now, gone later,
    // and always before the descriptor is closed.
    m_writeNotifier->setEnabled(false);
    m_writeNotifier->disconnect(this);
    m_writeNotifier->deleteLater();
    m_writeNotifier = nullptr;
    port->disconnect(this);
    port->close();
    port->deleteLater();
}

bool SerialLink::isOpen() const
{
    return portOpen() && !m_onTrial;
}

qint64 SerialLink::bytesWaiting() const
{
    if (m_onTrial)
        return 0;
    if (m_remote)
        return m_input.size() + m_remote->bytesAvailable();
    return m_port ? m_input.size() + m_port->bytesAvailable() : 0;
}

QByteArray SerialLink::takeAll()
{
    if (!isOpen())
        return QByteArray();
    QByteArray data = std::exchange(m_input, QByteArray());
    data += takeUnrecorded();
    if (!m_settings.keepNulls)
        data.removeIf([](char c) { return c == '\0'; });
    return data;
}

void SerialLink::discardInput()
{
    if (!isOpen())
        return;
    m_input.clear();
    // What was read already came in, thrown away or not: it is logged.
    takeUnrecorded();
    if (m_port)
        m_port->clear(QSerialPort::Input);
}

// What the port or the connection read on its own while this link held
// back (the port reads on while the console runs events nested in a
// notification, and tells of it only once that has returned): taken, and
// recorded in the log as it is taken.
QByteArray SerialLink::takeUnrecorded()
{
    const QByteArray more = m_remote ? m_remote->readAll() : m_port->readAll();
    recordReceived(more);
    return more;
}

bool SerialLink::write(const QByteArray &block)
{
    if (!isOpen())
        return false;
    m_output += block;
    emit blockWritten(int(block.size()));
    flushOutput();
    return isOpen();
}

// Passes on as much as the device takes now, without blocking; the rest
// waits for the write notifier.
void SerialLink::flushOutput()
{
    if (m_remote) {
        // The port takes everything and sends it as the line takes it:
        // what it holds is what waits.
        if (!m_output.isEmpty())
            m_remote->write(std::exchange(m_output, QByteArray()));
        return;
    }
    if (!m_port)
        return;
    const int fd = int(m_port->handle());
    qsizetype done = 0;
    while (done < m_output.size()) {
        const ssize_t n = ::write(fd, m_output.constData() + done, size_t(m_output.size() - done));
        if (n > 0) {
            if (m_trafficLog)
                m_trafficLog->record(TrafficDirection::Sent, QByteArrayView(m_output.constData() + done, n));
            done += n;
            m_taken += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            break; // the device is busy: wait until it takes more
        deviceFailed();
        return;
    }
    m_output.remove(0, done);
    m_writeNotifier->setEnabled(!m_output.isEmpty());
}

qint64 SerialLink::pendingOutput() const
{
    return m_output.size() + (m_remote ? m_remote->bytesToWrite() : 0);
}

// On a port on another machine, taken means acknowledged by the server's
// system: what only our own system holds may still be lost with the
// connection.
qint64 SerialLink::bytesTaken() const
{
    return m_taken + (m_remote ? m_remote->bytesTaken() : 0);
}

void SerialLink::discardOutput()
{
    m_output.clear();
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    if (m_remote)
        m_remote->discardOutput();
}

qint64 SerialLink::driverOutput() const
{
    int queued = 0;
    if (!m_port || ::ioctl(int(m_port->handle()), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

void SerialLink::discardDriverOutput()
{
    if (m_port)
        m_port->clear(QSerialPort::Output);
}

void SerialLink::onReadyRead()
{
    if (m_remote) {
        if (m_settings.inBufferSize <= 0) {
            recordReceived(m_remote->readAll()); // a receive buffer of size 0 holds nothing
            return;
        }
        if (m_input.size() < MaxWaiting) {
            const qsizetype before = m_input.size();
            m_input += m_remote->readAll();
            recordReceived(QByteArrayView(m_input).sliced(before));
        }
        deliverInput();
        return;
    }
    if (!m_port)
        return;
    if (m_settings.inBufferSize <= 0) {
        // A receive buffer of size 0 holds nothing.
        recordReceived(m_port->readAll());
        return;
    }
    const qsizetype before = m_input.size();
    // What the port has read, then whatever else the device holds now, in
    // reads of the receive buffer's size. The port's own notifier sees only
    // later arrivals, so the order of the bytes is kept.
    m_input += m_port->readAll();
    const qsizetype step = m_settings.inBufferSize;
    const int fd = int(m_port->handle());
    while (m_input.size() < qMax(MaxWaiting, step)) {
        const qsizetype at = m_input.size();
        m_input.resize(at + step);
        const ssize_t n = ::read(fd, m_input.data() + at, size_t(step));
        m_input.truncate(at + qMax<ssize_t>(n, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // nothing more now (EAGAIN), or a failure the port reports itself
    }
    recordReceived(QByteArrayView(m_input).sliced(before));
    deliverInput();
}

void SerialLink::recordReceived(QByteArrayView bytes)
{
    if (m_trafficLog)
        m_trafficLog->record(TrafficDirection::Received, bytes);
}

void SerialLink::deliverInput()
{
    if (!m_settings.keepNulls && !m_input.isEmpty() && m_input.count('\0') == m_input.size()) {
        // Count only what will be delivered: a stream of NULs is not data.
        m_input.clear();
        return;
    }
    if (m_input.isEmpty() || m_onTrial)
        return; // on trial: offered once the port counts as back
    if (inputLost())
        emit overflowed();
    else
        emit received();
}

// Bytes the device driver lost because nobody read them in time (tty and
// hardware overruns); -1 when the device keeps no count (pseudo-terminals).
qint64 SerialLink::lostInputCount() const
{
    serial_icounter_struct counts{};
    if (!m_port || ioctl(int(m_port->handle()), TIOCGICOUNT, &counts) != 0)
        return -1;
    return qint64(counts.overrun) + counts.buf_overrun;
}

bool SerialLink::inputLost()
{
    if (m_lostCount < 0)
        return false; // a device that keeps no count (known when it opened) never will
    const qint64 count = lostInputCount();
    const bool lost = count >= 0 && count > m_lostCount;
    m_lostCount = count;
    return lost;
}

void SerialLink::onError()
{
    if (!m_port || m_port->error() == QSerialPort::NoError || m_lineCall)
        return;
    // QSerialPort reports a hung-up device as a failed read, again on every
    // pass of the event loop, and a passing fault (a modem-line query that a
    // pseudo-terminal cannot answer) the same way: ask the device itself.
    m_port->clearError();
    if (deviceGone())
        deviceFailed();
}

// A hang-up (the adapter unplugged, the far end of a pseudo-terminal closed),
// a descriptor the system no longer serves, or the device file gone.
bool SerialLink::deviceGone() const
{
    pollfd p{int(m_port->handle()), 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    return !QFileInfo::exists(m_device);
}

void SerialLink::deviceFailed()
{
    if (m_onTrial) {
        // Dropped before it stayed: not back, and nothing to say. What it
        // sent meanwhile goes with it (the traffic log has it): a server
        // that hangs up at once tends to say why first, and a loop of such
        // words would push the board's own text out of the window.
        m_onTrial = false;
        m_trial->stop();
        closePort();
        m_deviceWatch->start(m_retryDelayMs);
        return;
    }
    // What arrived before the device went is still shown.
    if (bytesWaiting() > 0)
        emit received();
    if (!isOpen())
        return; // closed while the console read
    const bool remote = m_remote != nullptr;
    if (m_pseudoTerminal && m_nameIdentity.isLink)
        m_goneTerminal = GoneTerminal{m_device, m_nameIdentity};
    closePort();
    // A pseudo-terminal's number is given to the next terminal opened on the
    // machine, which may be anyone's: one named directly is not looked for.
    if (!m_pseudoTerminal || m_nameIdentity.isLink) {
        m_awaitingDevice = true;
        // A port that stayed a good while starts over with short waits; one
        // that keeps going (a server that lets another client take the
        // port) goes on with the waits it had.
        if (!m_upSince.isValid() || m_upSince.hasExpired(ResetAfterMs))
            m_retryDelayMs = FirstRetryMs;
        m_deviceWatch->start(remote ? m_retryDelayMs : DeviceWatchMs);
    }
    emit vanished();
}

// While a vanished device is away: nothing but a look at its name every
// half second, or a try to reach a port on another machine at growing
// intervals. When it is there again it is opened with the settings it had.
void SerialLink::lookForDevice()
{
    if (!m_awaitingDevice || portOpen() || m_opening)
        return;
    if (isRemoteDevice(m_device)) {
        probeRemote();
        return;
    }
    // A link to a pseudo-terminal counts as back once it was made anew (the
    // simulator started again): the old link may point to a number that
    // another terminal has been given meanwhile.
    if (!QFileInfo::exists(m_device) || isStaleLink(m_device))
        return;
    if (!openPort(m_settings, m_device))
        return; // there, but not ready yet: try again next time
    if (deviceGone()) {
        closePort(); // the name is there, the line behind it is not yet
        return;
    }
    deviceBack();
}

void SerialLink::deviceBack()
{
    m_awaitingDevice = false;
    m_deviceWatch->stop();
    m_upSince.start();
    emit reconnected();
    if (isOpen() && bytesWaiting() > 0)
        emit received();
}

// A port on another machine is tried when its server takes a connection
// again. The look is made without waiting: a server that does not answer
// must not hold up the window.
void SerialLink::probeRemote()
{
    const std::optional<RemotePort::Address> address = RemotePort::parseAddress(m_device);
    if (!address)
        return;
    if (!m_probe) {
        m_probe = new TcpConnection(this);
        connect(m_probe, &TcpConnection::connected, this, &SerialLink::onProbeConnected);
    }
    if (m_probe->state() != TcpConnection::State::Unconnected)
        return; // the last try is still under way
    m_probe->connectToHost(address->host, address->port);
}

// The server is there: the port is opened (for RFC 2217 that includes the
// answers to its settings) and put on trial. A refusal costs a server
// nothing, a connection it takes does: only these lengthen the wait before
// the next try.
void SerialLink::onProbeConnected()
{
    m_probe->abort();
    if (!m_awaitingDevice || portOpen() || m_opening)
        return;
    m_retryDelayMs = qMin(m_retryDelayMs * 2, MaxRetryMs);
    m_deviceWatch->start(m_retryDelayMs);
    if (!openPort(m_settings, m_device))
        return;
    if (!m_awaitingDevice) {
        closePort(); // closed on purpose while the server answered
        return;
    }
    m_onTrial = true;
    m_deviceWatch->stop();
    m_trial->start();
}

void SerialLink::trialPassed()
{
    if (!m_onTrial)
        return;
    m_onTrial = false;
    deviceBack();
}

std::optional<quint8> SerialLink::inputLines()
{
    if (!isOpen())
        return std::nullopt;
    if (m_remote) {
        if (m_remote->address().kind != RemotePort::Address::Kind::Rfc2217)
            return std::nullopt;
        return quint8(m_remote->modemState() & InputLines::All);
    }
    if (m_pseudoTerminal || m_linesFailed)
        return std::nullopt;
    m_lineCall = true;
    const QSerialPort::PinoutSignals pins = m_port->pinoutSignals();
    m_lineCall = false;
    if (m_port->error() != QSerialPort::NoError) {
        m_port->clearError();
        // Asked once: a driver that cannot tell now will not tell later.
        m_linesFailed = true;
        return std::nullopt;
    }
    quint8 bits = 0;
    if (pins & QSerialPort::ClearToSendSignal)
        bits |= InputLines::ClearToSend;
    if (pins & QSerialPort::DataSetReadySignal)
        bits |= InputLines::DataSetReady;
    if (pins & QSerialPort::DataCarrierDetectSignal)
        bits |= InputLines::CarrierDetect;
    if (pins & QSerialPort::RingIndicatorSignal)
        bits |= InputLines::RingIndicator;
    return bits;
}

bool SerialLink::reportsInputLines() const
{
    return m_remote != nullptr;
}

QString SerialLink::linesUnavailableReason() const
{
    if (!isOpen())
        return QStringLiteral("The port is closed.");
    if (m_remote) {
        if (m_remote->address().kind != RemotePort::Address::Kind::Rfc2217)
            return QStringLiteral("A tcp:// port carries data only, no control lines; a port its server offers "
                                  "as rfc2217:// has them.");
        return QString();
    }
    if (m_pseudoTerminal)
        return QStringLiteral("A pseudo-terminal has no control lines.");
    if (m_linesFailed)
        return QStringLiteral("The device's driver does not report its control lines.");
    return QString();
}

bool SerialLink::setOutputLine(OutputLine line, bool on)
{
    if (!isOpen())
        return false;
    using T = TelnetStream;
    if (m_remote)
        return m_remote->setControl(line == OutputLine::Dtr ? (on ? T::DtrOn : T::DtrOff)
                                                            : (on ? T::RtsOn : T::RtsOff));
    if (m_pseudoTerminal)
        return false;
    m_lineCall = true;
    const bool done = line == OutputLine::Dtr ? m_port->setDataTerminalReady(on) : m_port->setRequestToSend(on);
    m_lineCall = false;
    m_port->clearError();
    return done;
}

bool SerialLink::setBreak(bool on)
{
    if (!isOpen())
        return false;
    if (m_remote)
        return m_remote->setControl(on ? TelnetStream::BreakOn : TelnetStream::BreakOff);
    if (m_pseudoTerminal)
        return false;
    m_lineCall = true;
    const bool done = m_port->setBreakEnabled(on);
    m_lineCall = false;
    m_port->clearError();
    return done;
}
