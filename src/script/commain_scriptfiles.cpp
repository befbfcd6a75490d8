// Script files: saving the script box and the file dialog behind it.

#include "app/commain.h"

#include "app/prompts.h"
#include "windows/clicklabel.h"
#include "windows/folder.h"

#include <QLabel>
#include <QSaveFile>

namespace {

const QString noFileCaption = QStringLiteral(" Script File");

// Position of the last folder separator; "\" and "/" both count.
qsizetype lastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

const QStringList fileFilters = {
    QStringLiteral("Script Files (*.scp *.SCP)"),
    QStringLiteral("Text Files (*.txt *.TXT)"),
    QStringLiteral("All Files (*)"),
};

} // namespace

void ComMain::ShowFileDialog(const QString &mode)
{
    const bool save = mode == QLatin1String("SAVE");
    Prompts::FileRequest request;
    request.save = save;
    request.title = mode + QStringLiteral(" Vantor Script File");
    request.filters = fileFilters;
    request.filterIndex = 0;

    if (save) {
        if (m_saveFolder.isEmpty())
            m_saveFolder = m_globals.AppFolder;
        if (m_folder->FileEntry->text() != noFileCaption)
            m_globals.ScriptFileName = m_folder->FileEntry->text();
        const qsizetype sep = lastSeparator(m_globals.ScriptFileName);
        if (sep >= 0)
            m_saveFolder = m_globals.ScriptFileName.left(sep + 1);
        request.folder = m_saveFolder;
        request.fileName = m_globals.ScriptFileName;
        request.confirmOverwrite = true;
    } else {
        if (m_openFolder.isEmpty())
            m_openFolder = m_globals.AppFolder;
        request.folder = m_openFolder;
        request.mustExist = true;
    }

    const Prompts::FileAnswer answer = m_prompts.fileDialog(request);
    if (!answer.accepted || answer.path.isEmpty()) {
        m_globals.ScriptFileName.clear();
        return;
    }

    QString path = answer.path;
    if (save) {
        // Only a path without any "." gets the chosen filter's extension.
        if (!path.contains(QLatin1Char('.'))) {
            if (answer.filterIndex == 0)
                path += QStringLiteral(".scp");
            else if (answer.filterIndex == 1)
                path += QStringLiteral(".txt");
        }
        m_saveFolder = path.left(lastSeparator(path) + 1);
    } else {
        const qsizetype sep = lastSeparator(path);
        m_openFolder = sep > 0 ? path.left(sep) : QString();
    }
    m_globals.ScriptFileName = path;
    m_folder->FileEntry->setText(path);
}

void ComMain::MenuFileSave_Click(int index)
{
    const QString caption = m_folder->FileEntry->text();
    if (caption == noFileCaption || caption.isEmpty() || index == 1) {
        ShowFileDialog(QStringLiteral("SAVE"));
        if (m_globals.ScriptFileName.isEmpty())
            return;
    }
    if (m_globals.ScriptFileName.isEmpty())
        m_globals.ScriptFileName = m_folder->FileEntry->text();

    // Written beside the old file and renamed over it: a failed save never
    // destroys what was there.
    QSaveFile file(m_folder->FileEntry->text());
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(m_folder->scriptText().toLatin1()) >= 0
        && file.commit();
    if (saved) {
        m_globals.ScriptChanged = false;
    } else {
        m_prompts.messageBox(QStringLiteral("File Save Error. "), Prompts::Buttons::OK, Prompts::Icon::Warning,
                             QStringLiteral("File Error"));
    }
}
