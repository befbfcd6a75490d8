/*
 * Lays out the main window's children from two split positions: this bar's Left for the folder
 * split and HotSpotTop for the console/boards split. PlaceBars clamps both to the minimums in the
 * globals, then sizes, shows or hides each window, syncs the View menu checks and finally focuses
 * the console input.
 */
#include "windows/vbar.h"

#include "app/commain.h"
#include "console/console.h"
#include "windows/boards.h"
#include "windows/folder.h"
#include "windows/hbar.h"

#include <QAction>

Vbar::Vbar(ComMain *main)
    : ChildWindow(main, Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Vbar"));
}

void Vbar::PlaceBars()
{
    const double W = m_main->ScaleWidth();
    const double H = m_main->ScaleHeight();
    Folder *folder = m_main->folder();
    Console *console = m_main->console();
    Boards *boards = m_main->boards();
    Hbar *hbar = m_main->hbar();

    setHeight(H);
    // Left 0 collapses the folder; any other Left below MinFolderWidth is widened to it.
    if (Left() != 0) {
        if (Left() < m_globals.MinFolderWidth)
            setLeft(m_globals.MinFolderWidth);
        folder->setWidth(Left());
        folder->show();
        m_main->MenuViewFolder->setChecked(true);
    } else {
        folder->hide();
        m_main->MenuViewFolder->setChecked(false);
    }

    // Unless the bar sits flush right, the right column is kept wider than MinConsoleWidth. For
    // example, W 10000, Width 90 and Left 9500 leave 410, so Left becomes 9040.
    if (W - Width() != Left()) {
        if (!(W - Left() - Width() > m_globals.MinConsoleWidth))
            setLeft(W - m_globals.MinConsoleWidth - Width());
        if (folder->isVisible())
            folder->setWidth(Left());
        console->setLeft(Width() + Left());
        console->setWidth(W - Left() - Width());
        console->show();
        m_main->MenuViewConsole->setChecked(true);
    } else {
        console->hide();
        boards->hide();
        m_main->MenuViewConsole->setChecked(false);
        m_main->MenuViewBoard->setChecked(false);
    }

    hbar->setLeft(Width() + Left());
    hbar->setWidth(W - hbar->Left());
    hbar->setTop(HotSpotTop);

    // The hbar takes its top from HotSpotTop, which is written back after clamping. Top 0
    // collapses the console.
    if (hbar->Top() != 0) {
        if (hbar->Top() < m_globals.MinConsoleHeight)
            hbar->setTop(m_globals.MinConsoleHeight);
        console->setHeight(hbar->Top());
        HotSpotTop = hbar->Top();
        console->setLeft(hbar->Left());
        console->setWidth(hbar->Width());
        if (W - Width() > Left()) {
            console->show();
            m_main->MenuViewConsole->setChecked(true);
        }
    } else {
        console->hide();
        m_main->MenuViewConsole->setChecked(false);
    }

    // Boards fill from below the hbar to the bottom: H 6000, hbar Height 90 and Top 2000 give Top
    // 2090 and Height 3910.
    if (H - hbar->Height() > hbar->Top()) {
        boards->setLeft(hbar->Left());
        boards->setWidth(hbar->Width());
        boards->setTop(hbar->Height() + hbar->Top());
        boards->setHeight(H - boards->Top());
        if (W - Width() > Left()) {
            boards->show();
            m_main->MenuViewBoard->setChecked(true);
        }
    } else {
        boards->hide();
        m_main->MenuViewBoard->setChecked(false);
    }

    setFocus();
    console->focusInputBox();
}
