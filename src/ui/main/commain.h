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
class Prompts;
class QAction;
class QMdiArea;
class QMenu;
class ScriptFiles;
class TickTimer;
class Vbar;
class WindowLayout;

// The main window: owns the program's life (start-up, close, shutdown), the
// program-wide state, the menus and the script-delay timer, and routes between
// the child windows. Each child window gets this window in its constructor and
// reaches the others through it.
class ComMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit ComMain(Prompts &prompts, QWidget *parent = nullptr);
    ~ComMain() override;

    Globals &globals() { return m_globals; }
    Prompts &prompts() { return m_prompts; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    ComSettings &comSettings() { return *m_comSettings; }

    // The child windows; they exist from start-up step 5 until shutdown.
    Dialog *dialog() const { return m_dialog; }
    Folder *folder() const { return m_folder; }
    ScriptFiles *scriptFiles() const { return m_scriptFiles; }
    Boards *boards() const { return m_boards; }
    Console *console() const { return m_console; }
    Hbar *hbar() const { return m_hbar; }
    Vbar *vbar() const { return m_vbar; }

    // Start-up. commandLine is the whole argument text (one file name, maybe
    // quoted); programFolder is the folder of the program file.
    void MDIForm_Load(const QString &commandLine, const QString &programFolder);
    // The close request: cancel is set when the program must keep running.
    void MDIForm_QueryUnload(bool &cancel);
    // Shutdown: closes the port and destroys the child windows in order.
    void MDIForm_Unload();
    void MenuExit_Click();

    void LoadBoardIni();

    // Script delays: the ticker counts tenths of a second while a download
    // runs; WaitTicks waits n of them unless the download is aborted.
    TickTimer *scriptTicker() const { return m_scriptTicker; }
    void WaitTicks(double n);

    // The View menu and the layout (see WindowLayout).
    Layout currentLayout() const;
    void applyLayout(const Layout &layout);
    // Places every window where the bars now are.
    void placeWindowsAtBars();
    void MenuViewRestore_Click();
    void MenuViewConsole_Click();
    void MenuViewFolder_Click();
    void MenuViewBoard_Click();
    void MenuViewTips_Click();
    void MenuViewScript_Click();

    // The Help menu.
    void MenuHelpFile_Click(int index);
    void MenuHelpAbout_Click();
    // Replaces the way the manual is opened (tests; after start-up).
    void setManualViewer(std::unique_ptr<ManualViewer> viewer);

    // Board selection and the setup tips.
    void MenuBoardType_Click(int index);
    BoardSelection *boardSelection() const { return m_boardSelection.get(); }
    void GetHelpText(const QString &tag);
    // The tips text last written, with its CR LF line ends.
    QString helpText() const { return m_helpText; }

    // Refreshes the status line after a change of settings.
    void UpdateComInfo();

    // Menus that prepare their items just before they open.
    void MenuFile_Click();
    void MenuInsert_Click();
    void MenuSettings_Click();
    // Settings commands.
    void MenuSettings140_Click();
    void MenuSettingsCom_Click();
    void MenuSettingsXfer_Click();
    void MenuSettingsCR_Click();
    void MenuSettingsAutoBaud_Click();
    void MenuViewClearSend_Click();
    void MenuViewClearReceive_Click();

    // Script files (see ScriptFiles) and downloads.
    void MenuFileNew_Click();
    bool MenuFileOpen_Click();
    // index 0: Save, 1: Save As.
    bool MenuFileSave_Click(int index);
    void MenuFileSend_Click(int index);
    // Opens a file named on the command line or dropped on the program.
    bool FileDrop(const QString &name);
    void MenuInsertText_Click(int index);
    // True once the windows are gone (the program closed while a start-up
    // step waited); nothing may then touch them.
    bool isUnloaded() const { return !m_dialog; }

    // The main window's client area (where the child windows live), in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // True while a script download runs.
    bool downloadBusy() const;
    void setDownloadBusy(bool busy);

    // A menu item's caption; "-" for a separator line.
    static QString caption(const QAction *item);

    // The menus (see MainMenus).
    MainMenus &menus() { return m_menus; }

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

    Globals m_globals;
    MainMenus m_menus;
    QString m_helpText;
    std::unique_ptr<HelpMenu> m_helpMenu;
    Prompts &m_prompts;
    QMdiArea *m_mdiArea = nullptr;
    std::unique_ptr<ComSettings> m_comSettings;
    std::unique_ptr<BoardSelection> m_boardSelection;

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
};
