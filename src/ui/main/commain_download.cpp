// SPDX-License-Identifier: GPL-3.0-or-later
// Downloading the script (or its selection) to the port.

#include "ui/main/commain.h"

#include "ui/script/consolescripthost.h"
#include "ui/script/downloadcontroller.h"
#include "ui/windows/scriptbox.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/folder.h"

void ComMain::connectDownloads()
{
    // The host is built first because the controller holds a reference to it. Both drive the same
    // ticker. Both must exist before connectConsole runs, since it connects their signals.
    m_scriptHost = new ConsoleScriptHost(*m_console, *m_comSettings, m_globals, m_scriptTicker, this);
    m_downloads = new DownloadController(m_globals, m_prompts, *m_scriptHost, m_scriptTicker, this);
    // A script's board request goes through the menu's path, so it is counted in m_applyingBoard
    // like the user's.
    connect(m_scriptHost, &ConsoleScriptHost::boardRequested, this, &ComMain::MenuBoardType_Click);
    connect(m_scriptHost, &ConsoleScriptHost::addressRequested, this,
            [this](const QString &text) { m_comSettings->selectAddress(text); });
    connect(m_scriptHost, &ConsoleScriptHost::statusLineOutdated, this, &ComMain::UpdateComInfo);
}

void ComMain::MenuFileSend_Click(int index)
{
    // A send while a download runs is ignored, not queued.
    if (downloadBusy())
        return;
    // Any index other than 0 sends the selection.
    const QString text = index == 0 ? m_folder->scriptText() : m_folder->scriptBox()->selectedScript();
    m_downloads->run(text);
}
