// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/program/prompts.h"
#include "core/script/replybuffer.h"
#include "core/script/scripthost.h"
#include "core/settings/comsettingsvalues.h"
#include "session/controllines.h"

#include <QObject>
#include <QQueue>
#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

class PortSession;
class TrafficLog;
struct BoardEntry;
struct Globals;

// Writes what is due on standard output. A write that fails (a pipeline's
// reader gone, a full disk) is a stop request: the run ends as after Ctrl+C.
void flushRunOutput(QTextStream &out, Globals &globals);

// The answers of a run without a window, in order: to questions ("OK",
// "Cancel", "Yes", "No", any case) and to inputs and loop counts (the text
// as it stands). A question with no answer left, or an answer its buttons
// do not offer, is a failure: the run stops and says why, never waits.
// Messages with OK alone are printed; a warning among them fails the run.
class AnswerPrompts : public Prompts
{
public:
    AnswerPrompts(Globals &globals, QTextStream &out);

    QQueue<QString> answers;
    // Why the run stopped; empty while all went well.
    QString errorString() const { return m_error; }
    // Forgets the failure, for the next script of the run.
    void clearError() { m_error.clear(); }

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText = {}) override;
    FileAnswer fileDialog(const FileRequest &request) override;

private:
    bool take(const QString &asked, QString &answer);

    Globals &m_g;
    QTextStream &m_out;
    QString m_error;
};

// The port as a script sees it in a run without a window: the port session
// the window uses, with its communication settings and transmit path. Lines
// go out (with the carriage return of Auto CR) in blocks of the transmit
// buffer, or one character at a time after the character delay, and each
// block waits until the device has taken it; nothing goes out while the
// transmit buffer is OFF, and nothing is read while the receive buffer is
// OFF. Everything sent and received is printed as it happens ("> " before a
// line sent; what comes in as it comes). Every wait ends on the stop
// request.
class HeadlessHost : public QObject, public ScriptHost
{
    Q_OBJECT
public:
    // device: what the run's port opens, whatever a script's port number.
    HeadlessHost(Globals &globals, const QString &device, Prompts &prompts, QTextStream &out,
                 QObject *parent = nullptr);
    ~HeadlessHost() override;

    PortSession &session() { return *m_session; }

    // The board the run starts with (a catalogue row, perhaps with line
    // settings of the command line over it): its settings, as the Board/Chip
    // menu sets them, without the questions a --<BOARD> line asks.
    void startWithBoard(const BoardEntry &row);
    // Whether the command line gave the run its own log: a script's log
    // lines are then told and passed over. Otherwise a log a script names
    // starts in the session's log.
    void setLogFromCommandLine(bool given) { m_logFromCommandLine = given; }

    // Opens the port with the current settings; false with the reason in
    // errorString().
    [[nodiscard]] bool openPort();
    // Why the port could not be opened, or why the run failed (a write or
    // an open during the run); empty while all went well.
    QString errorString() const { return m_error; }
    // Forgets the failure, for the next script of the run.
    void clearError() { m_error.clear(); }

    // Waits until the device has taken everything sent, the driver's own
    // queue included (a closed port has nothing left to take). False when
    // the stop request ended the wait.
    bool drain();
    // Reads on until nothing has come in for quietMs (0: returns at once),
    // or the port closes: the device's answer to the last line is printed
    // and logged. False when the stop request ended the wait.
    bool linger(qint64 quietMs);
    // Before the program ends, once the port is closed: connections to a
    // server that were closed meanwhile finish their goodbye (the server
    // reads the end of what was sent, and nothing is left behind), each
    // within its own grace.
    void letConnectionsClose();
    // After a stop: drops what still waits for the device, so that closing
    // the port does not wait for it.
    void dropOutput();

    void sendLine(const QString &line) override;
    void waitTicks(double n) override;
    bool waitBusy() const override { return false; }
    void doEvents() override;
    void selectBoard(int index) override;
    void selectAddress(const QString &text) override { Q_UNUSED(text); } // script lines carry no prefix
    void setAutoCR(bool on) override { m_settings.autoCR = on; }
    void setCharacterDelay(const QString &caption) override { m_settings.xmtDelay = caption; }
    void setReceiveBuffer(const QString &caption) override { m_settings.buffIn = caption; }
    void setTransmitBuffer(const QString &caption) override { m_settings.buffOut = caption; }
    void setReceiveNulls(bool on) override { m_settings.rcvNull = on ? 1 : 0; }
    void closeCom() override;
    void updateComInfo() override {}
    void setTrafficLog(const QString &value) override;
    QString reply() const override;
    WaitResult waitForReply(const QString &text, qint64 timeoutMs) override;
    // Each prints what it did ("* DTR off", "* break 250 ms"), and why not
    // when the port has no control lines; neither fails the run.
    void setControlLine(OutputLine line, bool on) override;
    void sendBreak(int ms) override;

    const ComSettingsValues &settings() const { return m_settings; }

private:
    void applyBoard(const BoardEntry &row);
    void askAdaptiveBaud();
    void askHandshake(bool cts);
    bool ensureOpen();
    // The session's write; false when nothing more may go out (a stop, a
    // failure, which is then recorded).
    bool writeBytes(const QByteArray &bytes);
    // Runs events until done() holds, for at most timeoutMs (-1: no limit),
    // looking again at least every pollMs. False when the stop request
    // ended the wait.
    bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs, int pollMs);
    void printLine(const QString &text);
    void printControlResult(const QString &what, ControlLines::Result result);
    void printReceived(const QByteArray &bytes);

    Globals &m_g;
    Prompts &m_prompts;
    QTextStream &m_out;
    ComSettingsValues m_settings;
    std::unique_ptr<PortSession> m_session;
    bool m_logFromCommandLine = false;
    QString m_error;
    bool m_atLineStart = true; // the output is at the start of a line
    bool m_lastWasCr = false;  // the last byte received was a carriage return
};
