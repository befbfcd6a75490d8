// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/comsettings.h"

#include "ui/settings/dialog.h"
#include "core/boards/boardpresets.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSettings>

namespace {

// Where "open the port at once" is remembered between runs.
const QString ListenKey = QStringLiteral("Port/openAtOnce");

void selectRow(QListWidget *list, int index)
{
    // Any index outside the list clears the selection. For a list of 5 rows, both -1 and 5 leave
    // no row chosen.
    if (index < 0 || index >= list->count())
        list->setCurrentRow(-1);
    else
        list->setCurrentRow(index);
}

// Selects the last item of the list whose text equals text; when none
// matches, the selection stays as it was. Returns whether one matched.
bool selectText(QListWidget *list, const QString &text)
{
    // The loop runs to the end rather than stopping at the first match, so the last match wins.
    // For items A, B, A and text A, row 2 is chosen.
    int match = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            match = i;
    }
    if (match >= 0)
        list->setCurrentRow(match);
    return match >= 0;
}

// Check boxes: 0 clear, 1 ticked, 2 greyed.
int boxValue(const QCheckBox *box)
{
    // A tri-state box maps to 0, 1 or 2; both Unchecked and any other state give 0.
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void setBoxValue(QCheckBox *box, int value)
{
    // Any value other than 1 or 2, such as 5, clears the box.
    box->setCheckState(value == 1 ? Qt::Checked : (value == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
}

void changeRow(QListWidget *list, int index)
{
    // The row is written only when it differs. An index out of range also differs from a list with
    // a selection, so that selection is cleared.
    if (index != list->currentRow())
        selectRow(list, index);
}

void changeBox(QCheckBox *box, int value)
{
    if (value != boxValue(box))
        setBoxValue(box, value);
}

void changeCaption(QLabel *label, const QString &caption)
{
    // Captions are compared as text, and the label is left untouched when the text is equal.
    if (caption != label->text())
        label->setText(caption);
}

} // namespace

// The listen choice is read from QSettings, defaulting to false, and the box starts matching it.
ComSettings::ComSettings(Dialog *dialog, QAction *autoCr)
    : m_dialog(dialog)
    , m_autoCr(autoCr)
    , m_listenAtOnce(QSettings().value(ListenKey, false).toBool())
{
    m_dialog->ListenBox->setChecked(m_listenAtOnce);
}

ComSettingsValues ComSettings::values() const
{
    const Dialog *d = m_dialog;
    ComSettingsValues v;
    // currentRow is -1 when a list has no selection, so a -1 here means nothing chosen rather than
    // a row.
    v.comIndex = d->ComList->currentRow();
    v.baudIndex = d->BaudList->currentRow();
    v.ctsValue = boxValue(d->CTSbox);
    v.dtrValue = boxValue(d->DTRbox);
    v.parityIndex = d->ParityList->currentRow();
    v.dataIndex = d->DataLen->currentRow();
    v.stopIndex = d->StopBits->currentRow();
    v.addrIndex = d->VQ140Addr->currentRow();
    v.buffIn = d->BuffIn->text();
    v.buffOut = d->BuffOut->text();
    v.xmtDelay = d->XMTdelay->text();
    v.rcvNull = boxValue(d->RcvNull);
    // With no auto-CR action the field reads false.
    v.autoCR = m_autoCr && m_autoCr->isChecked();
    return v;
}

void ComSettings::setValues(const ComSettingsValues &v)
{
    Dialog *d = m_dialog;
    changeRow(d->ComList, v.comIndex);
    changeRow(d->BaudList, v.baudIndex);
    changeBox(d->CTSbox, v.ctsValue);
    changeBox(d->DTRbox, v.dtrValue);
    changeRow(d->ParityList, v.parityIndex);
    changeRow(d->DataLen, v.dataIndex);
    changeRow(d->StopBits, v.stopIndex);
    changeRow(d->VQ140Addr, v.addrIndex);
    changeCaption(d->BuffIn, v.buffIn);
    changeCaption(d->BuffOut, v.buffOut);
    changeCaption(d->XMTdelay, v.xmtDelay);
    changeBox(d->RcvNull, v.rcvNull);
    // A null action is skipped, so autoCR is never written then.
    if (m_autoCr && v.autoCR != m_autoCr->isChecked())
        m_autoCr->setChecked(v.autoCR);
}

ComSettingsValues ComSettings::applyBoard(const BoardEntry &row)
{
    const BoardPresets p = boardPresets(row);
    Dialog *d = m_dialog;
    // Each list keeps its selection when the board's entry is not in it, so those fields stay as
    // they were.
    selectText(d->ComList, p.comPort);
    selectText(d->BaudList, p.baud);
    setBoxValue(d->CTSbox, p.ctsValue);
    setBoxValue(d->DTRbox, p.dtrValue);
    selectText(d->ParityList, p.parity);
    selectText(d->DataLen, p.dataBits);
    selectText(d->StopBits, p.stopBits);
    selectText(d->VQ140Addr, p.address);

    // The defaults are taken after the preset box values but before the final ones. For example,
    // with ctsValue 2 and ctsFinal 1, the defaults hold greyed while the box ends up ticked.
    const ComSettingsValues defaults = values();
    setBoxValue(d->CTSbox, p.ctsFinal);
    setBoxValue(d->DTRbox, p.dtrFinal);
    d->lockBoardFields(p);
    return defaults;
}

bool ComSettings::selectAddress(const QString &text)
{
    return selectText(m_dialog->VQ140Addr, text);
}

void ComSettings::acceptListenBox()
{
    const bool on = m_dialog->ListenBox->isChecked();
    // An unchanged box writes nothing to QSettings.
    if (on == m_listenAtOnce)
        return;
    m_listenAtOnce = on;
    QSettings().setValue(ListenKey, on);
}

void ComSettings::revertListenBox()
{
    m_dialog->ListenBox->setChecked(m_listenAtOnce);
}
