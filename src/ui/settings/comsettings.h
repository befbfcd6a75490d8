// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/comsettingsvalues.h"

#include <QString>

struct BoardEntry;
class Dialog;
class QAction;

// The current communication settings. They are not a structure of their own:
// each field is the state of one control of the settings dialog (a list
// position, a check-box state or a label caption), and this accessor reads
// and writes them as one ComSettingsValues so that callers never touch the
// widgets.
class ComSettings
{
public:
    // autoCr may be null (the dialog's own accessor): the auto-CR field then
    // reads false and is never written.
    ComSettings(Dialog *dialog, QAction *autoCr);

    // Every field at once.
    ComSettingsValues values() const;

    // Writes the fields that differ from the controls, in the order of the
    // structure, and leaves the others alone: reading, changing one field and
    // writing back touches that one control only. A list position outside
    // its list clears the selection; a box value other than 1 or 2 clears the
    // box.
    void setValues(const ComSettingsValues &values);

    // Applies a catalogue row: selects its entries (a list without one keeps
    // its selection), sets the handshake boxes, locks the fields the board
    // fixes and resolves a greyed box that the board leaves to the user.
    // Returns the settings as the row left them before that last step: the
    // board defaults that "Restore Defaults" puts back.
    ComSettingsValues applyBoard(const BoardEntry &row);

    // Selects the last network address whose text equals text (a script's
    // address command); when none matches, the selection stays as it was.
    // Returns whether one matched.
    bool selectAddress(const QString &text);

    // Whether the port opens at once (at start and after each change of
    // settings) rather than on the first write: the com frame's box as it
    // was when a settings frame was last accepted, remembered between runs;
    // off until the user ticks it.
    bool listenAtOnce() const { return m_listenAtOnce; }
    // OK in a settings frame: the box's state is taken and remembered.
    void acceptListenBox();
    // Cancel: the box shows the state in force again.
    void revertListenBox();

private:
    Dialog *m_dialog = nullptr;
    QAction *m_autoCr = nullptr;
    bool m_listenAtOnce = false;
};
