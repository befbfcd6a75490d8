// Downloading the script (or its selection) to the port.

#include "ui/main/commain.h"

#include "ui/main/ticktimer.h"
#include "ui/script/consolescripthost.h"
#include "core/script/downloadengine.h"
#include "ui/script/scriptbox.h"
#include "ui/windows/folder.h"

void ComMain::MenuFileSend_Click(int index)
{
    // One download at a time: the File menu disables its items while one
    // runs, but a shortcut key pressed before the menu was opened again
    // would otherwise start a second one inside the first.
    if (downloadBusy())
        return;

    const QString text = index == 0 ? m_folder->scriptText() : m_folder->ScriptText->selectedScript();
    setDownloadBusy(true);
    m_globals.AbortFlag = false;
    Timer1->setEnabled(true);

    ConsoleScriptHost host(this);
    DownloadEngine engine(m_globals, host, m_prompts);
    engine.run(text);

    // The windows may be gone if the program was closed meanwhile.
    if (Timer1)
        Timer1->setEnabled(false);
    m_globals.AbortFlag = false;
    setDownloadBusy(false);
}
