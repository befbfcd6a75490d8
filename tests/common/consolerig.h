// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/controls.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "core/program/globals.h"
#include "session/portsession.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QWidget>

#include <memory>

class QMenu;

// The console with what it works with, as the program has it: the settings
// held by the controls of a settings dialog, auto CR on (as the program
// starts), a folder for the files dropped on the input line, questions
// answered by ScriptedPrompts, and COM1 on a fresh pseudo-terminal whose
// chip side the test plays. The console sits alone in a document area,
// shown. A second rig made after the first is the program's next run.
struct ConsoleRig
{
    ConsoleRig();

    // A new terminal in place of the old one, as when a device is plugged in again.
    void replaceDevice();
    ComSettings &cs() { return settings; }
    QString sent() const { return console->transmitText(); }
    QString shown() const { return console->receiveText(); }
    void clickReceiveCaption() const;

    std::unique_ptr<Pty> pty = std::make_unique<Pty>();
    ScriptedPrompts prompts;
    Globals globals = globalsWithCatalogue();
    QAction autoCr;
    QWidget host; // where the program has its main window: the dialog's parent
    Dialog dialog{&host, globals};
    ComSettings settings{&dialog, &autoCr};
    Folder folder{nullptr, globals, [] { return QString(); }, [] { return false; }};
    PortSession session{globals, [this] { return settings.values(); }, ConsoleBoxMaxLength};
    QMdiArea area;
    Console *console = new Console(nullptr, globals, session, prompts, &folder);
    ConsoleBox *receive = control<ConsoleBox>(console, "receiveWindow");
    ConsoleBox *transmit = control<ConsoleBox>(console, "transmitWindow");
    QLineEdit *input = control<QLineEdit>(console, "inputLine");

private:
    static Globals globalsWithCatalogue();
};

// Opens the receive window's context menu as a right click does, and
// returns it once it shows (null, with the test failed, when it does not).
// QTest's click goes to the widget directly, past the window that turns a
// right press into a context menu request: the request is sent as that
// window sends it.
QMenu *openReceiveMenu(Console *console);
