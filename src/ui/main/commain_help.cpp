// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's items, handled by HelpMenu.

#include "ui/main/commain.h"

#include "ui/main/helpmenu.h"
#include "ui/windows/manualviewer.h"

#include <QAction>

// Hands the viewer on to the help menu, which opens the manuals with it.
void ComMain::setManualViewer(std::unique_ptr<ManualViewer> viewer)
{
    m_helpMenu->setManualViewer(std::move(viewer));
}

// The lambdas capture the HelpMenu pointer, not this, and use this only as the connection context.
// Item 0 opens the PDF manual and item 1 the plain-text one, in the order buildMenus adds them.
void ComMain::connectHelp()
{
    HelpMenu *help = m_helpMenu.get();
    connect(m_menus.MenuHelpFile[0], &QAction::triggered, this,
            [help] { help->openManual(HelpMenu::ManualFormat::Pdf); });
    connect(m_menus.MenuHelpFile[1], &QAction::triggered, this,
            [help] { help->openManual(HelpMenu::ManualFormat::Text); });
    connect(m_menus.MenuHelpAbout, &QAction::triggered, this, [help] { help->showAbout(); });
}
