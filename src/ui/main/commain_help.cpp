// The Help menu: the user manual (PDF or plain text) and the About message.

#include "ui/main/commain.h"

#include "ui/main/doevents.h"
#include "core/program/prompts.h"
#include "ui/settings/dialog.h"
#include "core/help/helptexts.h"
#include "ui/windows/manualviewer.h"

#include <QCoreApplication>
#include <QFrame>

void ComMain::setManualViewer(std::unique_ptr<ManualViewer> viewer)
{
    m_manualViewer = std::move(viewer);
}

void ComMain::MenuHelpAbout_Click()
{
    m_dialog->showMessage(DialogMessage::About, aboutText(VANTOR_VERSION_MAJOR, VANTOR_VERSION_MINOR, m_globals.LineEnd));
}

// The manual is looked for where the program lies (not in AppFolder, which a
// script opened from elsewhere moves away from the program).
void ComMain::MenuHelpFile_Click(int index)
{
    const QString &le = m_globals.LineEnd;
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (index == 0) {
        m_dialog->showMessage(DialogMessage::HelpFile, le + QStringLiteral("Please Wait ...") + le + le
                                                          + QStringLiteral("Locating/Loading") + le
                                                          + QStringLiteral("Acrobat Reader."));
        DoEvents();
        m_dialog->activateWindow();
        const QString path = manualPath(programFolder, QStringLiteral("Vantor.pdf"));
        int code = 0;
        const ManualOpenResult result = m_manualViewer->openPdf(path, code);
        m_dialog->hideNotice();
        if (result != ManualOpenResult::Opened)
            m_prompts.messageBox(helpFileErrorMessage(result, code, path, le), Prompts::Buttons::OK,
                                 Prompts::Icon::Warning, QStringLiteral("Help File Error"));
        return;
    }
    const QString path = manualPath(programFolder, QStringLiteral("Vantor.txt"));
    QString what;
    if (!m_manualViewer->openText(path, what))
        m_prompts.messageBox(QStringLiteral("Can't start ") + what + QStringLiteral(" to show the manual") + le + path,
                             Prompts::Buttons::OK, Prompts::Icon::Warning, QStringLiteral("Help File Error"));
}
