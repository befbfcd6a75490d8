// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/pty.h"
#include "common/scriptedprompts.h"

#include <QString>

#include <memory>

class ComMain;
class ComSettings;
class Console;
class Dialog;
class DialogAnswerer;
class Folder;
struct Globals;

// The program started as a user starts it, with COM1 on a fresh
// pseudo-terminal whose chip side the test plays, and questions answered by
// ScriptedPrompts. Unless told otherwise, the settings dialog is answered too
// (OK, or what DialogAnswerer::answers says).
struct ProgramRig
{
    enum class Dialogs { Answered, LeftAlone };
    enum class Start { Now, Later };

    explicit ProgramRig(Dialogs dialogs = Dialogs::Answered, Start start = Start::Now);
    ~ProgramRig();

    // Runs the start-up (for Start::Later, after answers have been queued).
    void start(const QString &commandLine = QString(), const QString &folder = QStringLiteral("/opt/vantor"));
    // A new terminal in place of the old one, as when a device is plugged in again.
    void replaceDevice();

    ComSettings &cs() const;
    Globals &g() const;
    Console *console() const;
    Folder *folder() const;
    Dialog *dialog() const;

    ScriptedPrompts prompts;
    std::unique_ptr<Pty> pty;
    std::unique_ptr<ComMain> main;
    DialogAnswerer *answerer = nullptr;

private:
    Dialogs m_dialogs;
};
