// SPDX-License-Identifier: GPL-3.0-or-later
// What the console asks of the main window.

#include "ui/main/commain.h"

#include "ui/console/console.h"
#include "ui/console/linepanel.h"
#include "ui/console/trafficlogger.h"
#include "serial/seriallink.h"
#include "session/portsession.h"
#include "ui/script/consolescripthost.h"
#include "ui/script/downloadcontroller.h"
#include "ui/main/windowlayout.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

void ComMain::connectConsole()
{
    connect(m_console, &Console::downloadRequested, this,
            [this](bool selectionOnly) { MenuFileSend_Click(selectionOnly ? 1 : 0); });
    connect(m_downloads, &DownloadController::busyChanged, m_console, &Console::setDownloadRunning);
    connect(m_console, &Console::closed, m_windowLayout, &WindowLayout::consoleClosed);

    // The port's device and whether it is open, at the foot of the window;
    // a click opens the port without sending anything, or closes it. It
    // reads as a field: flat, raised only under the mouse, and it leaves the
    // keyboard focus where it is.
    auto *portState = new QToolButton(statusBar());
    portState->setObjectName(QStringLiteral("portState"));
    portState->setAutoRaise(true);
    portState->setToolButtonStyle(Qt::ToolButtonTextOnly);
    portState->setFocusPolicy(Qt::NoFocus);
    statusBar()->addPermanentWidget(portState);
    statusBar()->setSizeGripEnabled(false);
    auto showPortState = [this, portState] {
        portState->setText(m_session->deviceState());
        if (downloadBusy())
            portState->setToolTip(QStringLiteral(" The port is in use by the script being downloaded. "));
        else if (m_session->isOpen() || m_session->link().isAwaitingDevice())
            portState->setToolTip(QStringLiteral(" Click to close the port. "));
        else
            portState->setToolTip(QStringLiteral(" Click to open the port now, sending nothing: what the device "
                                                 "prints shows at once. "));
    };
    showPortState();
    connect(m_session.get(), &PortSession::deviceStateChanged, portState, showPortState);
    connect(m_downloads, &DownloadController::busyChanged, portState, [portState, showPortState](bool busy) {
        portState->setEnabled(!busy);
        showPortState();
    });
    connect(portState, &QToolButton::clicked, this, &ComMain::togglePort);

    // The traffic log: the View menu and scripts start and stop it; the
    // foot of the window says while one runs.
    m_trafficLogger = std::make_unique<TrafficLogger>(*m_session, m_prompts);
    auto *logState = new QLabel(statusBar());
    logState->setObjectName(QStringLiteral("logState"));
    logState->hide();
    statusBar()->insertPermanentWidget(0, logState);
    connect(m_trafficLogger.get(), &TrafficLogger::stateChanged, this, [this, logState](const QString &text) {
        logState->setText(text);
        logState->setVisible(!text.isEmpty());
        m_menus.MenuViewLog->setChecked(m_trafficLogger->isRunning());
    });
    connect(m_menus.MenuViewLog, &QAction::triggered, this, [this] {
        // The check mark follows the log, not the click.
        m_menus.MenuViewLog->setChecked(m_trafficLogger->isRunning());
        m_trafficLogger->toggleFromMenu();
    });
    connect(m_scriptHost, &ConsoleScriptHost::trafficLogRequested, m_trafficLogger.get(), &TrafficLogger::setFromScript);

    // The port's control lines, left of the log and the port: a switch
    // clicked while the port is closed is kept for its next open; the break
    // opens the port as a line typed would.
    auto *lines = new LinePanel(statusBar(), m_session->controlLines());
    statusBar()->insertPermanentWidget(0, lines);
    connect(lines, &LinePanel::switchClicked, this,
            [this](OutputLine line, bool on) { m_session->setOutputLine(line, on, false); });
    connect(lines, &LinePanel::breakClicked, this, [this] { m_session->sendBreak(LinePanel::BreakMs); });
    connect(m_session.get(), &PortSession::breakRunningChanged, lines, &LinePanel::setBreakRunning);
}
