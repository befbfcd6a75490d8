// Choosing a board: marking it in the menu and the folder, asking whether to
// revert while the port is open, and applying the row's presets to the
// communication settings.

#include "ui/main/commain.h"

#include "core/boards/boardtips.h"
#include "ui/console/console.h"
#include "core/console/statusline.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "core/settings/numbertext.h"
#include "ui/boards/boards.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"
#include "ui/windows/pixels.h"
#include "ui/windows/vbar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A catalogue value read as a number and written back without blanks:
// "9600A" -> "9600", "8+" -> "8".
QString numericText(const QString &value)
{
    return QString::number(captionValue(value));
}

// Check-box state of a catalogue handshake code: -1 ticked, 0 clear, else greyed.
int boxState(qint16 mode)
{
    return mode == -1 ? 1 : (mode == 0 ? 0 : 2);
}

// A list the board fixes is drawn greyed and cannot be changed.
void lockList(QListWidget *list, bool locked)
{
    QPalette p = list->palette();
    p.setColor(QPalette::Text, locked ? QColor(128, 128, 128) : QColor(0, 0, 0));
    list->setPalette(p);
    list->setEnabled(!locked);
}

bool hasNetworkChip(const QString &tag)
{
    return tag.right(3) == QLatin1String("140");
}

} // namespace

void ComMain::GetHelpText(const QString &tag)
{
    const BoardTips tips = boardTips(tag, m_boards ? m_boards->Tag : QString(), m_globals.LineEnd);
    Folder *f = m_folder;
    f->HelpTitle->setText(tips.title);
    setTwLeft(f->HelpTitle, 120);
    setTwWidth(f->HelpTitle, twWidth(f->HelpFrame) - 200);
    f->fitTitleHeight();
    setTwTop(f->HelpText, twTop(f->HelpTitle) + twHeight(f->HelpTitle) + 100);
    if (twHeight(f->HelpFrame) - twTop(f->HelpText) > 0)
        setTwHeight(f->HelpText, twHeight(f->HelpFrame) - twTop(f->HelpText));
    f->HelpText->setPlainText(QString(tips.text).replace(m_globals.LineEnd, QStringLiteral("\n")));
    m_helpText = tips.text;
}

void ComMain::MenuBoardType_Click(int index)
{
    const BoardEntry &row = m_globals.Catalogue[index];
    for (int i = 0; i < 6; ++i)
        if (Folder::TabCaptions[i] == row.TabName)
            m_folder->TabTop_Click(i);

    bool reverted = false;
    int bd = index;
    m_globals.CurrentBoardTag = row.Tag;
    const QString previousPicture = m_boards->Tag;

    markBoard(bd, previousPicture, reverted, true);
    if (reverted) {
        markBoard(bd, previousPicture, reverted, false);
    } else {
        OpenedBoardIndex = bd;
        OpenBoard(bd);
    }
    if (!m_folder->isMaximized())
        m_console->focusInputBox();
}

// The marking steps. When the user reverts, bd becomes the row to go back to.
void ComMain::markBoard(int &bd, const QString &previousPicture, bool &reverted, bool mayAsk)
{
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        MenuBoardType[i]->setChecked(false);
        if (!m_globals.Catalogue[i].isSeparator())
            m_folder->markBoard(i, false);
    }
    MenuBoardType[bd]->setChecked(true);
    m_folder->markBoard(bd, true);

    const QString &tag = m_globals.CurrentBoardTag;
    if (tag != QLatin1String("Custom") && !tag.isEmpty())
        m_boards->Tag = tag;
    m_globals.CurrentImageIndex = 0;
    for (int i = 1; i <= m_globals.LastBoardIndex; ++i)
        if (m_globals.Catalogue[i].Tag == m_boards->Tag)
            m_globals.CurrentImageIndex = qint16(i);
    m_boards->SelectImage();
    // With the Help tab already up (as in the pass that marks the previous
    // board again after a revert) bringing it up counts as a click on it,
    // which switches it to other tips or to the script. The tips of the board
    // being marked are what must show.
    const bool helpTabUp = m_folder->LastTab == 5;
    m_folder->TabTop_Click(5);
    if (helpTabUp)
        GetHelpText(m_globals.CurrentBoardTag);
    MenuViewTips_Click();

    if (!mayAsk || reverted || !m_console->isPortOpen())
        return;

    const QString &le = m_globals.LineEnd;
    QStringList lines;
    if (m_globals.Catalogue[bd].Tag != QLatin1String("Custom"))
        lines = {QStringLiteral("Com Port settings"), QStringLiteral("may change."), QString(),
                 QStringLiteral("Close Com"), QStringLiteral("Port and"), QStringLiteral("Continue"),
                 QStringLiteral("Loading"), QStringLiteral("Board?")};
    else
        lines = {QStringLiteral("Com Port may be in use, and Continuing"), QStringLiteral("will close"),
                 QStringLiteral("Com") + m_comSettings->portText() + QLatin1Char('.'), QString(),
                 QStringLiteral("Continue"), QStringLiteral("to Custom"), QStringLiteral("Settings?")};
    m_dialog->GetForm(QStringLiteral("Revert"), lines.join(le));
    if (m_dialog->MsgFrameTag != QLatin1String("Revert"))
        return;

    if (previousPicture.isEmpty()) {
        m_boards->showStartInstructions();
        placeWindowsAtBars();
    }
    m_boards->Tag = previousPicture;
    const int opened = OpenedBoardIndex < 0 ? 0 : OpenedBoardIndex;
    m_globals.CurrentBoardTag = m_globals.Catalogue[opened].Tag;
    bd = opened;
    reverted = true;
}

void ComMain::OpenBoard(int bd)
{
    const BoardEntry &row = m_globals.Catalogue[bd];
    ComSettings &cs = *m_comSettings;
    Dialog *d = m_dialog;
    const bool custom = m_globals.CurrentBoardTag == QLatin1String("Custom");
    const bool customRow = row.Tag == QLatin1String("Custom");

    m_globals.AdaptiveBaud = false;
    m_globals.AtLineStart = true;
    if (!custom)
        MenuSettingsCR->setChecked(true);

    ComSettings::selectText(d->ComList, row.ComPort);
    ComSettings::selectText(d->BaudList, numericText(row.Baud));
    cs.setCtsValue(boxState(row.CtsMode));
    cs.setDtrValue(boxState(row.DtrMode));
    ComSettings::selectText(d->ParityList, row.Parity);
    ComSettings::selectText(d->DataLen, numericText(row.DataBits));
    ComSettings::selectText(d->StopBits, row.StopCount);
    ComSettings::selectText(d->VQ140Addr, row.Address);

    const QString &tag = m_globals.CurrentBoardTag;
    m_console->setStatusLine((leadingNumber(tag) > 0 ? QStringLiteral(" VQ") : QStringLiteral(" ")) + tag);

    const bool adaptive = row.Baud.endsWith(QLatin1Char('A'));
    if (!adaptive && !customRow) {
        lockList(d->BaudList, true);
        m_globals.AdaptiveBaud = false;
    } else {
        lockList(d->BaudList, false);
        m_globals.AdaptiveBaud = adaptive;
    }

    if (!row.DataBits.endsWith(QLatin1Char('+')) && !customRow) {
        lockList(d->ParityList, true);
        lockList(d->DataLen, true);
        lockList(d->StopBits, true);
    } else {
        lockList(d->ParityList, false);
        lockList(d->DataLen, false);
        lockList(d->StopBits, !customRow);
    }

    // The board defaults, before the greyed boxes are resolved below.
    m_globals.SavedComIndex = qint16(cs.comIndex());
    m_globals.SavedBaudIndex = qint16(cs.baudIndex());
    m_globals.SavedCtsValue = qint16(cs.ctsValue());
    m_globals.SavedDtrValue = qint16(cs.dtrValue());
    m_globals.SavedParityIndex = qint16(cs.parityIndex());
    m_globals.SavedDataIndex = qint16(cs.dataIndex());
    m_globals.SavedStopIndex = qint16(cs.stopIndex());
    m_globals.SavedAddrIndex = qint16(cs.addrIndex());

    const bool network = hasNetworkChip(row.Tag);
    if (!network && !customRow) {
        for (QCheckBox *box : {d->CTSbox, d->DTRbox}) {
            if (ComSettings::boxValue(box) == 2) {
                ComSettings::setBoxValue(box, 0);
                box->setEnabled(true);
            } else {
                box->setEnabled(false);
            }
        }
        lockList(d->VQ140Addr, true);
    } else {
        lockList(d->VQ140Addr, false);
        d->CTSbox->setEnabled(!network);
        d->DTRbox->setEnabled(!network);
        if (!downloadBusy()) {
            d->VQ140Button[2]->setEnabled(false);
            MenuSettings140_Click();
            d->VQ140Button[2]->setEnabled(true);
        }
    }

    if (!((customRow || tag.isEmpty()) && downloadBusy())) {
        d->ComButton[2]->setEnabled(false);
        MenuSettingsCom_Click();
        d->ComButton[2]->setEnabled(true);
        if (m_globals.AdaptiveBaud) {
            const QString &le = m_globals.LineEnd;
            d->GetForm(QStringLiteral("AutoBaud"), QStringLiteral("Adaptive Baud Rate is used by your selection.") + le
                                                       + le
                                                       + QStringLiteral("Automatically send two Carriage Returns to "
                                                                        "hardware now for Auto Baud?"));
        }
    }

    UpdateComInfo();
    if (!m_folder->isMaximized())
        m_console->focusInputBox();
    m_console->CloseCom();
}
