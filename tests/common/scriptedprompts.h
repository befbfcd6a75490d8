// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/program/prompts.h"

#include <QList>
#include <QQueue>

// Prompts for tests: answers come from queues filled by the test, in order,
// and every question is recorded. An unexpected question fails the test's
// expectations by returning Cancel / an empty text and is still recorded.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        QString kind; // "message", "input" or "file"
        QString text;
        QString title;
        Buttons buttons = Buttons::OK;
        Icon icon = Icon::None;
        FileRequest file;
    };

    QQueue<Answer> answers;
    QQueue<QString> inputs;
    QQueue<FileAnswer> files;
    QList<Asked> asked;

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText = {}) override;
    FileAnswer fileDialog(const FileRequest &request) override;

    QStringList titles() const;
};
