// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>

#include <memory>

class Dialog;
class ManualViewer;
class Prompts;
struct Globals;

// The Help menu: the user manual, opened outside the program by the manual
// viewer, and the About message, shown in the dialog.
class HelpMenu
{
public:
    enum class ManualFormat { Pdf, Text };

    HelpMenu(Dialog &dialog, Prompts &prompts, Globals &globals, std::unique_ptr<ManualViewer> viewer);
    ~HelpMenu();

    // The PDF manual shows a wait notice while its viewer starts; failures
    // of either are told in a warning.
    void openManual(ManualFormat format);
    void showAbout();

    // Replaces the way the manual is opened (tests).
    void setManualViewer(std::unique_ptr<ManualViewer> viewer);

private:
    void openPdfManual(const QString &programFolder);
    void openTextManual(const QString &programFolder);

    QPointer<Dialog> m_dialog;
    Prompts &m_prompts;
    Globals &m_globals;
    std::unique_ptr<ManualViewer> m_viewer;
};
