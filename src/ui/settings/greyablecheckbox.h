// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

// A check box with the three states the settings use: clear, ticked and
// greyed. Only the program sets the greyed state; a click by the user always
// goes to ticked or clear.
class GreyableCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit GreyableCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
};
