// What the console asks of the main window.

#include "ui/main/commain.h"

#include "ui/console/console.h"
#include "ui/script/downloadcontroller.h"
#include "ui/main/windowlayout.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

void ComMain::connectConsole()
{
    connect(m_console, &Console::downloadRequested, this,
            [this](bool selectionOnly) { MenuFileSend_Click(selectionOnly ? 1 : 0); });
    connect(m_downloads, &DownloadController::busyChanged, m_console, &Console::setDownloadRunning);
    connect(m_console, &Console::closed, m_windowLayout, &WindowLayout::consoleClosed);

    // The port's device and whether it is open, at the foot of the window.
    auto *portState = new QLabel(statusBar());
    portState->setObjectName(QStringLiteral("portState"));
    portState->setText(m_console->deviceState());
    statusBar()->addPermanentWidget(portState);
    statusBar()->setSizeGripEnabled(false);
    connect(m_console, &Console::deviceStateChanged, portState, &QLabel::setText);
}
