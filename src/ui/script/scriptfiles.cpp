// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/script/scriptfiles.h"

#include "core/program/globals.h"
#include "core/program/prompts.h"
#include "core/script/scriptfilenames.h"
#include "serial/boundedfile.h"
#include "session/doevents.h"
#include "ui/windows/scriptbox.h"
#include "ui/windows/folder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include <utility>

namespace {

const QStringList fileFilters = {
    QStringLiteral("Script Files (*.SCP *.scp)"),
    QStringLiteral("Text Files (*.TXT *.txt)"),
    QStringLiteral("All Files (*)"),
};

} // namespace

ScriptFiles::ScriptFiles(Globals &globals, Prompts &prompts, Folder &folder, ScriptBox &box, QObject *parent)
    : QObject(parent)
    , m_globals(globals)
    , m_prompts(prompts)
    , m_folder(folder)
    , m_box(box)
{
}

void ScriptFiles::showFileDialog(FileDialogMode mode)
{
    const bool save = mode == FileDialogMode::Save;
    Prompts::FileRequest request;
    request.save = save;
    request.title = (save ? QStringLiteral("SAVE") : QStringLiteral("OPEN")) + QStringLiteral(" Vantor Script File");
    request.filters = fileFilters;
    request.filterIndex = 0;

    if (save) {
        if (m_saveFolder.isEmpty())
            m_saveFolder = m_globals.AppFolder;
        if (m_folder.scriptFileCaption() != Folder::NoScriptFileCaption)
            m_globals.ScriptFileName = m_folder.scriptFileCaption();
        const qsizetype sep = lastFolderSeparator(m_globals.ScriptFileName);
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
        if (!path.contains(QLatin1Char('.'))) {
            path = withFilterExtension(path, answer.filterIndex);
            // The dialog asked about the name as typed; the name written is
            // this one, so the question about replacing it is asked here.
            if (path != answer.path && QFileInfo::exists(path)
                && m_prompts.messageBox(path + m_globals.LineEnd + QStringLiteral("already exists. Do you want to replace it?"),
                                        Prompts::Buttons::YesNo, Prompts::Icon::Warning, request.title)
                    != Prompts::Answer::Yes) {
                m_globals.ScriptFileName.clear();
                return;
            }
        }
        m_saveFolder = path.left(lastFolderSeparator(path) + 1);
    } else {
        const qsizetype sep = lastFolderSeparator(path);
        m_openFolder = sep > 0 ? path.left(sep) : QString();
    }
    m_globals.ScriptFileName = path;
    m_folder.setScriptFileCaption(path);
}

// The save question of New and Open. False: the command stops here.
bool ScriptFiles::askToSaveChanges(const QString &before)
{
    const Prompts::Answer answer = m_prompts.messageBox(QStringLiteral("Save changes to script file") + m_globals.LineEnd
                                                            + before,
                                                        Prompts::Buttons::YesNoCancel, Prompts::Icon::Warning,
                                                        QStringLiteral("Script File"));
    if (answer == Prompts::Answer::Cancel)
        return false;
    // A save that did not happen (cancelled, or failed with its message)
    // stops the command: going on would throw the edits away.
    if (answer == Prompts::Answer::Yes)
        return save(SaveMode::Save);
    return true;
}

void ScriptFiles::newScript()
{
    if (m_globals.ScriptChanged && !askToSaveChanges(QStringLiteral("before starting a new Script?")))
        return;
    m_globals.ScriptFileName.clear();
    m_folder.setScriptFileCaption(Folder::NoScriptFileCaption);
    m_folder.setScriptText(QString());
    emit showScriptRequested();
    m_box.setFocus();
    m_globals.ScriptChanged = false;
    setLineEndsConverted(false);
}

// A file with LF line ends only (what Linux editors write) is read with CR LF
// line ends, which is what the script language cuts lines at; a note over
// the script says so, since saving will then change the file.
void ScriptFiles::setLineEndsConverted(bool converted)
{
    m_lineEndsConverted = converted;
    m_box.setNote(converted ? QStringLiteral("LF line ends read as CR LF") : QString(),
                                  QStringLiteral("Saving writes the script with CR LF line ends."));
}

bool ScriptFiles::open()
{
    return openFile(false);
}

bool ScriptFiles::openGiven(const QString &given)
{
    if (given.isEmpty())
        return false;
    const ScriptFileLocation where = scriptFileLocation(given, m_globals.AppFolder);
    m_globals.AppFolder = where.folder;
    m_globals.ScriptFileName = where.path;
    return openFile(true);
}

bool ScriptFiles::openFile(bool named)
{
    if (m_loading)
        return false;
    const QString remembered = m_globals.ScriptFileName;

    if (m_globals.ScriptChanged) {
        if (m_folder.scriptFileCaption() == Folder::NoScriptFileCaption)
            m_globals.ScriptFileName.clear();
        if (!askToSaveChanges(QStringLiteral("before opening another file?")))
            return false;
    }
    if (named) {
        m_globals.ScriptFileName = remembered;
        m_folder.setScriptFileCaption(remembered);
    } else {
        showFileDialog(FileDialogMode::Open);
    }
    if (m_globals.ScriptFileName.isEmpty())
        return false;

    m_loading = true;
    emit loadingChanged(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString savedTip = m_box.toolTip();
    m_box.setToolTip(QStringLiteral("Please Wait...Loading File"));
    m_folder.setScriptText(QString());
    // The box is empty only while the file loads; that is no change of the
    // user's (a close request meanwhile must not offer to save the empty
    // box over the file being opened).
    m_globals.ScriptChanged = false;
    emit showScriptRequested();
    DoEvents();

    const QString path = m_folder.scriptFileCaption();
    const std::optional<QByteArray> read = readScriptFile(path);
    const QByteArray bytes = read.value_or(QByteArray());
    // Only a file with no CR at all: one with CR LF keeps its bytes, and so
    // does any other file that holds CRs (binary data, odd line ends).
    const bool convert = bytes.contains('\n') && !bytes.contains('\r');
    bool stopped = false;
    if (read) {
        if (showInBox(bytes, convert)) {
            m_box.moveCursor(QTextCursor::End);
            setLineEndsConverted(convert);
        } else {
            // Stopped: nothing of the file is kept and no file is named, so
            // that no save can write part of it over the whole.
            stopped = true;
            setLineEndsConverted(false);
            m_folder.setScriptFileCaption(QString());
        }
    } else {
        setLineEndsConverted(false);
        m_prompts.messageBox(QStringLiteral("There was a problem reading file: ") + m_globals.LineEnd
                                 + m_globals.LineEnd + path + m_readError,
                             Prompts::Buttons::OK, Prompts::Icon::Critical, QStringLiteral("File Error"));
        m_folder.setScriptFileCaption(QString());
    }

    emit fileRead();
    m_loading = false;
    m_globals.AbortFlag = false;
    emit loadingChanged(false);
    QApplication::restoreOverrideCursor();
    m_box.setToolTip(savedTip);
    m_globals.ScriptChanged = m_lineEndsConverted;
    return read && !stopped;
}

// Puts the file's text in the box. A load that takes longer than a second
// shows its progress, and Cancel (or a close request answered with Stop)
// stops it: false, the box then empty. Until the progress shows, the window
// repaints and the port is served between pieces but no input is taken;
// once it shows, it is modal, so nothing else can reach the box or the
// script while it fills.
bool ScriptFiles::showInBox(const QByteArray &bytes, bool lfEndsLines)
{
    if (bytes.size() <= ScriptBox::PieceBytes)
        return m_box.setScriptFile(bytes, lfEndsLines);

    // Set before the load (by a download's stop): not a request to stop it.
    const bool abortBefore = m_globals.AbortFlag;
    QProgressDialog progress(QStringLiteral("Please Wait...Loading File"), QStringLiteral("Cancel"), 0,
                             int(bytes.size() / 1024), m_folder.window());
    progress.setWindowTitle(QStringLiteral("Script File"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(LoadProgressAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    return m_box.setScriptFile(bytes, lfEndsLines, [&](qsizetype loaded) {
        // Each piece changed the text: that is no edit of the user's, and a
        // close request meanwhile must not offer to save the part.
        m_globals.ScriptChanged = false;
        progress.setValue(int(loaded / 1024));
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        m_globals.ScriptChanged = false;
        return !progress.wasCanceled() && (abortBefore || !m_globals.AbortFlag);
    });
}

// Reads a script file whole, one character per byte. On failure m_readError
// describes it (with its leading line end). Only a regular file within the
// size cap is read (see BoundedFile).
std::optional<QByteArray> ScriptFiles::readScriptFile(const QString &path)
{
    const QString le = m_globals.LineEnd;
    m_readError.clear();
    BoundedFile file;
    if (file.read(path, MaxScriptFileSize))
        return file.takeData();
    switch (file.error()) {
    case BoundedFile::Error::None:
        break;
    case BoundedFile::Error::System:
    case BoundedFile::Error::Folder:
    case BoundedFile::Error::NotRegular:
        m_readError = le + file.errorString();
        break;
    case BoundedFile::Error::TooLarge:
        m_readError = le + QStringLiteral("The file is larger than %1 MB, more than Vantor opens as a script.")
                          .arg(MaxScriptFileSize / (1024 * 1024));
        break;
    }
    return std::nullopt;
}

bool ScriptFiles::save(SaveMode mode)
{
    const QString caption = m_folder.scriptFileCaption();
    if (caption == Folder::NoScriptFileCaption || caption.isEmpty() || mode == SaveMode::SaveAs) {
        showFileDialog(FileDialogMode::Save);
        if (m_globals.ScriptFileName.isEmpty())
            return false;
    }
    if (m_globals.ScriptFileName.isEmpty())
        m_globals.ScriptFileName = m_folder.scriptFileCaption();

    // Written beside the old file and renamed over it: a failed save never
    // destroys what was there. The size is checked before the rename, because
    // a disk that fills up in the middle of a write can leave a short file
    // without any error being reported.
    QSaveFile file(m_folder.scriptFileCaption());
    const QByteArray bytes = m_folder.scriptText().toLatin1();
    bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.size() == bytes.size();
    QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    if (saved) {
        saved = file.commit();
        if (!saved)
            reason = file.errorString();
    } else {
        file.cancelWriting();
    }
    if (saved) {
        m_globals.ScriptChanged = false;
        setLineEndsConverted(false);
        return true;
    }
    // A write cut short (a full disk, a file size limit) may leave Qt with
    // no reason of its own.
    if (reason.isEmpty() || reason == QFile().errorString())
        reason = QStringLiteral("Not all of the script could be written: the disk is full, or the file too large.");
    m_prompts.messageBox(QStringLiteral("File Save Error. ") + m_globals.LineEnd + reason, Prompts::Buttons::OK,
                         Prompts::Icon::Warning, QStringLiteral("File Error"));
    return false;
}
