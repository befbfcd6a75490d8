// Script files: New, Open, Save and Save As, the file dialog behind them, and
// files named on the command line or dropped on the program.

#include "ui/main/commain.h"

#include "ui/main/doevents.h"
#include "core/program/prompts.h"
#include "ui/script/scriptbox.h"
#include "ui/settings/dialog.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString noFileCaption = QStringLiteral(" Script File");

// Position of the last folder separator; "\" and "/" both count.
qsizetype lastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

const QStringList fileFilters = {
    QStringLiteral("Script Files (*.SCP *.scp)"),
    QStringLiteral("Text Files (*.TXT *.txt)"),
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
    const Prompts::Answer answer = m_prompts.messageBox(QStringLiteral("Save changes to script file") + m_globals.LineEnd
                                                            + before,
                                                        Prompts::Buttons::YesNoCancel, Prompts::Icon::Warning,
                                                        QStringLiteral("Script File"));
    if (answer == Prompts::Answer::Cancel)
        return false;
    // A save that did not happen (cancelled, or failed with its message)
    // stops the command: going on would throw the edits away.
    if (answer == Prompts::Answer::Yes)
        return MenuFileSave_Click(0);
    return true;
}

void ComMain::MenuFileNew_Click()
{
    if (m_globals.ScriptChanged && !askToSaveChanges(QStringLiteral("before starting a new Script?")))
        return;
    m_globals.ScriptFileName.clear();
    m_folder->setFileEntryTag(QString());
    m_folder->FileEntry->setText(noFileCaption);
    m_folder->setScriptText(QString());
    m_folder->TabTop_Click(5);
    MenuViewScript_Click();
    m_folder->ScriptText->setFocus();
    m_globals.ScriptChanged = false;
    setLineEndsConverted(false);
}

// A file with LF line ends only (what Linux editors write) is read with CR LF
// line ends, which is what the script language cuts lines at; a note over
// the script says so, since saving will then change the file.
void ComMain::setLineEndsConverted(bool converted)
{
    m_lineEndsConverted = converted;
    m_folder->ScriptText->setNote(converted ? QStringLiteral("LF line ends read as CR LF") : QString(),
                                  QStringLiteral("Saving writes the script with CR LF line ends."));
}

bool ComMain::MenuFileOpen_Click()
{
    if (m_fileLoading)
        return false;
    const QString remembered = m_globals.ScriptFileName;

    if (m_globals.ScriptChanged) {
        if (m_folder->FileEntry->text() == noFileCaption)
            m_globals.ScriptFileName.clear();
        if (!askToSaveChanges(QStringLiteral("before opening another file?"))) {
            m_folder->setFileEntryTag(QString());
            return false;
        }
    }
    if (m_folder->fileEntryTag() == QLatin1String("DROP")) {
        m_globals.ScriptFileName = remembered;
        m_folder->FileEntry->setText(remembered);
    } else {
        ShowFileDialog(QStringLiteral("OPEN"));
    }
    m_folder->setFileEntryTag(QString());
    if (m_globals.ScriptFileName.isEmpty())
        return false;

    m_fileLoading = true;
    const QList<QMenu *> menus = {MenuFile, MenuInsert, MenuBoard, MenuSettings};
    for (QMenu *menu : menus)
        menu->menuAction()->setEnabled(false);
    m_folder->setFileEntryTag(QStringLiteral("Open File"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString savedTip = m_folder->ScriptText->toolTip();
    m_folder->ScriptText->setToolTip(QStringLiteral("Please Wait...Loading File"));
    m_folder->setScriptText(QString());
    // The box is empty only while the file loads; that is no change of the
    // user's (a close request meanwhile must not offer to save the empty
    // box over the file being opened).
    m_globals.ScriptChanged = false;
    m_folder->TabTop_Click(5);
    MenuViewScript_Click();
    DoEvents();

    const QString path = m_folder->FileEntry->text();
    QString error;
    const QByteArray bytes = readScriptFile(path, &error);
    // Only a file with no CR at all: one with CR LF keeps its bytes, and so
    // does any other file that holds CRs (binary data, odd line ends).
    const bool convert = bytes.contains('\n') && !bytes.contains('\r');
    if (error.isEmpty()) {
        m_folder->ScriptText->setScriptFile(bytes, convert);
        m_folder->ScriptText->moveCursor(QTextCursor::End);
        setLineEndsConverted(convert);
    } else {
        setLineEndsConverted(false);
        m_prompts.messageBox(QStringLiteral("There was a problem reading file: ") + m_globals.LineEnd
                                 + m_globals.LineEnd + path + error,
                             Prompts::Buttons::OK, Prompts::Icon::Critical, QStringLiteral("File Error"));
        m_folder->FileEntry->setText(QString());
    }

    m_dialog->hide();
    m_folder->setFileEntryTag(QString());
    m_fileLoading = false;
    m_globals.AbortFlag = false;
    for (QMenu *menu : menus)
        menu->menuAction()->setEnabled(true);
    QApplication::restoreOverrideCursor();
    m_folder->ScriptText->setToolTip(savedTip);
    m_globals.ScriptChanged = m_lineEndsConverted;
    return error.isEmpty();
}

// Reads a script file whole, one character per byte. On failure the text is
// empty and error describes it (with its leading line end). Only a regular
// file is read: a FIFO would block the window in open(), and a device such
// as /dev/zero never ends; nothing beyond the size cap is read, whatever
// size the file claims.
QByteArray ComMain::readScriptFile(const QString &path, QString *error) const
{
    const QString le = m_globals.LineEnd;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = le + QString::fromLocal8Bit(std::strerror(errno));
        return QByteArray();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = le + (S_ISDIR(st.st_mode) ? QStringLiteral("It is a folder, not a file.")
                                           : QStringLiteral("It is not a regular file."));
        return QByteArray();
    }
    const QString tooLarge = le + QStringLiteral("The file is larger than %1 MB, more than Vantor opens as a script.")
                                      .arg(MaxScriptFileSize / (1024 * 1024));
    if (st.st_size > MaxScriptFileSize) {
        ::close(fd);
        *error = tooLarge;
        return QByteArray();
    }
    // Read straight into one buffer of the size the file claims, one byte
    // more to see it grow, and never beyond one byte past the cap.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > MaxScriptFileSize)
                break;
            bytes.resize(qsizetype(qMin<qint64>(qint64(have) * 2, MaxScriptFileSize + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = le + QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return QByteArray();
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > MaxScriptFileSize) { // it grew while being read
        *error = tooLarge;
        return QByteArray();
    }
    bytes.truncate(have);
    return bytes;
}

bool ComMain::MenuFileSave_Click(int index)
{
    const QString caption = m_folder->FileEntry->text();
    if (caption == noFileCaption || caption.isEmpty() || index == 1) {
        ShowFileDialog(QStringLiteral("SAVE"));
        if (m_globals.ScriptFileName.isEmpty())
            return false;
    }
    if (m_globals.ScriptFileName.isEmpty())
        m_globals.ScriptFileName = m_folder->FileEntry->text();

    // Written beside the old file and renamed over it: a failed save never
    // destroys what was there. The size is checked before the rename, because
    // a disk that fills up in the middle of a write can leave a short file
    // without any error being reported.
    QSaveFile file(m_folder->FileEntry->text());
    const QByteArray bytes = m_folder->scriptText().toLatin1();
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

bool ComMain::FileDrop(const QString &given)
{
    QString name = given;
    if (name.isEmpty())
        return false;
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
    return MenuFileOpen_Click();
}
