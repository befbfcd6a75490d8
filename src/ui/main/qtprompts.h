// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/program/prompts.h"

class QWidget;

// Prompts shown as real Qt dialogs, in front of the main window.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget *parent = nullptr);
    void setParentWidget(QWidget *parent);

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText = {}) override;
    FileAnswer fileDialog(const FileRequest &request) override;

private:
    QWidget *m_parent = nullptr;
};
