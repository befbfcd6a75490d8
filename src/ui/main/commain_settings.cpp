// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings dialog's buttons do beyond the dialog itself.

#include "ui/main/commain.h"

#include "ui/console/console.h"
#include "ui/script/consolescripthost.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QMenu>

void ComMain::connectDialog()
{
    // The dialog starts from the console's current long-history state before any of its changes
    // are forwarded.
    Dialog *d = m_dialog;
    // The buffer frame tells the console's captions and history.
    d->setLongHistory(m_console->longHistory());
    connect(d, &Dialog::transmitCaptionColorChanged, m_console,
            [this](const QColor &color) { m_console->setCaptionColor(Console::Caption::Transmit, color); });
    connect(d, &Dialog::receiveCaptionColorChanged, m_console,
            [this](const QColor &color) { m_console->setCaptionColor(Console::Caption::Receive, color); });
    connect(d, &Dialog::longHistoryChanged, m_console, &Console::setLongHistory);
    // The command and a line end are echoed to the transmit box only when the port write succeeds.
    connect(d, &Dialog::commandWanted, this, [this](const QString &text, const QString &echo) {
        if (m_console->WriteComPort(text)) {
            m_console->UpdateSendBox(echo);
            m_console->UpdateSendBox(m_globals.LineEnd);
        }
    });
    connect(d, &Dialog::handshakeChanged, this, [this] {
        // The port is closed so that its next open uses the new handshake. The status is then
        // refreshed and listening restarted if wanted.
        m_console->CloseCom();
        UpdateComInfo();
        listenIfWanted();
    });
    // Accept and cancel both re-enable the Board/Chip menu that the Settings item handlers
    // disabled. Only accept closes the port and applies the listen box.
    connect(d, &Dialog::settingsAccepted, this, [this] {
        m_comSettings->acceptListenBox();
        m_console->CloseCom();
        UpdateComInfo();
        m_menus.MenuBoard->menuAction()->setEnabled(true);
        listenIfWanted();
    });
    connect(d, &Dialog::settingsCancelled, this, [this] {
        m_comSettings->revertListenBox();
        m_menus.MenuBoard->menuAction()->setEnabled(true);
    });
    // Listening may also resume whenever a script closes the port.
    connect(m_scriptHost, &ConsoleScriptHost::portClosed, this, &ComMain::listenIfWanted);
    connect(d, &Dialog::messageClosed, this, [this] {
        // The console's input box takes focus only while the folder is not maximized.
        if (!m_folder->isMaximized())
            m_console->focusInputBox();
    });
}
