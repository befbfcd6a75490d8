/*
 * Builds the console child window, whose port tag reads CLOSED after construction and after each
 * CloseCom; closing the window unchecks the main window's console menu entry.
 */
#include "console/console.h"

#include "app/commain.h"

#include <QAction>

Console::Console(ComMain *main)
    : ChildWindow(main)
{
    setWindowTitle(QStringLiteral("Com Port Console"));
    Form_Load();
}

void Console::Form_Load()
{
    m_portTag = QStringLiteral("CLOSED");
}

bool Console::isPortOpen() const
{
    return false;
}

void Console::CloseCom()
{
    m_portTag = QStringLiteral("CLOSED");
}

void Console::Form_QueryUnload(bool &cancel)
{
    m_main->MenuViewConsole->setChecked(false);
    ChildWindow::Form_QueryUnload(cancel);
}
