// Script files: New, Open, Save and Save As, the file dialog behind them, and
// files named on the command line or dropped on the program.

#include "app/commain.h"

#include "app/doevents.h"
#include "app/prompts.h"
#include "script/scriptbox.h"
#include "settings/dialog.h"
#include "windows/clicklabel.h"
#include "windows/folder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

namespace {

// The caption FileEntry shows when no file is named. Save and Open compare against it to tell a
// real path from no file.
const QString noFileCaption = QStringLiteral(" Script File");

// Position of the last folder separator; "\" and "/" both count.
qsizetype lastSeparator(const QString &path)
{
    // lastIndexOf gives -1 when the character is absent, so the result is -1 only when neither
    // separator occurs. For example, "C:\a/b.scp" gives 4.
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

// The order matters: ShowFileDialog adds ".scp" for filter index 0 and ".txt" for index 1.
const QStringList fileFilters = {
    QStringLiteral("Script Files (*.SCP *.scp)"),
    QStringLiteral("Text Files (*.TXT *.txt)"),
    QStringLiteral("All Files (*)"),
};

} // namespace

// The dialog is for saving only when mode is "SAVE"; any other mode opens a file. A chosen path is
// written to both ScriptFileName and the FileEntry caption. Cancelling leaves ScriptFileName
// empty, and callers read that as the command being stopped.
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
        // A real caption becomes the suggested name, and its folder becomes the starting folder;
        // the separator is kept at the end.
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
    // Clearing the name here is how MenuFileOpen_Click, MenuFileSave_Click and askToSaveChanges
    // learn that the dialog was cancelled.
    if (!answer.accepted || answer.path.isEmpty()) {
        m_globals.ScriptFileName.clear();
        return;
    }

    QString path = answer.path;
    if (save) {
        // Only a path without any "." gets the chosen filter's extension.
        if (!path.contains(QLatin1Char('.'))) {
            // For example, "notes" saved under filter 1 becomes "notes.txt", while under All Files
            // it stays "notes".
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

// The save question of New and Open. False: the command stops here.
bool ComMain::askToSaveChanges(const QString &before)
{
    // Yes saves first, and the command stops if the save dialog was cancelled and left no name. No
    // goes on without saving, and Cancel stops.
    const Prompts::Answer answer = m_prompts.messageBox(QStringLiteral("Save changes to script file") + m_globals.LineEnd
                                                            + before,
                                                        Prompts::Buttons::YesNoCancel, Prompts::Icon::Warning,
                                                        QStringLiteral("Script File"));
    if (answer == Prompts::Answer::Cancel)
        return false;
    if (answer == Prompts::Answer::Yes) {
        // Index 0 is a plain save, which asks for a name only when none is shown.
        MenuFileSave_Click(0);
        return !m_globals.ScriptFileName.isEmpty();
    }
    return true;
}

void ComMain::MenuFileNew_Click()
{
    // The question is asked only when the script has unsaved changes.
    if (m_globals.ScriptChanged && !askToSaveChanges(QStringLiteral("before starting a new Script?")))
        return;
    m_globals.ScriptFileName.clear();
    m_folder->setFileEntryTag(QString());
    m_folder->FileEntry->setText(noFileCaption);
    m_folder->setScriptText(QString());
    m_folder->TabTop_Click(5);
    MenuViewScript_Click();
    m_folder->ScriptText->setFocus();
    // The flag is cleared after the text is emptied, so the new script starts out unchanged.
    m_globals.ScriptChanged = false;
}

void ComMain::MenuFileOpen_Click()
{
    // DoEvents runs during loading, so this guard stops a second Open from starting before the
    // first has finished.
    if (m_fileLoading)
        return;
    // For a dropped file, FileDrop has already put the name in ScriptFileName. The save question
    // can change or clear that name, so it is kept here and restored for the drop.
    const QString remembered = m_globals.ScriptFileName;

    if (m_globals.ScriptChanged) {
        // Clearing the name when no file is shown makes a cancelled save dialog show up as an
        // empty name.
        if (m_folder->FileEntry->text() == noFileCaption)
            m_globals.ScriptFileName.clear();
        // The DROP tag is cleared on cancel so that the next Open shows the dialog again.
        if (!askToSaveChanges(QStringLiteral("before opening another file?"))) {
            m_folder->setFileEntryTag(QString());
            return;
        }
    }
    // FileDrop sets this tag so the dropped name is opened without a dialog.
    if (m_folder->fileEntryTag() == QLatin1String("DROP")) {
        m_globals.ScriptFileName = remembered;
        m_folder->FileEntry->setText(remembered);
    } else {
        ShowFileDialog(QStringLiteral("OPEN"));
    }
    m_folder->setFileEntryTag(QString());
    if (m_globals.ScriptFileName.isEmpty())
        return;

    // The menus are disabled and the view is emptied before DoEvents, so the wait cursor and
    // tooltip appear before a long read.
    m_fileLoading = true;
    const QList<QMenu *> menus = {MenuFile, MenuInsert, MenuBoard, MenuSettings};
    for (QMenu *menu : menus)
        menu->menuAction()->setEnabled(false);
    m_folder->setFileEntryTag(QStringLiteral("Open File"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString savedTip = m_folder->ScriptText->toolTip();
    m_folder->ScriptText->setToolTip(QStringLiteral("Please Wait...Loading File"));
    m_folder->setScriptText(QString());
    m_folder->TabTop_Click(5);
    MenuViewScript_Click();
    DoEvents();

    // The caption holds the path, set either by the dialog or by the restored dropped name.
    const QString path = m_folder->FileEntry->text();
    QString error;
    const QString text = readScriptFile(path, &error);
    if (error.isEmpty()) {
        m_folder->setScriptText(text);
        m_folder->ScriptText->moveCursor(QTextCursor::End);
    } else {
        m_prompts.messageBox(QStringLiteral("There was a problem reading file: ") + m_globals.LineEnd
                                 + m_globals.LineEnd + path + error,
                             Prompts::Buttons::OK, Prompts::Icon::Critical, QStringLiteral("File Error"));
        // Emptying the caption makes the next Save ask for a name.
        m_folder->FileEntry->setText(QString());
    }

    // This cleanup runs after success and failure alike. restoreOverrideCursor balances the
    // earlier setOverrideCursor.
    m_dialog->hide();
    m_folder->setFileEntryTag(QString());
    m_fileLoading = false;
    m_globals.AbortFlag = false;
    for (QMenu *menu : menus)
        menu->menuAction()->setEnabled(true);
    QApplication::restoreOverrideCursor();
    m_folder->ScriptText->setToolTip(savedTip);
    m_globals.ScriptChanged = false;
}

// Reads a script file whole, one character per byte. On failure the text is
// empty and error describes it (with its leading line end).
QString ComMain::readScriptFile(const QString &path, QString *error) const
{
    // A folder is refused before opening, with its own message. The size limit is checked before
    // readAll, so an oversized file is never read into memory. fromLatin1 maps each byte to one
    // character, matching the toLatin1 used when saving.
    const QFileInfo info(path);
    QFile file(path);
    if (info.isDir()) {
        *error = m_globals.LineEnd + QStringLiteral("It is a folder, not a file.");
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = m_globals.LineEnd + file.errorString();
        return QString();
    }
    if (file.size() > MaxScriptFileSize) {
        *error = m_globals.LineEnd + QStringLiteral("The file is larger than %1 MB; it cannot be a script.")
                                         .arg(MaxScriptFileSize / (1024 * 1024));
        return QString();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = m_globals.LineEnd + file.errorString();
        return QString();
    }
    return QString::fromLatin1(bytes);
}

// Index 1 is Save As and always shows the dialog; index 0 shows it only when no file is named.
void ComMain::MenuFileSave_Click(int index)
{
    const QString caption = m_folder->FileEntry->text();
    if (caption == noFileCaption || caption.isEmpty() || index == 1) {
        ShowFileDialog(QStringLiteral("SAVE"));
        // An empty name here means the dialog was cancelled, so nothing is written.
        if (m_globals.ScriptFileName.isEmpty())
            return;
    }
    if (m_globals.ScriptFileName.isEmpty())
        m_globals.ScriptFileName = m_folder->FileEntry->text();

    // Written beside the old file and renamed over it: a failed save never
    // destroys what was there. The size is checked before the rename, because
    // a disk that fills up in the middle of a write can leave a short file
    // without any error being reported.
    QSaveFile file(m_folder->FileEntry->text());
    const QByteArray bytes = m_folder->scriptText().toLatin1();
    // The chain stops at the first step that fails. When any step fails, cancelWriting leaves the
    // existing file as it was.
    bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.size() == bytes.size();
    if (saved)
        saved = file.commit();
    else
        file.cancelWriting();
    if (saved) {
        m_globals.ScriptChanged = false;
    } else {
        m_prompts.messageBox(QStringLiteral("File Save Error. "), Prompts::Buttons::OK, Prompts::Icon::Warning,
                             QStringLiteral("File Error"));
    }
}

// One quote is stripped from each end, then leading spaces. A name with a folder sets AppFolder,
// and a bare name is joined to AppFolder. For example, "C:\s\a.scp" in quotes gives C:\s\a.scp and
// sets AppFolder to "C:\s\". The DROP tag then makes MenuFileOpen_Click open it without a dialog,
// after asking to save any unsaved changes.
void ComMain::FileDrop(const QString &given)
{
    QString name = given;
    if (name.isEmpty())
        return;
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);

    const qsizetype sep = lastSeparator(name);
    if (sep >= 0)
        m_globals.AppFolder = name.left(sep + 1);
    else
        name = m_globals.AppFolder + name;

    m_globals.ScriptFileName = name;
    m_folder->setFileEntryTag(QStringLiteral("DROP"));
    MenuFileOpen_Click();
}
