// The Help menu's items, handled by HelpMenu.

#include "ui/main/commain.h"

#include "ui/main/helpmenu.h"
#include "ui/windows/manualviewer.h"

void ComMain::setManualViewer(std::unique_ptr<ManualViewer> viewer)
{
    m_helpMenu->setManualViewer(std::move(viewer));
}

void ComMain::MenuHelpAbout_Click()
{
    m_helpMenu->showAbout();
}

void ComMain::MenuHelpFile_Click(int index)
{
    m_helpMenu->openManual(index == 0 ? HelpMenu::ManualFormat::Pdf : HelpMenu::ManualFormat::Text);
}
