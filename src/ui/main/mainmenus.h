// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;

// The main window's menus and their items, named as the program's menu tree
// names them. Arrays of like items are indexed from 0. Separator lines have
// no names. The main window builds them and connects them to their handlers.
struct MainMenus
{
    QMenu *MenuFile = nullptr;
    QAction *MenuFileBoard = nullptr;
    QAction *MenuBoardTypeAlt0 = nullptr;
    QAction *MenuFileNew = nullptr;
    QAction *MenuFileOpen = nullptr;
    QList<QAction *> MenuFileSave;
    QAction *MenuFilePrint = nullptr;
    QList<QAction *> MenuFileSend;
    QAction *MenuExit = nullptr;

    QMenu *MenuInsert = nullptr;
    QList<QAction *> MenuInsertText;

    QMenu *MenuBoard = nullptr;
    QList<QAction *> MenuBoardType;

    QMenu *MenuSettings = nullptr;
    QAction *MenuSettings140 = nullptr;
    QAction *MenuSettingsCom = nullptr;
    QAction *MenuSettingsXfer = nullptr;
    QAction *MenuSettingsCR = nullptr;
    QAction *MenuSettingsAutoBaud = nullptr;

    QMenu *MenuView = nullptr;
    QAction *MenuViewBoard = nullptr;
    QAction *MenuViewConsole = nullptr;
    QAction *MenuViewFolder = nullptr;
    QAction *MenuViewTips = nullptr;
    QAction *MenuViewScript = nullptr;
    QAction *MenuViewRestore = nullptr;
    QAction *MenuViewClearSend = nullptr;
    QAction *MenuViewClearReceive = nullptr;
    QAction *MenuViewLog = nullptr; // checked while a traffic log runs

    QMenu *MenuHelp = nullptr;
    QList<QAction *> MenuHelpFile;
    QAction *MenuHelpAbout = nullptr;
};

// A menu item's caption; "-" for a separator line.
QString menuCaption(const QAction *item);
