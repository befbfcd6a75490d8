// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/greyablecheckbox.h"

GreyableCheckBox::GreyableCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setTristate(true);
}

void GreyableCheckBox::nextCheckState()
{
    // A click from greyed or from clear goes to ticked; only ticked goes to clear.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
