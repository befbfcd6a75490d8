// SPDX-License-Identifier: GPL-3.0-or-later
// The Board/Chip menu's link to board selection, and the setup tips in the
// folder's Help tab.

#include "ui/main/commain.h"

#include "core/boards/boardtips.h"
#include "ui/boards/boards.h"
#include "ui/boards/boardselection.h"
#include "ui/main/windowlayout.h"
#include "ui/windows/folder.h"

#include <QAction>

void ComMain::GetHelpText(const QString &tag)
{
    // The tips depend on both the tag asked about and the tag of the board now shown; once the
    // Boards window is gone, an empty tag is passed for the latter.
    const BoardTips tips = boardTips(tag, m_boards ? m_boards->tag() : QString(), m_globals.LineEnd);
    m_folder->setTips(tips.title, tips.text);
}

void ComMain::MenuBoardType_Click(int index)
{
    // The counter makes listenIfWanted return early during choose(), whose steps close the port
    // more than once. A script's board choice may run inside the user's: the outer choice raises
    // the counter to 1 and the inner one to 2. The inner listenIfWanted sees 1 and does nothing;
    // only the outer one, back at 0, reopens the port.
    ++m_applyingBoard;
    m_boardSelection->choose(index);
    --m_applyingBoard;
    listenIfWanted();
}

void ComMain::connectBoards()
{
    // Built after m_windowLayout exists, because two of its signals connect to it below. The busy
    // callback lets the selection see whether a download runs.
    m_boardSelection = std::make_unique<BoardSelection>(m_globals, *m_comSettings, m_dialog, m_folder, m_boards,
                                                        m_console, [this] { return downloadBusy(); });
    BoardSelection *b = m_boardSelection.get();
    connect(b, &BoardSelection::boardMarked, this, [this](int row) {
        // Only rows 0 to LastBoardIndex, inclusive, are touched; a row outside that range leaves
        // every item unchecked.
        for (int i = 0; i <= m_globals.LastBoardIndex; ++i)
            m_menus.MenuBoardType[i]->setChecked(i == row);
    });
    connect(b, &BoardSelection::tipsWanted, this, &ComMain::GetHelpText);
    connect(b, &BoardSelection::tipsViewWanted, m_windowLayout, &WindowLayout::showTips);
    connect(b, &BoardSelection::addressFrameWanted, this, &ComMain::MenuSettings140_Click);
    connect(b, &BoardSelection::comFrameWanted, this, &ComMain::MenuSettingsCom_Click);
    connect(b, &BoardSelection::settingsChanged, this, &ComMain::UpdateComInfo);
    connect(b, &BoardSelection::windowsToPlace, m_windowLayout, &WindowLayout::placeWindowsAtBars);
    connect(m_boards, &Boards::tipsWanted, this, &ComMain::GetHelpText);

}
