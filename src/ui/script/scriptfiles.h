// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "serial/boundedfile.h"

#include <QObject>
#include <QString>

class Folder;
class Prompts;
class ScriptBox;
struct Globals;

// Script files: New, Open, Save and Save As, the file dialog behind them, and
// files named on the command line or dropped on the program. The script
// lives in the folder's script box; its file's path is shown in the folder's
// caption above it.
class ScriptFiles : public QObject
{
    Q_OBJECT
public:
    enum class SaveMode { Save, SaveAs };

    ScriptFiles(Globals &globals, Prompts &prompts, Folder &folder, ScriptBox &box, QObject *parent = nullptr);

    // A larger file is refused with the read-error message.
    static constexpr qint64 MaxScriptFileSize = BoundedFile::MaxScriptSize;
    // A load that takes longer shows its progress, with Cancel.
    static constexpr int LoadProgressAfterMs = 1000;

    void newScript();
    // True when a file was chosen in the file dialog, opened and read.
    bool open();
    // Opens the named file (quotes and leading blanks removed; a bare name
    // is looked up in the working folder). True when it was opened and read.
    bool openGiven(const QString &name);
    // True when the script was written; false when it was not (the dialog
    // was cancelled, or the save failed and said why).
    bool save(SaveMode mode);

    // A file is being read.
    bool isLoading() const { return m_loading; }
    // The script in the box was read with LF line ends and not saved since.
    bool lineEndsConverted() const { return m_lineEndsConverted; }

signals:
    // The script, not the tips, should be in view (a new script, a file
    // being read).
    void showScriptRequested();
    // A file starts or ends being read; commands that change the script or
    // the settings wait meanwhile.
    void loadingChanged(bool loading);
    // The file was read (or failed to be), before the window goes back to work.
    void fileRead();

private:
    enum class FileDialogMode { Open, Save };

    bool openFile(bool named);
    void showFileDialog(FileDialogMode mode);
    bool askToSaveChanges(const QString &before);
    // The file's bytes, or nothing with the reason in m_readError.
    std::optional<QByteArray> readScriptFile(const QString &path);
    [[nodiscard]] bool showInBox(const QByteArray &bytes, bool lfEndsLines);
    void setLineEndsConverted(bool converted);

    Globals &m_globals;
    QString m_readError; // why the last read failed
    Prompts &m_prompts;
    Folder &m_folder;
    ScriptBox &m_box;
    QString m_saveFolder;
    QString m_openFolder;
    bool m_loading = false;
    bool m_lineEndsConverted = false;
};
