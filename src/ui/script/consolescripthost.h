#pragma once

#include "core/script/scripthost.h"

class ComMain;

// The program's windows as seen by a script download.
class ConsoleScriptHost : public ScriptHost
{
public:
    explicit ConsoleScriptHost(ComMain *main);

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

private:
    ComMain *m_main;
};
