// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu and the windows' places: routed to the window layout.

#include "ui/main/commain.h"

#include "ui/boards/boards.h"
#include "ui/main/windowlayout.h"
#include "ui/windows/folder.h"
#include "ui/windows/hbar.h"
#include "ui/windows/vbar.h"

#include <QAction>

void ComMain::connectView()
{
    // Most connections use the layout as their context, so they end when the layout is destroyed.
    WindowLayout *layout = m_windowLayout;

    // These items carry check marks that the layout sets itself: the toggle
    // Qt has made is undone first.
    const std::pair<QAction *, void (WindowLayout::*)()> windowItems[] = {
        {m_menus.MenuViewBoard, &WindowLayout::toggleBoards},
        {m_menus.MenuViewConsole, &WindowLayout::toggleConsole},
        {m_menus.MenuViewFolder, &WindowLayout::toggleFolder},
    };
    // toggle = toggle copies the binding into the lambda, since a C++17 lambda cannot capture a
    // structured binding. The Qt toggle is undone before the layout toggles the window.
    for (const auto &[item, toggle] : windowItems) {
        connect(item, &QAction::triggered, layout, [item, layout, toggle = toggle](bool checked) {
            item->setChecked(!checked);
            (layout->*toggle)();
        });
    }
    // Show Tips, Show Script and Restore go straight to the layout, with no check marks to manage.
    connect(m_menus.MenuViewTips, &QAction::triggered, layout, &WindowLayout::showTips);
    connect(m_menus.MenuViewScript, &QAction::triggered, layout, &WindowLayout::showScript);
    connect(m_menus.MenuViewRestore, &QAction::triggered, layout, &WindowLayout::restore);

    // The folder's own requests for the tips or script view take the same routes as the View
    // items. Its width changes move the vertical bar's left edge.
    connect(m_folder, &Folder::tipsViewWanted, layout, &WindowLayout::showTips);
    connect(m_folder, &Folder::scriptViewWanted, layout, &WindowLayout::showScript);
    connect(m_folder, &Folder::closed, layout, &WindowLayout::folderClosed);
    connect(m_folder, &Folder::widthChanged, m_vbar, &ChildWindow::setLeft);
    connect(layout, &WindowLayout::tipsWanted, this, &ComMain::GetHelpText);

    // The Hbar's drag signal carries no source, so the lambda adds BarSource::Hbar. The Vbar's
    // signal is connected directly.
    connect(m_hbar, &Hbar::dragged, layout,
            [layout](double x0, double y0, double x, double y) { layout->moveBarsTo(x0, y0, x, y, BarSource::Hbar); });
    connect(m_vbar, &Vbar::dragged, layout, &WindowLayout::moveBarsTo);
    // Dropping either bar places the windows at the bars' final positions.
    connect(m_hbar, &Hbar::dropped, layout, &WindowLayout::placeWindowsAtBars);
    connect(m_vbar, &Vbar::dropped, layout, &WindowLayout::placeWindowsAtBars);

    // The current layout is copied, fitted to the picture's width and height, and applied whole.
    connect(m_boards, &Boards::fitToPictureWanted, layout, [layout](double width, double height) {
        Layout l = layout->current();
        fitBoardsToPicture(l, width, height);
        layout->apply(l);
    });
    // Closing the boards window first clears the View item's mark. Once it has closed, the boards
    // are removed from the layout, which is then reapplied.
    connect(m_boards, &Boards::closing, this, [this] { m_menus.MenuViewBoard->setChecked(false); });
    connect(m_boards, &Boards::closed, layout, [layout] {
        Layout l = layout->current();
        closeBoards(l);
        layout->apply(l);
    });
}
