// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/script/scripthost.h"

#include <QObject>
#include <QPointer>

class ComSettings;
class Console;
class TickTimer;
struct Globals;

// The program's windows as seen by a script download: lines go out through
// the console, settings change through ComSettings, and what belongs to the
// main window (choosing a board, the address list, the status line) is
// asked for through signals, which are handled before they return.
class ConsoleScriptHost : public QObject, public ScriptHost
{
    Q_OBJECT
public:
    // scriptTicker counts the script's delays (100 ms ticks).
    ConsoleScriptHost(Console &console, ComSettings &settings, Globals &globals, TickTimer *scriptTicker,
                      QObject *parent = nullptr);

    void sendLine(const QString &line) override;
    void waitTicks(double n) override;
    bool waitBusy() const override;
    void doEvents() override;
    void selectBoard(int index) override;
    void selectAddress(const QString &text) override;
    void setAutoCR(bool on) override;
    void setCharacterDelay(const QString &caption) override;
    void setReceiveBuffer(const QString &caption) override;
    void setTransmitBuffer(const QString &caption) override;
    void setReceiveNulls(bool on) override;
    void closeCom() override;
    void updateComInfo() override;
    void setTrafficLog(const QString &value) override;
    QString reply() const override;
    WaitResult waitForReply(const QString &text, qint64 timeoutMs) override;
    void setControlLine(OutputLine line, bool on) override;
    void sendBreak(int ms) override;

signals:
    // Choose the board of this catalogue row, as the Board/Chip menu does.
    void boardRequested(int index);
    // Select the last network address whose text equals text; none keeps
    // the selection.
    void addressRequested(const QString &text);
    // The settings changed: the status line wants refreshing.
    void statusLineOutdated();
    // A setting changed by the script closed the port; it is closed now.
    void portClosed();
    // Start a traffic log of this name, or stop it ("OFF").
    void trafficLogRequested(const QString &value);

private:
    // Opens the port as a write does; false when it cannot (the open's
    // failure has been told) or a stop came.
    bool openPort();

    Console &m_console;
    ComSettings &m_settings;
    Globals &m_globals;
    QPointer<TickTimer> m_scriptTicker;
};
