// The View menu: routes to the window layout.

#include "ui/main/commain.h"

#include "ui/main/windowlayout.h"

Layout ComMain::currentLayout() const
{
    return m_windowLayout->current();
}

void ComMain::applyLayout(const Layout &layout)
{
    m_windowLayout->apply(layout);
}

void ComMain::placeWindowsAtBars()
{
    m_windowLayout->placeWindowsAtBars();
}

void ComMain::MenuViewRestore_Click()
{
    m_windowLayout->restore();
}

void ComMain::MenuViewConsole_Click()
{
    m_windowLayout->toggleConsole();
}

void ComMain::MenuViewFolder_Click()
{
    m_windowLayout->toggleFolder();
}

void ComMain::MenuViewBoard_Click()
{
    m_windowLayout->toggleBoards();
}

void ComMain::MenuViewTips_Click()
{
    m_windowLayout->showTips();
}

void ComMain::MenuViewScript_Click()
{
    m_windowLayout->showScript();
}
