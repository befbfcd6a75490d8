// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu: program controls inserted into the script at the caret.

#include "ui/main/commain.h"

#include "core/script/insertcontrol.h"
#include "ui/windows/scriptbox.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/folder.h"

#include <QAction>

void ComMain::MenuInsertText_Click(int index)
{
    // Index 0 is the heading line "Insert any of these Program Controls…", so it inserts nothing.
    // Indexes past the built items are ignored as well.
    if (index <= 0 || index >= m_menus.MenuInsertText.size())
        return;
    // The current port settings are copied field by field, so a <Setup> control carries the values
    // in force at the moment of the click.
    const ComSettingsValues cs = m_comSettings->values();
    SetupValues setup;
    setup.port = cs.portText();
    setup.baud = cs.baudText();
    setup.parity = cs.parityText();
    setup.dataBits = cs.dataText();
    setup.stopBits = cs.stopText();
    setup.cts = cs.ctsValue;
    setup.dtr = cs.dtrValue;
    setup.rcvBuffer = cs.buffIn;
    setup.xmtBuffer = cs.buffOut;
    setup.rcvNull = cs.rcvNull;
    setup.delay = cs.xmtDelay;
    setup.autoCR = cs.autoCR;
    setup.address = cs.addrText();

    // The control is chosen by menu index and caption. A separator's caption comes back as "-"
    // through menuCaption. An empty text means there is nothing to insert.
    const ControlText control =
        programControlText(index, menuCaption(m_menus.MenuInsertText[index]), m_globals.CurrentBoardTag, setup);
    if (control.text.isEmpty())
        return;

    ScriptBox *box = m_folder->scriptBox();
    // placeControl works on the whole script and the current selection. It returns the replacement
    // text and the selection to show afterwards. That selection is applied only after the
    // replacement, so it refers to the new text.
    const Insertion insertion = placeControl(box->scriptText(), box->selStart(), box->selLength(), control);
    box->replaceSelection(insertion.text);
    box->selectScript(insertion.selStart, insertion.selLength);
    box->setFocus();
}
