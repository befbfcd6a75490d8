#pragma once

#include "windows/childwindow.h"

#include <QString>

class QLabel;
class QPlainTextEdit;

// The board folder: tabs of board thumbnails, the setup tips and the script.
class Folder : public ChildWindow
{
    Q_OBJECT
public:
    explicit Folder(ComMain *main);

    // The tag of the script-file caption: "DROP" while a dropped file waits to
    // be opened, "Open File" while a file is read, empty otherwise.
    QString fileEntryTag() const { return m_fileEntryTag; }
    void setFileEntryTag(const QString &tag) { m_fileEntryTag = tag; }

    // The script box's text, one character per byte, lines ended by CR LF.
    QString scriptText() const;
    void setScriptText(const QString &text);

    void TabTop_Click(int index);
    int LastTab = -1; // no tab clicked yet

    // The caption over the script box: the current file's path, or
    // " Script File" when there is none.
    QLabel *FileEntry = nullptr;
    QPlainTextEdit *ScriptText = nullptr;

protected:
    void Form_QueryUnload(bool &cancel) override;

private:
    QString m_fileEntryTag;
};
