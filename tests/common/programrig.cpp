// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/programrig.h"

#include "ui/main/commain.h"
#include "common/dialoganswerer.h"
#include "common/settingsfolder.h"

ProgramRig::ProgramRig(Dialogs dialogs, Start start)
    : pty(std::make_unique<Pty>())
    , m_dialogs(dialogs)
{
    // The settings folder and COM1 are set before ComMain is built, so both are in place when it
    // is constructed.
    useOwnSettingsFolder();
    qputenv("VANTOR_COM1", pty->slavePath().toLocal8Bit());
    main = std::make_unique<ComMain>(prompts);
    if (start == Start::Now)
        this->start();
}

ProgramRig::~ProgramRig() = default;

void ProgramRig::start(const QString &commandLine, const QString &folder)
{
    main->MDIForm_Load(commandLine, folder);
    // The answerer is attached only after the start-up ran, to the dialog the main window holds;
    // that dialog is its parent, so it goes when the dialog goes.
    if (m_dialogs == Dialogs::Answered)
        answerer = new DialogAnswerer(main->dialog());
}

void ProgramRig::replaceDevice()
{
    // The new terminal is created before the assignment destroys the old one; COM1 then names the
    // new slave for the next open.
    pty = std::make_unique<Pty>();
    qputenv("VANTOR_COM1", pty->slavePath().toLocal8Bit());
}

ComSettings &ProgramRig::cs() const { return main->comSettings(); }
Globals &ProgramRig::g() const { return main->globals(); }
Console *ProgramRig::console() const { return main->console(); }
Folder *ProgramRig::folder() const { return main->folder(); }
Dialog *ProgramRig::dialog() const { return main->dialog(); }
