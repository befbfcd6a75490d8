// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Every modal message box, input box and file dialog of the program goes
// through this interface. The application installs one that shows real
// dialogs; tests install one that answers from a script and records what was
// asked. Logic never pops a dialog by itself.
class Prompts
{
public:
    enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
    enum class Icon { None, Critical, Question, Warning, Information };
    enum class Answer { OK, Cancel, Yes, No };

    struct FileRequest
    {
        bool save = false;
        QString title;
        QString folder;          // where the dialog starts
        QString fileName;        // proposed name (save)
        QStringList filters;     // "Script Files (*.scp)", ...
        int filterIndex = 0;     // filter chosen at the start, from 0
        bool mustExist = false;  // open: only an existing file
        bool confirmOverwrite = false;
    };
    struct FileAnswer
    {
        bool accepted = false;   // false: cancelled or failed
        QString path;
        int filterIndex = 0;     // the filter chosen at the end, from 0
    };

    virtual ~Prompts() = default;

    virtual Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) = 0;
    // The typed text, or an empty text when the user cancels.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &defaultText = {}) = 0;
    virtual FileAnswer fileDialog(const FileRequest &request) = 0;
};
