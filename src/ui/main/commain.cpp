// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"

#include "session/doevents.h"
#include "ui/main/helpmenu.h"
#include "core/program/prompts.h"
#include "session/ticktimer.h"
#include "ui/console/console.h"
#include "ui/console/trafficlogger.h"
#include "session/portsession.h"
#include "serial/seriallink.h"
#include "core/console/consoletext.h"
#include "core/console/statusline.h"
#include "ui/windows/scriptbox.h"
#include "ui/script/scriptfiles.h"
#include "ui/script/consolescripthost.h"
#include "ui/script/downloadcontroller.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/boards/boards.h"
#include "ui/boards/boardselection.h"
#include "ui/windows/folder.h"
#include "ui/windows/hbar.h"
#include "ui/windows/pixels.h"
#include "ui/windows/manualviewer.h"
#include "ui/windows/vbar.h"
#include "ui/main/windowlayout.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>

ComMain::ComMain(Prompts &prompts, QWidget *parent)
    : QMainWindow(parent)
    , m_prompts(prompts)
    , m_mdiArea(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Vantor - Quellith"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_mdiArea);

    m_scriptTicker = new TickTimer(100, this);

    buildMenus();
    connectMenus();
}

ComMain::~ComMain()
{
    // Child windows are normally gone after MDIForm_Unload; a window that was
    // never closed (tests, a failed start) still takes them down in order.
    if (m_dialog || m_console)
        MDIForm_Unload();
}

void ComMain::MDIForm_Load(const QString &commandLine, const QString &programFolder, int startBoard)
{
    // Step 1, refusing a second instance, is done by main() before this
    // window exists, so that a second copy never creates a window at all.

    QString folder = QDir::toNativeSeparators(programFolder);
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QDir::separator();
    m_globals.AppFolder = folder;

    m_globals.LineEnd = QStringLiteral("\r\n");
    m_globals.AtLineStart = true;

    // The folder reads the catalogue when it is created.
    LoadBoardIni();

    createChildWindows();

    m_hbar->setHeight(90);
    m_vbar->setWidth(90);

    m_globals.MinFolderWidth = 870;
    m_globals.MinConsoleWidth = 870;
    m_globals.MinConsoleHeight = static_cast<qint16>((m_console->Height() - m_console->ScaleHeight()) + 1305);

    m_globals.StartBoard = 0;
    m_globals.CurrentImageIndex = 0;
    m_menus.MenuBoardType.at(m_globals.StartBoard)->setChecked(true);

    m_folder->TabTop_Click(5);

    m_globals.InsertItemCount = 24;
    buildInsertItems();

    m_menus.MenuViewTips->setEnabled(false);
    m_menus.MenuViewScript->setEnabled(true);

    // The window is on screen from here on. Each step below lets events
    // run, and the user may close the program meanwhile: the windows are
    // then gone and start-up ends there.
    m_windowLayout->startUp();
    if (isUnloaded())
        return;

    m_console->focusInputBox();

    DoEvents();
    if (isUnloaded())
        return;

    // A board asked for on the command line is chosen as the Board/Chip
    // menu chooses it, before the port listens and before a script is
    // offered, so that both find its settings.
    if (startBoard >= 0 && startBoard < m_menus.MenuBoardType.size()) {
        m_menus.MenuBoardType[startBoard]->trigger();
        if (isUnloaded())
            return;
    }

    // Before a script named on the command line runs, so that what the
    // board printed meanwhile is there too.
    listenIfWanted();

    if (!commandLine.isEmpty()) {
        FileDrop(commandLine);
        DoEvents();
        if (isUnloaded())
            return;
        if (!m_folder->scriptBox()->isScriptEmpty()) {
            const QString &le = m_globals.LineEnd;
            const Prompts::Answer answer = m_prompts.messageBox(
                commandLine + le + le + QStringLiteral("File has been loaded.") + le
                    + QStringLiteral("Do you want to run it now?"),
                Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("Script File Loaded"));
            if (answer == Prompts::Answer::Yes && !isUnloaded())
                MenuFileSend_Click(0);
        }
    }

    m_globals.ScriptChanged = m_scriptFiles->lineEndsConverted();
}

void ComMain::createChildWindows()
{
    m_dialog = new Dialog(this, m_globals);
    m_helpMenu = std::make_unique<HelpMenu>(*m_dialog, m_prompts, m_globals, std::make_unique<SystemManualViewer>());
    m_comSettings = std::make_unique<ComSettings>(m_dialog, m_menus.MenuSettingsCR);

    m_folder = new Folder(
        this, m_globals, [this] { return m_boards ? m_boards->tag() : QString(); },
        [this] { return m_dialog && m_dialog->isVisible(); });
    connect(m_folder, &Folder::boardClicked, this, &ComMain::MenuBoardType_Click);
    connect(m_folder, &Folder::tipsWanted, this, &ComMain::GetHelpText);
    m_scriptFiles = new ScriptFiles(m_globals, m_prompts, *m_folder, *m_folder->scriptBox(), this);
    connect(m_scriptFiles, &ScriptFiles::showScriptRequested, this, [this] {
        m_folder->TabTop_Click(5);
        m_windowLayout->showScript();
    });
    connect(m_scriptFiles, &ScriptFiles::loadingChanged, this, [this](bool loading) {
        for (QMenu *menu : {m_menus.MenuFile, m_menus.MenuInsert, m_menus.MenuBoard, m_menus.MenuSettings})
            menu->menuAction()->setEnabled(!loading);
    });
    connect(m_scriptFiles, &ScriptFiles::fileRead, m_dialog, &QWidget::hide);
    // A file that was not opened (the save question cancelled, a read error)
    // runs nothing: the script in the box is not what was dropped.
    connect(m_folder, &Folder::fileDropped, this, [this](const QString &file, bool run) {
        if (FileDrop(file) && run)
            MenuFileSend_Click(0);
    });
    m_boards = new Boards(this, m_globals);
    // The settings live in the dialog's controls, which go before the port
    // closes at shutdown.
    m_session = std::make_unique<PortSession>(
        m_globals, [this] { return m_comSettings ? m_comSettings->values() : ComSettingsValues(); },
        ConsoleBoxMaxLength);
    m_console = new Console(this, m_globals, *m_session, m_prompts, m_folder);
    m_hbar = new Hbar(this, m_globals);
    m_vbar = new Vbar(this, m_globals);
    for (ChildWindow *child : std::initializer_list<ChildWindow *>{m_folder, m_boards, m_console, m_hbar, m_vbar}) {
        m_mdiArea->addSubWindow(child);
        child->hide();
    }
    m_windowLayout = new WindowLayout(*this, *m_mdiArea, m_globals, {m_folder, m_console, m_boards, m_hbar, m_vbar},
                                      {m_menus.MenuViewBoard, m_menus.MenuViewConsole, m_menus.MenuViewFolder, m_menus.MenuViewTips, m_menus.MenuViewScript},
                                      this);
    connect(m_folder, &Folder::inputFocusWanted, m_console, &Console::focusInputBox);
    connect(m_folder, &Folder::selectionDragStarting, m_console, &Console::awaitSelectionDrop);
    connectDownloads();
    connect(m_downloads, &DownloadController::busyChanged, m_folder, &Folder::setDownloadRunning);
    connectConsole();
    connectBoards();
    connectDialog();
    connectView();
    connectHelp();
}

void ComMain::MDIForm_QueryUnload(bool &cancel)
{
    const QString &le = m_globals.LineEnd;
    if (m_globals.ScriptChanged) {
        const Prompts::Answer answer =
            m_prompts.messageBox(QStringLiteral("The Script has changed. ") + le + QStringLiteral("Save the changes?"),
                                 Prompts::Buttons::YesNoCancel, Prompts::Icon::Warning, QStringLiteral("Script File"));
        if (answer == Prompts::Answer::Yes) {
            // A save that did not happen (cancelled or failed) keeps the
            // program open, so the edits are not lost.
            if (!MenuFileSave_Click(0)) {
                cancel = true;
                return;
            }
        } else if (answer == Prompts::Answer::Cancel) {
            cancel = true;
            return;
        }
    }

    const bool busy = m_console->isWriting()
        || m_scriptFiles->isLoading() || downloadBusy();
    if (!busy) {
        m_globals.AppClosing = true;
        return;
    }

    cancel = true;
    const Prompts::Answer answer = m_prompts.messageBox(
        QStringLiteral("Can Not close application ") + le + QStringLiteral("while Downloading.") + le + le
            + QStringLiteral("Stop the Download now?"),
        Prompts::Buttons::OKCancel, Prompts::Icon::Warning, QStringLiteral("Close Error"));
    if (answer == Prompts::Answer::OK)
        m_globals.AbortFlag = true;
}

void ComMain::MDIForm_Unload()
{
    if (m_session)
        m_session->close();

    // Each pointer is cleared before the window goes, so nothing reaches a
    // window that is being destroyed.
    auto destroy = [](auto *&window) {
        auto *doomed = window;
        window = nullptr;
        delete doomed;
    };
    // What uses the windows goes before them.
    destroy(m_downloads);
    destroy(m_scriptHost);
    m_boardSelection.reset();
    destroy(m_boards);
    destroy(m_folder);
    m_comSettings.reset();
    destroy(m_dialog);
    destroy(m_console);
    destroy(m_hbar);
    destroy(m_vbar);
}

void ComMain::closeEvent(QCloseEvent *event)
{
    if (!m_dialog) { // already shut down
        event->accept();
        return;
    }
    bool cancel = false;
    MDIForm_QueryUnload(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

void ComMain::MenuExit_Click()
{
    close();
}

bool ComMain::downloadBusy() const
{
    return m_downloads && m_downloads->isBusy();
}

double ComMain::ScaleWidth() const
{
    return tw(m_mdiArea->contentsRect().width());
}

double ComMain::ScaleHeight() const
{
    return tw(m_mdiArea->contentsRect().height());
}

void ComMain::listenIfWanted()
{
    if (m_applyingBoard > 0 || !m_comSettings || !m_comSettings->listenAtOnce())
        return;
    m_session->listen();
}

void ComMain::togglePort()
{
    if (isUnloaded() || downloadBusy() || m_session->writeRunning())
        return;
    if (m_session->isOpen() || m_session->link().isAwaitingDevice())
        m_console->CloseCom();
    else
        m_session->listen();
    m_console->focusInputBox();
}

void ComMain::UpdateComInfo()
{
    const ComSettingsValues cs = m_comSettings->values();
    StatusLineFields f;
    f.boardTag = m_globals.CurrentBoardTag;
    f.port = cs.portText();
    f.baud = cs.baudText();
    f.parity = cs.parityText();
    f.dataBits = cs.dataText();
    f.stopBits = cs.stopText();
    f.adaptiveBaud = m_globals.AdaptiveBaud;
    f.cts = cs.ctsValue;
    f.dtr = cs.dtrValue;
    f.addrIndex = cs.addrIndex;
    f.addrText = cs.addrText();
    m_console->setStatusLine(statusLineText(f));
}
