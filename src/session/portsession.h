// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/console/receivehistory.h"
#include "core/script/replybuffer.h"
#include "core/settings/comsettingsvalues.h"
#include "session/controllines.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class SerialLink;
class TickTimer;
class TrafficLog;
struct Globals;

// One port as the program uses it, apart from any window: the serial link
// opened with the communication settings of the moment, the transmit path
// (blocks of the transmit buffer, the per-character delay, waiting for a
// device slower than the program), the receive path (the receive buffer
// switch, the receiver closed by the user or by an overflow), the traffic
// log, the script's reply and the receive history.
//
// The window's console shows it and the headless runner prints it; both
// read what changed from the signals. Long operations here (a write, the
// character delay) let events run, so handlers may run nested inside them;
// the port state Writing, the reading marker and the stop request
// (Globals::AbortFlag) keep that safe.
class PortSession : public QObject
{
    Q_OBJECT
public:
    // Where the settings of the moment come from: read when the port opens
    // and on every send.
    using SettingsSource = std::function<ComSettingsValues()>;

    // historyCapacity: how many received bytes the history keeps.
    PortSession(Globals &globals, SettingsSource settings, qsizetype historyCapacity, QObject *parent = nullptr);
    ~PortSession() override;

    // Where the port stands for the program: Writing while a write runs,
    // Closed at first and after every close, Idle after a write (the port
    // itself may have closed meanwhile: isOpen() says).
    enum class PortState { Closed, Idle, Writing };
    Q_ENUM(PortState)
    PortState portState() const { return m_portState; }
    bool isWriting() const { return m_portState == PortState::Writing; }
    // Puts the port in a state without a write or a close (tests).
    void setPortState(PortState state) { m_portState = state; }

    // The device the port opens, whatever the port number selects; empty
    // (the default) resolves the port number as the settings name it.
    void setDevice(const QString &device);

    SerialLink &link() { return *m_link; }
    const SerialLink &link() const { return *m_link; }
    // The log of everything the port sends and receives (when one runs).
    TrafficLog &trafficLog() { return *m_trafficLog; }
    const TrafficLog &trafficLog() const { return *m_trafficLog; }
    bool isOpen() const;

    // The settings' switches: receiving and transmitting ("OFF" buffers stop
    // them) and the per-character delay (on unless "OFF").
    bool receiving() const;
    bool transmitting() const;
    bool characterDelayOn() const;
    ComSettingsValues settings() const { return m_settings(); }

    // Opens the port with the settings of the moment unless it is open.
    // False when it cannot: openFailed() has been emitted first, and the
    // link's error() and errorString() say why.
    bool open();
    // Opens the port as open() does, for listening: nothing is sent, and a
    // failure shows no message and stops nothing. It is told instead as a
    // one-line note among what came in and in deviceState() ("… failed to
    // open") until the port next opens or closes; the next write tries again
    // and reports its own failure through openFailed(). Refused (false) while
    // a write runs: a port reopened under it would let the write count bytes
    // lost in the close as taken.
    bool listen();
    void close();
    // True from the start to the end of write(), also while events run
    // inside it and after a close under it.
    bool writeRunning() const { return m_writeRunning; }

    // Sends bytes, opening the port first if needed, in blocks of the
    // transmit buffer, each after the character delay; each block waits,
    // letting events run, until the device has taken it. The stop request
    // ends the wait and drops what the device has not taken. Nothing goes
    // out while the transmit buffer is OFF.
    // Failed: the device failed during the write; writtenByLastWrite() says
    // how much of it went out. A failed open or a stop is Written: the open
    // was reported through openFailed(), and the stop request is set.
    enum class WriteResult { Written, Failed };
    WriteResult write(const QByteArray &bytes);
    qint64 writtenByLastWrite() const { return m_lastWritten; }

    // Waits until the device has taken everything sent, the driver's own
    // queue included (a closed port has nothing left to take), looking again
    // every pollMs at least. False when the stop request ended the wait.
    bool drain(int pollMs);
    // Drops what still waits for the device, in the link and the driver, so
    // that closing the port does not wait for it.
    void dropOutput();

    // --- Control lines
    ControlLines &controlLines() { return *m_lines; }
    const ControlLines &controlLines() const { return *m_lines; }
    // Sets a switch (see ControlLines::set); openFirst opens a closed port
    // first, as a script line does (a failed open is reported through
    // openFailed() and comes back Failed).
    ControlLines::Result setOutputLine(OutputLine line, bool on, bool openFirst);
    // A break of ms milliseconds, the port opened first if needed: what was
    // sent goes out first, then the line holds the break while events run,
    // until ms have passed, a stop request or the port closing ends it.
    // Refused (Failed) while a write or another break runs.
    static constexpr int BreakMinMs = 1;
    static constexpr int BreakMaxMs = 10000;
    ControlLines::Result sendBreak(int ms);
    bool breakRunning() const { return m_breakRunning; }

    // --- Receive path
    // Whether a script runs: only then is what comes in kept as its reply.
    void setScriptRunning(bool running);
    ReplyBuffer &reply() { return m_reply; }
    const ReplyBuffer &reply() const { return m_reply; }
    const ReceiveHistory &history() const { return m_history; }
    void setHistoryCapacity(qsizetype capacity) { m_history.setCapacity(capacity); }
    void clearHistory() { m_history.clear(); }
    // Reads what waits now, as the link's report of new bytes does.
    void takeWaiting();
    // The user's switch of the receiver (the Receive caption): closed, what
    // arrives is thrown away.
    void toggleReceiver();
    // A note of the program's own among what came in ("--<disconnected>--"
    // and its line end), kept in the history and shown through note().
    void addNote(const QString &text);

    // The port number's device and whether it is open: "COM1: ttyUSB0 open",
    // "… closed", "… disconnected" (it vanished and is looked for), or
    // "… failed to open" (the last open for listening failed), or
    // "COM1: no device".
    QString deviceState() const;
    // Tells deviceStateChanged() if the state differs from the last told.
    void reportDeviceState();

    // The lights of the two sides, in the colours the console shows.
    enum class Light { Closed, Ready, Busy, Paused };
    Q_ENUM(Light)

signals:
    // The port could not be opened for a write or a wait.
    void openFailed();
    // Bytes came in and were taken (arrival: ms since the epoch). A handler
    // may let events run; the receiver closed meanwhile drops the bytes
    // from the history.
    void received(const QByteArray &bytes, qint64 arrival);
    // A note of the session's own (see addNote).
    void note(const QString &text);
    void transmitLightChanged(Light light);
    void receiveLightChanged(Light light);
    void deviceStateChanged(const QString &state);
    // A break started or ended.
    void breakRunningChanged(bool running);

private:
    enum class BlockResult { Written, Failed };
    // Opens the link with the settings of the moment; reports the device
    // state and the transmit light, nothing else.
    bool openLink();
    BlockResult writeBlock(const QByteArray &block);
    void waitCharDelay(int ms);
    void onDataReceived();
    void onReceiveOverflow();
    void onPortVanished();
    void onPortReconnected();
    void readPort();
    void takeHandshake(const ComSettingsValues &cs);

    Globals &m_globals;
    SettingsSource m_settings;
    SerialLink *m_link = nullptr;
    TrafficLog *m_trafficLog = nullptr;
    ControlLines *m_lines = nullptr;
    bool m_breakRunning = false;
    // Counts the milliseconds of the per-character transmit delay and wakes
    // the waits of a write; runs only while a write is in progress.
    TickTimer *m_charDelayTicker = nullptr;
    QString m_fixedDevice;
    PortState m_portState = PortState::Closed;
    QString m_deviceState; // as last reported
    bool m_reading = false; // received bytes are being taken and shown
    bool m_scriptRunning = false;
    bool m_writeRunning = false;
    bool m_listenFailed = false; // the last open for listening failed; cleared by an open or a close
    qint64 m_lastWritten = 0;
    ReceiveHistory m_history;
    ReplyBuffer m_reply; // received since the script last sent a line
};
