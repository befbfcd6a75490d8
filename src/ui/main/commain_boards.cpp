// The Board/Chip menu's link to board selection, and the setup tips in the
// folder's Help tab.

#include "ui/main/commain.h"

#include "core/boards/boardtips.h"
#include "ui/boards/boards.h"
#include "ui/boards/boardselection.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"
#include "ui/windows/pixels.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>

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
    m_boardSelection->choose(index);
}

void ComMain::connectBoards()
{
    m_boardSelection = std::make_unique<BoardSelection>(m_globals, *m_comSettings, m_dialog, m_folder, m_boards,
                                                        m_console, [this] { return downloadBusy(); });
    BoardSelection *b = m_boardSelection.get();
    connect(b, &BoardSelection::boardMarked, this, [this](int row) {
        for (int i = 0; i <= m_globals.LastBoardIndex; ++i)
            MenuBoardType[i]->setChecked(i == row);
    });
    connect(b, &BoardSelection::tipsWanted, this, &ComMain::GetHelpText);
    connect(b, &BoardSelection::tipsViewWanted, this, &ComMain::MenuViewTips_Click);
    connect(b, &BoardSelection::addressFrameWanted, this, &ComMain::MenuSettings140_Click);
    connect(b, &BoardSelection::comFrameWanted, this, &ComMain::MenuSettingsCom_Click);
    connect(b, &BoardSelection::settingsChanged, this, &ComMain::UpdateComInfo);
    connect(b, &BoardSelection::windowsToPlace, this, &ComMain::placeWindowsAtBars);

    connect(m_boards, &Boards::fitToPictureWanted, this, [this](double width, double height) {
        Layout l = currentLayout();
        fitBoardsToPicture(l, width, height);
        applyLayout(l);
    });
    connect(m_boards, &Boards::tipsWanted, this, &ComMain::GetHelpText);
    connect(m_boards, &Boards::closing, this, [this] { MenuViewBoard->setChecked(false); });
    connect(m_boards, &Boards::closed, this, [this] {
        Layout l = currentLayout();
        closeBoards(l);
        applyLayout(l);
    });
}
