#include "ui/settings/comsettings.h"

#include "ui/settings/dialog.h"
#include "core/boards/boardpresets.h"
#include "core/settings/numbertext.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

namespace {

QString currentText(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

void selectRow(QListWidget *list, int index)
{
    if (index < 0 || index >= list->count())
        list->setCurrentRow(-1);
    else
        list->setCurrentRow(index);
}

} // namespace

ComSettings::ComSettings(Dialog *dialog, QAction *autoCr)
    : m_dialog(dialog)
    , m_autoCr(autoCr)
{
}

int ComSettings::comIndex() const { return m_dialog->ComList->currentRow(); }
void ComSettings::setComIndex(int index) { selectRow(m_dialog->ComList, index); }
QString ComSettings::portText() const { return currentText(m_dialog->ComList); }

int ComSettings::baudIndex() const { return m_dialog->BaudList->currentRow(); }
void ComSettings::setBaudIndex(int index) { selectRow(m_dialog->BaudList, index); }
QString ComSettings::baudText() const { return currentText(m_dialog->BaudList); }

int ComSettings::parityIndex() const { return m_dialog->ParityList->currentRow(); }
void ComSettings::setParityIndex(int index) { selectRow(m_dialog->ParityList, index); }
QString ComSettings::parityText() const { return currentText(m_dialog->ParityList); }

int ComSettings::dataIndex() const { return m_dialog->DataLen->currentRow(); }
void ComSettings::setDataIndex(int index) { selectRow(m_dialog->DataLen, index); }
QString ComSettings::dataText() const { return currentText(m_dialog->DataLen); }

int ComSettings::stopIndex() const { return m_dialog->StopBits->currentRow(); }
void ComSettings::setStopIndex(int index) { selectRow(m_dialog->StopBits, index); }
QString ComSettings::stopText() const { return currentText(m_dialog->StopBits); }

int ComSettings::addrIndex() const { return m_dialog->VQ140Addr->currentRow(); }
void ComSettings::setAddrIndex(int index) { selectRow(m_dialog->VQ140Addr, index); }
QString ComSettings::addrText() const { return currentText(m_dialog->VQ140Addr); }

int ComSettings::ctsValue() const { return boxValue(m_dialog->CTSbox); }
void ComSettings::setCtsValue(int value) { setBoxValue(m_dialog->CTSbox, value); }
int ComSettings::dtrValue() const { return boxValue(m_dialog->DTRbox); }
void ComSettings::setDtrValue(int value) { setBoxValue(m_dialog->DTRbox, value); }

QString ComSettings::buffIn() const { return m_dialog->BuffIn->text(); }
void ComSettings::setBuffIn(const QString &caption) { m_dialog->BuffIn->setText(caption); }
QString ComSettings::buffOut() const { return m_dialog->BuffOut->text(); }
void ComSettings::setBuffOut(const QString &caption) { m_dialog->BuffOut->setText(caption); }
QString ComSettings::xmtDelay() const { return m_dialog->XMTdelay->text(); }
void ComSettings::setXmtDelay(const QString &caption) { m_dialog->XMTdelay->setText(caption); }

int ComSettings::rcvNull() const { return boxValue(m_dialog->RcvNull); }
void ComSettings::setRcvNull(int value) { setBoxValue(m_dialog->RcvNull, value); }

bool ComSettings::autoCR() const { return m_autoCr->isChecked(); }
void ComSettings::setAutoCR(bool on) { m_autoCr->setChecked(on); }

ComSettingsValues ComSettings::values() const
{
    ComSettingsValues v;
    v.comIndex = comIndex();
    v.baudIndex = baudIndex();
    v.ctsValue = ctsValue();
    v.dtrValue = dtrValue();
    v.parityIndex = parityIndex();
    v.dataIndex = dataIndex();
    v.stopIndex = stopIndex();
    v.addrIndex = addrIndex();
    v.buffIn = buffIn();
    v.buffOut = buffOut();
    v.xmtDelay = xmtDelay();
    v.rcvNull = rcvNull();
    v.autoCR = autoCR();
    return v;
}

ComSettingsValues ComSettings::applyBoard(const BoardEntry &row)
{
    const BoardPresets p = boardPresets(row);
    selectText(m_dialog->ComList, p.comPort);
    selectText(m_dialog->BaudList, p.baud);
    setCtsValue(p.ctsValue);
    setDtrValue(p.dtrValue);
    selectText(m_dialog->ParityList, p.parity);
    selectText(m_dialog->DataLen, p.dataBits);
    selectText(m_dialog->StopBits, p.stopBits);
    selectText(m_dialog->VQ140Addr, p.address);

    const ComSettingsValues defaults = values();
    setCtsValue(p.ctsFinal);
    setDtrValue(p.dtrFinal);
    m_dialog->lockBoardFields(p);
    return defaults;
}

int ComSettings::buffInSize() const { return captionInt(buffIn()); }
int ComSettings::buffOutSize() const { return captionInt(buffOut()); }
int ComSettings::xmtDelayMs() const { return captionInt(xmtDelay()); }

QString ComSettings::portSettings() const
{
    return baudText() + QLatin1Char(',') + parityText().left(1) + QLatin1Char(',') + dataText() + QLatin1Char(',')
        + stopText();
}

bool ComSettings::rtsCts() const
{
    return ctsValue() == 1;
}

bool ComSettings::selectAddress(const QString &text)
{
    return selectText(m_dialog->VQ140Addr, text);
}

bool ComSettings::selectText(QListWidget *list, const QString &text)
{
    int match = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            match = i;
    }
    if (match >= 0)
        list->setCurrentRow(match);
    return match >= 0;
}

int ComSettings::boxValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void ComSettings::setBoxValue(QCheckBox *box, int value)
{
    box->setCheckState(value == 1 ? Qt::Checked : (value == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
}
