// What the console asks of the main window.

#include "ui/main/commain.h"

#include "ui/console/console.h"
#include "ui/script/downloadcontroller.h"
#include "ui/main/windowlayout.h"

#include <QAction>

void ComMain::connectConsole()
{
    connect(m_console, &Console::downloadRequested, this,
            [this](bool selectionOnly) { MenuFileSend_Click(selectionOnly ? 1 : 0); });
    connect(m_downloads, &DownloadController::busyChanged, m_console, &Console::setDownloadRunning);
    connect(m_console, &Console::closed, m_windowLayout, &WindowLayout::consoleClosed);
}
