// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/program/globals.h"
#include "core/layout/layout.h"
#include "ui/main/mainmenus.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class Boards;
class ComSettings;
class Console;
class ConsoleScriptHost;
class BoardSelection;
class Dialog;
class DownloadController;
class Folder;
class Hbar;
class HelpMenu;
class ManualViewer;
class PortSession;
class Prompts;
class QAction;
class QMdiArea;
class QMenu;
class ScriptFiles;
class TickTimer;
class TrafficLogger;
class Vbar;
class WindowLayout;

// The main window: owns the program's life (start-up, close, shutdown), the
// program-wide state, the menus and the script-delay timer. It creates the
// child windows and the classes that hold the program's behaviour (board
// selection, script files, downloads, layout, help), hands each only what it
// uses, and routes their signals and the menu commands between them.
class ComMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit ComMain(Prompts &prompts, QWidget *parent = nullptr);
    ~ComMain() override;

    // Start-up. commandLine is the whole argument text (one file name, maybe
    // quoted); programFolder is the folder of the program file; startBoard
    // the catalogue row of a board to choose first, -1 for none.
    void MDIForm_Load(const QString &commandLine, const QString &programFolder, int startBoard = -1);
    // True once the windows are gone (the program closed while a start-up
    // step waited); nothing may then touch them.
    bool isUnloaded() const { return !m_dialog; }

    // Opens a script file named on the command line or dropped on the
    // program; false when it was not opened.
    bool FileDrop(const QString &name);
    // Replaces the way the manual is opened (tests; after start-up).
    void setManualViewer(std::unique_ptr<ManualViewer> viewer);

    Globals &globals() { return m_globals; }
    Prompts &prompts() { return m_prompts; }
    // The menus (see MainMenus); their items are the user's commands.
    MainMenus &menus() { return m_menus; }
    ComSettings &comSettings() { return *m_comSettings; }

    // The child windows and their helpers; they exist from start-up until
    // shutdown.
    Dialog *dialog() const { return m_dialog; }
    Folder *folder() const { return m_folder; }
    Boards *boards() const { return m_boards; }
    Console *console() const { return m_console; }
    PortSession &session() const { return *m_session; }
    Hbar *hbar() const { return m_hbar; }
    Vbar *vbar() const { return m_vbar; }
    BoardSelection *boardSelection() const { return m_boardSelection.get(); }
    DownloadController *downloads() const { return m_downloads; }
    // The script-delay ticker: counts tenths of a second while a download runs.
    TickTimer *scriptTicker() const { return m_scriptTicker; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildInsertItems();
    void createChildWindows();
    void connectMenus();
    void connectDownloads();
    void connectConsole();
    void connectBoards();
    void connectDialog();
    void connectView();
    void connectHelp();

    // The close request: cancel is set when the program must keep running.
    void MDIForm_QueryUnload(bool &cancel);
    // Shutdown: closes the port and destroys the child windows in order.
    void MDIForm_Unload();
    void LoadBoardIni();

    // The main window's client area (where the child windows live), in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // True while a script download runs.
    bool downloadBusy() const;
    // Refreshes the status line after a change of settings.
    void UpdateComInfo();
    // After a change of settings has closed the port, and at start: with
    // "open the port at once" on, opens it again for listening (a failure is
    // a note, not a message). Waits while a board is being applied: its
    // steps close the port more than once, and it is opened when they end.
    void listenIfWanted();
    // The status bar's port field was clicked: opens the port without
    // sending anything, or closes it. Nothing while a write or a download
    // runs.
    void togglePort();
    // Writes the setup tips of the board with this tag on the Help tab.
    void GetHelpText(const QString &tag);

    // Menus that prepare their items just before they open.
    void MenuFile_Click();
    void MenuInsert_Click();
    void MenuSettings_Click();

    // The commands, one per menu item.
    void MenuFileNew_Click();
    bool MenuFileOpen_Click();
    // index 0: Save, 1: Save As.
    bool MenuFileSave_Click(int index);
    // index 0: the whole script, 1: the selection.
    void MenuFileSend_Click(int index);
    void MenuExit_Click();
    void MenuInsertText_Click(int index);
    void MenuBoardType_Click(int index);
    void MenuSettings140_Click();
    void MenuSettingsCom_Click();
    void MenuSettingsXfer_Click();
    void MenuSettingsCR_Click();
    void MenuSettingsAutoBaud_Click();
    void MenuViewClearSend_Click();
    void MenuViewClearReceive_Click();

    Globals m_globals;
    MainMenus m_menus;
    std::unique_ptr<HelpMenu> m_helpMenu;
    Prompts &m_prompts;
    QMdiArea *m_mdiArea = nullptr;
    std::unique_ptr<ComSettings> m_comSettings;
    // The port; it outlives the windows and everything that uses it.
    std::unique_ptr<PortSession> m_session;
    std::unique_ptr<BoardSelection> m_boardSelection;
    std::unique_ptr<TrafficLogger> m_trafficLogger;

    Dialog *m_dialog = nullptr;
    Folder *m_folder = nullptr;
    ScriptFiles *m_scriptFiles = nullptr;
    Boards *m_boards = nullptr;
    Console *m_console = nullptr;
    ConsoleScriptHost *m_scriptHost = nullptr;
    DownloadController *m_downloads = nullptr;
    Hbar *m_hbar = nullptr;
    Vbar *m_vbar = nullptr;
    WindowLayout *m_windowLayout = nullptr;
    TickTimer *m_scriptTicker = nullptr;
    int m_applyingBoard = 0; // board choices under way (a script's may run inside the user's)
};
