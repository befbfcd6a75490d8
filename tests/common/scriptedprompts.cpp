// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scriptedprompts.h"

Prompts::Answer ScriptedPrompts::messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    Asked a;
    a.kind = QStringLiteral("message");
    a.text = text;
    a.title = title;
    a.buttons = buttons;
    a.icon = icon;
    asked.append(a);
    return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
}

QString ScriptedPrompts::inputBox(const QString &prompt, const QString &title, const QString &)
{
    Asked a;
    a.kind = QStringLiteral("input");
    a.text = prompt;
    a.title = title;
    asked.append(a);
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

Prompts::FileAnswer ScriptedPrompts::fileDialog(const FileRequest &request)
{
    Asked a;
    a.kind = QStringLiteral("file");
    a.title = request.title;
    a.file = request;
    asked.append(a);
    return files.isEmpty() ? FileAnswer{} : files.dequeue();
}

QStringList ScriptedPrompts::titles() const
{
    QStringList list;
    for (const Asked &a : asked)
        list.append(a.title);
    return list;
}
