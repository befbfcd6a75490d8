// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/console/portcodes.h"
#include "serial/lineport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ProcessLock;
class QSerialPort;
class QSocketNotifier;
class RemotePort;
class TcpConnection;
class TrafficLog;
class QTimer;

// The program's one serial port: opened with the settings of the moment,
// read and written in whole blocks, closed cleanly when the device vanishes.
//
// Writing never loses bytes to a slow device: what the device cannot take at
// once waits here and goes out as it takes more (a full output buffer means
// "wait", never "device gone"). Only a real failure (a hang-up, EIO, ENXIO,
// the device file gone) counts as the device vanishing, and it is seen at
// once, whether the port is writing, reading or idle. While a vanished
// device is away the link looks for it every half second, by the name it
// was opened by, and reopens it with the same settings when it is back (a
// pseudo-terminal only when reached through a link that is made anew: any
// open, the look-out's or a caller's, refuses the old link once the
// terminal behind it has gone, as its number may belong to another program
// by then).
//
// A port on another machine is tried every half second while its server
// refuses; each try the server takes (it costs the server a connection)
// doubles the wait before the next, up to ten seconds. The port counts as
// back only once its connection has stayed up for StableMs; one that the
// server drops before is closed again without a word, so a server that
// accepts and hangs up, or two programs that take a port from each other,
// cost one note when the device goes and one when it is really back.
//
// Port numbers are those the user sees ("1" to "4"); COM n resolves to a
// device when the port opens (see devices.h). The device may be a port on
// another machine, rfc2217://host:port or tcp://host:port (see
// remoteport.h); everything here works the same on it.
class SerialLink : public QObject, public LinePort
{
    Q_OBJECT
public:
    // Buffer sizes of a port in its initial state, before any settings apply.
    static constexpr int DefaultInBufferSize = 1024;
    static constexpr int DefaultOutBufferSize = 512;

    struct Settings
    {
        int portNumber = 1;
        // The device to open; empty: the one the port number resolves to.
        QString device;
        QString settings;  // "9600,N,8,1": baud, parity letter, data bits, stop bits
        bool rtsCts = false;
        int inBufferSize = DefaultInBufferSize;   // 0: incoming bytes are dropped
        int outBufferSize = DefaultOutBufferSize;
        bool keepNulls = false;                   // false: received NUL bytes are dropped
        bool operator==(const Settings &) const = default;
    };

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // Opens the port; false when it failed: error() then gives the code of
    // the failure, errorString() describes it, and device() names the
    // device. A port on another machine on trial is taken as it is,
    // connection and what it received, when device and settings are the
    // same.
    [[nodiscard]] bool open(const Settings &settings);
    // Closes the port and stops looking for a vanished device.
    void close();
    bool isOpen() const;
    // The device vanished while open and the link looks for it (also while
    // a port on another machine is on trial: connected, not yet counted as
    // back, and not open to callers).
    bool isAwaitingDevice() const { return m_awaitingDevice; }

    // How long a port on another machine must stay connected, after it was
    // gone, before it counts as back (ms).
    static constexpr int StableMs = 2000;
    // The waits between tries to reach a vanished port on another machine
    // (ms): the first, and the longest the doubling reaches. The first wait
    // applies again once the port has stayed open for ResetAfterMs; a port
    // lost sooner (another client took it) goes on with the wait it had.
    static constexpr int FirstRetryMs = 500;
    static constexpr int MaxRetryMs = 10000;
    static constexpr int ResetAfterMs = 30000;

    QString device() const { return m_device; }
    // The settings of the last open.
    const Settings &settings() const { return m_settings; }
    // How the last open failed; PortOpened after one that worked.
    PortErrorCode error() const { return m_error; }
    // Why the last open failed, in a sentence for the user; after
    // vanished() on a port on another machine, why its connection ended.
    QString errorString() const { return m_errorString; }
    int inBufferSize() const { return m_settings.inBufferSize; }
    int outBufferSize() const { return m_settings.outBufferSize; }

    // Bytes received and not yet taken (NULs already dropped when so set).
    qint64 bytesWaiting() const;
    QByteArray takeAll();
    // Throws away everything waiting.
    void discardInput();

    // Hands a block to the device. What it cannot take now waits in the link
    // (pendingOutput) and goes out as the device takes more. False when the
    // port is not open or the device failed (the port is closed then and
    // vanished() has been emitted).
    bool write(const QByteArray &block);
    // Bytes handed over and not yet taken by the device. On a port on
    // another machine, taken means acknowledged by the server's system, and
    // the server is given them no faster than its line carries them (see
    // RemotePort::write), so it holds about what a local driver would.
    qint64 pendingOutput() const;
    // Drops what the device has not taken yet (a stop request); a port on
    // another machine also asks its server to drop what it holds.
    void discardOutput();
    // Bytes a local port's driver took and has not yet put on the line; 0
    // for a port on another machine (see pendingOutput) and when closed.
    qint64 driverOutput() const;
    // Drops them, so that closing the port does not wait for them.
    void discardDriverOutput();
    // Bytes the device has taken since the link was made: the difference
    // between two readings is what went out in between.
    qint64 bytesTaken() const;

    // --- Control lines (see LinePort), while open to callers. A local
    // port's input lines are read from its driver when asked; a port on
    // another machine reports them itself (inputLinesReported()). A
    // pseudo-terminal and a raw tcp:// port have none.
    std::optional<quint8> inputLines() override;
    bool reportsInputLines() const override;
    QString linesUnavailableReason() const override;
    bool setOutputLine(OutputLine line, bool on) override;
    bool setBreak(bool on) override;

    // Where every chunk the device took and every chunk that came from it
    // is recorded, as it happens; null for none.
    void setTrafficLog(TrafficLog *log) { m_trafficLog = log; }

signals:
    // At least one byte waits. Emitted again for later arrivals.
    void received();
    // Received bytes were lost because the receive buffer was full: the
    // device driver reports bytes it could not keep. (The port itself never
    // drops bytes: it reads in steps of the buffer's size, holds at most
    // MaxWaiting bytes, and leaves the rest with the system until the
    // console has read.)
    void overflowed();
    // The device went away while open (hang-up, I/O error, device file
    // gone); the port is closed now. Bytes that had arrived before were
    // offered through received() first.
    void vanished();
    // A vanished device came back and was opened again with the settings it
    // had (a port on another machine once it stayed connected for StableMs).
    // What it sent meanwhile waits and is offered through received() after.
    void reconnected();
    // A block was handed to the port (its size), for instruments and tests.
    void blockWritten(int bytes);
    // A port on another machine reported its input lines anew.
    void inputLinesReported();

private:
    bool openPort(const Settings &settings, const QString &device);
    bool openDevice(const Settings &settings);
    bool openRemote();
    // Records a failed open: returns false.
    bool failed(PortErrorCode code, const QString &reason);
    void deliverInput();
    void recordReceived(QByteArrayView bytes);
    QByteArray takeUnrecorded();
    void deviceBack();
    void probeRemote();
    void onProbeConnected();
    void trialPassed();
    bool portOpen() const { return m_port != nullptr || m_remote != nullptr; }
    void closePort();
    void lookForDevice();
    void onReadyRead();
    void onError();
    void flushOutput();
    bool deviceGone() const;
    void deviceFailed();
    qint64 lostInputCount() const;
    bool inputLost();

    QSerialPort *m_port = nullptr;
    // Held while the device is open, so that no other Vantor process opens
    // it under any of its names.
    std::unique_ptr<ProcessLock> m_deviceLock;
    RemotePort *m_remote = nullptr;   // in place of m_port for a port on another machine
    TrafficLog *m_trafficLog = nullptr;
    TcpConnection *m_probe = nullptr;   // looks for a vanished remote port's server
    bool m_opening = false;           // an open waits for a remote port
    QSocketNotifier *m_writeNotifier = nullptr; // armed while output waits for room
    QTimer *m_deviceWatch = nullptr;            // runs while a vanished device is away
    bool m_awaitingDevice = false;
    // A port on another machine reopened after it vanished, not yet counted
    // as back: closed to callers, what it sends waits, and a drop costs no
    // note.
    bool m_onTrial = false;
    QTimer *m_trial = nullptr;                  // single shot: StableMs
    int m_retryDelayMs = FirstRetryMs;          // before the next try to reach a remote port
    QElapsedTimer m_upSince;                    // the port open to callers, since
    // Which link the device was opened by, to tell a link made anew from
    // the old one.
    struct NameIdentity
    {
        bool isLink = false;
        quint64 inode = 0;
        qint64 changedNs = 0;
        bool operator==(const NameIdentity &) const = default;
    };
    static NameIdentity nameIdentity(const QString &device);
    NameIdentity m_nameIdentity;
    // A pseudo-terminal reached through a link that went away while open:
    // the name, and which link it was.
    struct GoneTerminal
    {
        QString name;
        NameIdentity link;
    };
    std::optional<GoneTerminal> m_goneTerminal;
    bool isStaleLink(const QString &device) const;
    bool m_pseudoTerminal = false;
    // A line call of the driver runs: its failure is the call's answer, not
    // a sign of the device going.
    bool m_lineCall = false;
    bool m_linesFailed = false; // the driver could not report the input lines
    QByteArray m_output;                        // handed over, not yet taken by the device
    qint64 m_taken = 0;
    Settings m_settings;
    QString m_device;
    PortErrorCode m_error = PortOpened;
    QString m_errorString;
    qint64 m_lostCount = -1;
    // Received, not yet taken: one notification drains what the device
    // holds (up to MaxWaiting), so a flood costs one pass of the console per
    // notification rather than one per receive buffer.
    QByteArray m_input;
    static constexpr qsizetype MaxWaiting = 64 * 1024;
};
