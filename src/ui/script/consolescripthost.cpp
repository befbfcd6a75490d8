#include "ui/script/consolescripthost.h"

#include "ui/main/commain.h"
#include "ui/main/doevents.h"
#include "ui/main/ticktimer.h"
#include "ui/console/console.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"

#include <QLineEdit>

ConsoleScriptHost::ConsoleScriptHost(ComMain *main)
    : m_main(main)
{
}

void ConsoleScriptHost::sendLine(const QString &line)
{
    Console *console = m_main->console();
    const QString before = console->InputBox->text();
    console->InputBox->setText(line);
    // A line cut short must not stay in the input line, where the user's
    // next Enter would send the rest of it: the line gets back what it held.
    if (!console->SendInputString(line))
        console->InputBox->setText(before);
}

void ConsoleScriptHost::waitTicks(double n)
{
    m_main->WaitTicks(n);
}

bool ConsoleScriptHost::waitBusy() const
{
    return m_main->Timer1->Tag == QLatin1String("Busy");
}

void ConsoleScriptHost::doEvents()
{
    DoEventsOnSlice();
}

void ConsoleScriptHost::selectBoard(int index)
{
    m_main->MenuBoardType_Click(index);
}

void ConsoleScriptHost::selectAddress(const QString &text)
{
    ComSettings::selectText(m_main->dialog()->VQ140Addr, text);
}

void ConsoleScriptHost::setAutoCR(bool on)
{
    m_main->comSettings().setAutoCR(on);
}

void ConsoleScriptHost::setCharacterDelay(const QString &caption)
{
    m_main->comSettings().setXmtDelay(caption);
}

void ConsoleScriptHost::setReceiveBuffer(const QString &caption)
{
    m_main->comSettings().setBuffIn(caption);
}

void ConsoleScriptHost::setTransmitBuffer(const QString &caption)
{
    m_main->comSettings().setBuffOut(caption);
}

void ConsoleScriptHost::setReceiveNulls(bool on)
{
    m_main->comSettings().setRcvNull(on ? 1 : 0);
}

void ConsoleScriptHost::closeCom()
{
    m_main->console()->CloseCom();
}

void ConsoleScriptHost::updateComInfo()
{
    m_main->UpdateComInfo();
}
