// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/telnetstream.h"

#include <QByteArray>
#include <QChar>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QEventLoop;
class QTimer;
class TcpConnection;

// A serial port on another computer, reached over TCP: a plain byte stream
// (tcp://host:port) or a telnet session with serial port control after
// RFC 2217 (rfc2217://host:port), as ser2net and terminal servers offer.
//
// What is read and written here is the serial line's data only: telnet
// commands are taken out of what arrives (also when one is split across
// network reads) and 0xFF bytes are doubled on the way out.
//
// Opening and applying settings wait in a local event loop that takes no
// user input, so the window keeps painting but cannot be used meanwhile.
class RemotePort : public QObject
{
    Q_OBJECT
public:
    struct Address
    {
        enum class Kind { Raw, Rfc2217 };
        Kind kind = Kind::Raw;
        QString host; // a name or an address; an IPv6 address without its brackets
        quint16 port = 0;

        // "host:port" as the user would write it (IPv6 in brackets), for messages.
        QString hostPort() const;
    };

    // Bits of the modem state the server reports (NOTIFY-MODEMSTATE).
    enum ModemBits : quint8 {
        CarrierDetect = 0x80,
        RingIndicator = 0x40,
        DataSetReady = 0x20,
        ClearToSend = 0x10,
    };
    // Bits of the line state the server reports (NOTIFY-LINESTATE).
    enum LineBits : quint8 {
        BreakDetected = 0x10,
        FramingError = 0x08,
        ParityError = 0x04,
        OverrunError = 0x02,
    };

    // How long applySettings() waits for the server's answers.
    static constexpr int SettingsTimeoutMs = 2000;

    // "rfc2217://host:port" or "tcp://host:port" (scheme in any case, an IPv6
    // address in brackets, port 1 to 65535); nullopt for anything else.
    // Whether a device is one of these, and so a port on another machine,
    // is told by deviceForm() (devices.h), which goes by this.
    static std::optional<Address> parseAddress(const QString &device);

    explicit RemotePort(QObject *parent = nullptr);
    ~RemotePort() override;

    // Connects; for RFC 2217 also waits until the server agrees to serial
    // port control and answers for its line (a server that cannot open its
    // device fails here, in its own words), and asks it to report the modem
    // and line states. All of it within timeoutMs. On failure returns false
    // with errorString() saying why (host not found, connection refused, no
    // answer, no serial port control), and the port stays closed. A port
    // destroyed while it waits returns false too: nothing of it may be
    // touched then.
    [[nodiscard]] bool open(const Address &address, int timeoutMs);
    // Ends the connection; what write() handed over still goes out. Bytes
    // received and not read are dropped. disconnected() is not emitted.
    void close();
    // Connected (open() succeeded, and neither side has closed since).
    bool isOpen() const;
    // The address of the last open().
    const Address &address() const { return m_address; }

    // Asks the server to set the line: parity one of N, E, O, M, S; stop
    // bits "1", "1.5" or "2"; rtsCts false for no flow control. True when
    // the server took every setting; false with errorString() saying why
    // (refused, no answer within SettingsTimeoutMs; the wait takes no user
    // input), or, as for open(), when the port was destroyed meanwhile. A
    // raw port has no control channel: nothing is sent, and it is true.
    [[nodiscard]] bool applySettings(int baud, QChar parity, int dataBits, const QString &stopBits, bool rtsCts);
    // Why the last open() or applySettings() failed, in a sentence for the
    // user; empty after one that worked.
    QString errorString() const { return m_errorString; }

    // Hands line data to the port; false when it is not open. It goes to
    // the server as the line takes it, so that the server never holds much
    // more for the line than a local port's driver would: a few KiB at most
    // travel unacknowledged, and once applySettings() has set the line, no
    // faster than its rate allows with a lead of a quarter second (at least
    // 1 KiB). A raw port's line keeps the server's own settings: its rate
    // is unknown and only the network paces it. What waits is held here,
    // without limit: the caller waits for bytesToWrite() to fall before it
    // writes more.
    bool write(const QByteArray &data);
    // Line bytes written and not known to have reached the server: waiting
    // here, queued, or unacknowledged on the network. 0 means the server's
    // system has all of them.
    qint64 bytesToWrite() const;
    // Line bytes the server's system acknowledged since open(); once the
    // connection has ended, those it had acknowledged by then.
    qint64 bytesTaken() const;
    // A stop: drops what has not gone to the network yet and, on RFC 2217,
    // asks the server to drop what it still holds for the line (PURGE-DATA,
    // its transmit buffer). Bytes already on the network are not recalled;
    // the request follows them.
    void discardOutput();

    // Bytes waiting to go to the server that its system has not taken yet
    // (line data and telnet answers). A server that sends requests and
    // never reads cannot push this past MaxQueued: the connection is closed
    // first, with closeReason() saying why.
    qint64 queuedForServer() const;
    static constexpr qint64 MaxQueued = 1 << 20;
    // Why the connection ended while open (the server closed it, it
    // failed, or this side gave it up). Empty while open and after close().
    QString closeReason() const { return m_closeReason; }

    // Received line data not yet read, and taking it. At most about
    // MaxInput waits here: past that the port takes no more from the
    // connection (nor its telnet commands) until the reader has taken some.
    static constexpr qsizetype MaxInput = qsizetype(1) << 20;
    qint64 bytesAvailable() const;
    QByteArray readAll();

    // Asks the server for a SET-CONTROL value (TelnetStream::Control: the
    // break, DTR or RTS on or off) and goes on at once: the answer only
    // confirms it. Requests go ahead of line data still waiting here, so a
    // caller that wants them in order waits for bytesToWrite() to reach 0
    // first. False on a raw port (it has no control lines) and when closed.
    bool setControl(quint8 value);

    // The last modem and line states the server reported (ModemBits,
    // LineBits); 0 until it reports, and always 0 on a raw port.
    quint8 modemState() const { return m_telnet.modemState(); }
    quint8 lineState() const { return m_telnet.lineState(); }

signals:
    // Line data arrived; emitted again for later arrivals.
    void readyRead();
    // Line data went to the network, as it went (for a traffic log).
    void dataSent(const QByteArray &line);
    // The server closed the connection or it failed while open; the port is
    // closed now. Data that arrived before was offered through readyRead().
    void disconnected();
    // The server reported another modem or line state: the state now, once
    // for everything one network read brought.
    void modemStateChanged(quint8 state);
    void lineStateChanged(quint8 state);

private:
    // Runs events (no user input) until done() or the deadline. False when
    // the port was destroyed meanwhile: then nothing of it may be touched.
    [[nodiscard]] bool waitUntil(const std::function<bool()> &done, QDeadlineTimer deadline);
    void wake();
    void onReadyRead();
    // Takes what the connection has read: while the reader keeps up, or
    // everything (the connection is ending).
    void pull(bool everything);
    void onDisconnected();
    QString closedReason() const;
    void send(const QByteArray &bytes);
    void pump();
    void handOver(const QByteArray &line);
    qint64 window() const;         // wire bytes that may travel unacknowledged
    qint64 aheadAllowance() const; // line bytes the pace may run ahead by
    void settleAcknowledged();
    qint64 wireAcknowledged() const;
    qint64 lineAcknowledged() const;
    void giveUp(const QString &reason);

    TcpConnection *m_socket = nullptr;
    Address m_address;
    bool m_open = false;
    QEventLoop *m_wait = nullptr; // the local loop open() or applySettings() waits in
    QByteArray m_input;           // line data received, not yet read
    QByteArray m_closingText;     // what the server said before closing during open()
    bool m_hungUp = false;        // the server ended the connection
    QString m_closeReason;
    QString m_errorString;
    bool m_gaveUpWhileOpen = false; // disconnected() is on its way

    // Line data written, not yet handed to the connection.
    QByteArray m_pending;
    // Line data handed to the connection and not all acknowledged yet, with
    // where it lies in what this side wrote (on the wire, telnet commands
    // and escapes counted).
    struct Travelling
    {
        qint64 wireStart = 0;
        qint64 wireEnd = 0;
        QByteArray line;
    };
    std::deque<Travelling> m_travelling;
    qint64 m_wireWritten = 0;       // everything handed to the connection since open()
    qint64 m_lineHanded = 0;        // line data of it
    qint64 m_lineSettled = 0;       // line data of pieces acknowledged whole
    qint64 m_unacknowledgedAtEnd = 0; // the connection's count when it ended
    double m_lineRate = 0;          // bytes a second; 0: not paced
    double m_credit = 0;            // bytes the line may be ahead by now
    QElapsedTimer m_creditClock;
    QTimer *m_pump = nullptr;       // the next hand-over, or the next look at the acknowledgements

    TelnetStream m_telnet; // the telnet layer, for RFC 2217
};
