// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/helpmenu.h"

#include "core/help/helptexts.h"
#include "core/program/globals.h"
#include "core/program/prompts.h"
#include "session/doevents.h"
#include "ui/settings/dialog.h"
#include "ui/windows/manualviewer.h"

#include <QCoreApplication>

// The dialog is tracked by a QPointer, so it reads as null once the dialog is destroyed. Prompts
// and globals are held by reference and must outlive the menu. The menu owns the viewer.
HelpMenu::HelpMenu(Dialog &dialog, Prompts &prompts, Globals &globals, std::unique_ptr<ManualViewer> viewer)
    : m_dialog(&dialog)
    , m_prompts(prompts)
    , m_globals(globals)
    , m_viewer(std::move(viewer))
{
}

HelpMenu::~HelpMenu() = default;

// The previous viewer is destroyed here. Both manual paths call through m_viewer, so the new one
// must not be null.
void HelpMenu::setManualViewer(std::unique_ptr<ManualViewer> viewer)
{
    m_viewer = std::move(viewer);
}

void HelpMenu::showAbout()
{
    // The About text is built from the version macros and the program's line ending.
    m_dialog->showMessage(DialogMessage::About,
                          aboutText(VANTOR_VERSION_MAJOR, VANTOR_VERSION_MINOR, m_globals.LineEnd));
}

// The manual is looked for where the program lies (not in AppFolder, which a
// script opened from elsewhere moves away from the program).
void HelpMenu::openManual(ManualFormat format)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Any format other than Pdf opens the text manual.
    if (format == ManualFormat::Pdf)
        openPdfManual(programFolder);
    else
        openTextManual(programFolder);
}

void HelpMenu::openPdfManual(const QString &programFolder)
{
    const QString &le = m_globals.LineEnd;
    // The notice goes up before the PDF viewer is started, so it is visible while the viewer
    // loads.
    m_dialog->showMessage(DialogMessage::HelpFile, le + QStringLiteral("Please Wait ...") + le + le
                                                       + QStringLiteral("Locating/Loading") + le
                                                       + QStringLiteral("Acrobat Reader."));
    // Runs pending events so the notice can appear before openPdf blocks.
    DoEvents();
    // The program may have closed while the notice went up.
    if (!m_dialog)
        return;
    m_dialog->activateWindow();
    const QString path = manualPath(programFolder, QStringLiteral("Vantor.pdf"));
    int code = 0;
    // openPdf fills code as an output value, which is passed with result into the error message.
    const ManualOpenResult result = m_viewer->openPdf(path, code);
    // The notice is hidden whether or not opening succeeded, and before any warning box appears.
    m_dialog->hideNotice();
    if (result != ManualOpenResult::Opened)
        m_prompts.messageBox(helpFileErrorMessage(result, code, path, le), Prompts::Buttons::OK,
                             Prompts::Icon::Warning, QStringLiteral("Help File Error"));
}

void HelpMenu::openTextManual(const QString &programFolder)
{
    const QString &le = m_globals.LineEnd;
    const QString path = manualPath(programFolder, QStringLiteral("Vantor.txt"));
    QString what;
    // On failure openText sets what to the thing it could not start. The message then reads "Can't
    // start <what> to show the manual", with the path on the next line.
    if (!m_viewer->openText(path, what))
        m_prompts.messageBox(QStringLiteral("Can't start ") + what + QStringLiteral(" to show the manual") + le + path,
                             Prompts::Buttons::OK, Prompts::Icon::Warning, QStringLiteral("Help File Error"));
}
