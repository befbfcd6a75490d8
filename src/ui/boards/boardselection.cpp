// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/boards/boardselection.h"

#include "core/boards/boardpresets.h"
#include "core/console/statusline.h"
#include "core/program/globals.h"
#include "ui/boards/boards.h"
#include "ui/console/console.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/folder.h"

#include <QStringList>

// The references and pointers are kept, not owned. downloadBusy is called each time apply picks
// which frames to show, so it gives the download state at that moment.
BoardSelection::BoardSelection(Globals &globals, ComSettings &comSettings, Dialog *dialog, Folder *folder,
                               Boards *boards, Console *console, std::function<bool()> downloadBusy,
                               QObject *parent)
    : QObject(parent)
    , m_globals(globals)
    , m_comSettings(comSettings)
    , m_dialog(dialog)
    , m_folder(folder)
    , m_boards(boards)
    , m_console(console)
    , m_downloadBusy(std::move(downloadBusy))
{
}

void BoardSelection::choose(int index)
{
    // index is used without a bounds check, so it must be a row within Catalogue. The loop brings
    // forward the folder tab whose caption (indices 0 to 5) equals the row's TabName. A row that
    // matches none leaves the tab as it is.
    const BoardEntry &row = m_globals.Catalogue[index];
    for (int i = 0; i < 6; ++i)
        if (Folder::TabCaptions[i] == row.TabName)
            m_folder->TabTop_Click(i);

    bool reverted = false;
    int bd = index;
    m_globals.CurrentBoardTag = row.Tag;
    // Read before mark can change the picture's tag. It is what the picture goes back to if the
    // user keeps the previous board.
    const QString previousPicture = m_boards->tag();

    // Example: row 3 is open, the port is open, and the user picks row 7, then keeps the previous
    // board. The first pass marks 7, asks, and hands back bd 3 with reverted set. The second pass
    // marks 3 again without asking. apply is not called, and m_openedBoardIndex stays 3.
    mark(bd, previousPicture, reverted, true);
    if (reverted) {
        mark(bd, previousPicture, reverted, false);
    } else {
        m_openedBoardIndex = bd;
        apply(bd);
    }
    if (!m_folder->isMaximized())
        m_console->focusInputBox();
}

void BoardSelection::mark(int &bd, const QString &previousPicture, bool &reverted, bool mayAsk)
{
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        if (!m_globals.Catalogue[i].isSeparator())
            m_folder->markBoard(i, false);
    }
    emit boardMarked(bd);
    m_folder->markBoard(bd, true);

    const QString &tag = m_globals.CurrentBoardTag;
    // For "Custom" or an empty tag the picture keeps what it showed.
    if (tag != QLatin1String("Custom") && !tag.isEmpty())
        m_boards->setTag(tag);
    // CurrentImageIndex becomes the last row from 1 up whose Tag equals the picture's tag, or 0
    // when none does. Row 0 is never matched. If rows 4 and 9 both match, it ends as 9.
    m_globals.CurrentImageIndex = 0;
    for (int i = 1; i <= m_globals.LastBoardIndex; ++i)
        if (m_globals.Catalogue[i].Tag == m_boards->tag())
            m_globals.CurrentImageIndex = qint16(i);
    m_boards->SelectImage();
    // With the Help tab already up (as in the pass that marks the previous
    // board again after a revert) bringing it up counts as a click on it,
    // which switches it to other tips or to the script. The tips of the board
    // being marked are what must show.
    const bool helpTabUp = m_folder->isHelpTabUp();
    m_folder->TabTop_Click(5);
    if (helpTabUp)
        emit tipsWanted(m_globals.CurrentBoardTag);
    emit tipsViewWanted();

    // Only the first pass, and only with the port open, may ask. A second pass returns here
    // because reverted is already set.
    if (!mayAsk || reverted || !m_console->isPortOpen())
        return;
    if (!askToRevert(bd))
        return;

    // With no picture before the choice, the picture window goes back to its start instructions.
    // The windows are then placed again.
    if (previousPicture.isEmpty()) {
        m_boards->showStartInstructions();
        emit windowsToPlace();
    }
    m_boards->setTag(previousPicture);
    // -1 means no row has been applied yet and is read as row 0. The tag set here is what the
    // second mark pass shows.
    const int opened = m_openedBoardIndex < 0 ? 0 : m_openedBoardIndex;
    m_globals.CurrentBoardTag = m_globals.Catalogue[opened].Tag;
    bd = opened;
    reverted = true;
}

// True when the user keeps the previous board.
bool BoardSelection::askToRevert(int bd)
{
    QStringList lines;
    // Every row but "Custom" gets the general warning. The Custom text names the port from the
    // current com settings.
    if (m_globals.Catalogue[bd].Tag != QLatin1String("Custom"))
        lines = {QStringLiteral("Com Port settings"), QStringLiteral("may change."), QString(),
                 QStringLiteral("Close Com"), QStringLiteral("Port and"), QStringLiteral("Continue"),
                 QStringLiteral("Loading"), QStringLiteral("Board?")};
    else
        lines = {QStringLiteral("Com Port may be in use, and Continuing"), QStringLiteral("will close"),
                 QStringLiteral("Com") + m_comSettings.values().portText() + QLatin1Char('.'), QString(),
                 QStringLiteral("Continue"), QStringLiteral("to Custom"), QStringLiteral("Settings?")};
    m_dialog->showMessage(DialogMessage::Revert, lines.join(m_globals.LineEnd));
    // The result depends on messageTag holding the user's answer once showMessage has returned.
    return m_dialog->messageTag() == MessageTag::Revert;
}

void BoardSelection::apply(int bd)
{
    const BoardEntry &row = m_globals.Catalogue[bd];
    const QString &tag = m_globals.CurrentBoardTag;

    m_globals.AdaptiveBaud = false;
    m_globals.AtLineStart = true;
    // For every row but "Custom", autoCR is switched on before applyBoard sees the settings.
    if (tag != QLatin1String("Custom")) {
        ComSettingsValues v = m_comSettings.values();
        v.autoCR = true;
        m_comSettings.setValues(v);
    }

    const BoardPresets presets = boardPresets(row);
    const ComSettingsValues defaults = m_comSettings.applyBoard(row);
    // The status line is " VQ" plus the tag when leadingNumber of the tag is positive, otherwise a
    // space plus the tag. For example, "Custom" gives " Custom".
    m_console->setStatusLine((leadingNumber(tag) > 0 ? QStringLiteral(" VQ") : QStringLiteral(" ")) + tag);
    m_globals.AdaptiveBaud = presets.adaptiveBaud;

    // The board's defaults are kept in the globals, each narrowed to qint16.
    m_globals.SavedComIndex = qint16(defaults.comIndex);
    m_globals.SavedBaudIndex = qint16(defaults.baudIndex);
    m_globals.SavedCtsValue = qint16(defaults.ctsValue);
    m_globals.SavedDtrValue = qint16(defaults.dtrValue);
    m_globals.SavedParityIndex = qint16(defaults.parityIndex);
    m_globals.SavedDataIndex = qint16(defaults.dataIndex);
    m_globals.SavedStopIndex = qint16(defaults.stopIndex);
    m_globals.SavedAddrIndex = qint16(defaults.addrIndex);

    // The frames are shown for confirmation only: without Cancel they can be
    // closed with OK or changed with Restore Defaults.
    if ((presets.networkChip || presets.custom) && !m_downloadBusy()) {
        m_dialog->setCancelEnabled(DialogFrame::Address, false);
        emit addressFrameWanted();
        // Cancel is enabled again only after emit returns. This needs the direct connection that
        // runs the frame inside the emit.
        m_dialog->setCancelEnabled(DialogFrame::Address, true);
    }

    // The com frame, and with it the auto-baud question, is skipped only while a download runs for
    // a custom row or an empty tag. Picking Custom during a download shows neither.
    if (!((presets.custom || tag.isEmpty()) && m_downloadBusy())) {
        m_dialog->setCancelEnabled(DialogFrame::ComPort, false);
        emit comFrameWanted();
        m_dialog->setCancelEnabled(DialogFrame::ComPort, true);
        if (m_globals.AdaptiveBaud) {
            const QString &le = m_globals.LineEnd;
            m_dialog->showMessage(DialogMessage::AutoBaud,
                                  QStringLiteral("Adaptive Baud Rate is used by your selection.") + le + le
                                  + QStringLiteral("Automatically send two Carriage Returns to hardware now for "
                                                   "Auto Baud?"));
        }
    }

    emit settingsChanged();
    if (!m_folder->isMaximized())
        m_console->focusInputBox();
    // The port is closed last, after the new settings are in place, as the revert question warned.
    m_console->CloseCom();
}
