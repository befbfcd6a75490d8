#include "ui/main/commain.h"

#include "ui/main/doevents.h"
#include "ui/main/helpmenu.h"
#include "core/program/prompts.h"
#include "ui/main/ticktimer.h"
#include "ui/console/console.h"
#include "core/console/statusline.h"
#include "ui/script/scriptbox.h"
#include "ui/script/scriptfiles.h"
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

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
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
    m_mdiArea->viewport()->installEventFilter(this);

    Timer1 = new TickTimer(100, this);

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

void ComMain::MDIForm_Load(const QString &commandLine, const QString &programFolder)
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
    MenuBoardType.at(m_globals.StartBoard)->setChecked(true);

    m_folder->TabTop_Click(5);

    m_globals.InsertItemCount = 16;
    buildInsertItems();

    MenuViewTips->setEnabled(false);
    MenuViewScript->setEnabled(true);

    // The window is on screen from here on. Each step below lets events
    // run, and the user may close the program meanwhile: the windows are
    // then gone and start-up ends there.
    MenuViewRestore_Click();
    if (isUnloaded())
        return;

    m_console->focusInputBox();

    DoEvents();
    if (isUnloaded())
        return;

    if (!commandLine.isEmpty()) {
        FileDrop(commandLine);
        DoEvents();
        if (isUnloaded())
            return;
        if (!m_folder->ScriptText->isScriptEmpty()) {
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
    m_comSettings = std::make_unique<ComSettings>(m_dialog, MenuSettingsCR);

    m_folder = new Folder(this);
    m_scriptFiles = new ScriptFiles(m_globals, m_prompts, *m_folder, *m_folder->ScriptText, this);
    connect(m_scriptFiles, &ScriptFiles::showScriptRequested, this, [this] {
        m_folder->TabTop_Click(5);
        MenuViewScript_Click();
    });
    connect(m_scriptFiles, &ScriptFiles::loadingChanged, this, [this](bool loading) {
        for (QMenu *menu : {MenuFile, MenuInsert, MenuBoard, MenuSettings})
            menu->menuAction()->setEnabled(!loading);
    });
    connect(m_scriptFiles, &ScriptFiles::fileRead, m_dialog, &QWidget::hide);
    // A file that was not opened (the save question cancelled, a read error)
    // runs nothing: the script in the box is not what was dropped.
    connect(m_folder, &Folder::fileDropped, this, [this](const QString &file, bool run) {
        if (FileDrop(file) && run)
            MenuFileSend_Click(0);
    });
    m_boards = new Boards(this);
    m_console = new Console(this, m_globals, *m_comSettings, m_prompts, m_folder);
    m_hbar = new Hbar(nullptr, m_globals);
    m_vbar = new Vbar(nullptr, m_globals);
    connect(m_hbar, &Hbar::dragged, this,
            [this](double x0, double y0, double x, double y) { moveBarsTo(x0, y0, x, y, BarSource::Hbar); });
    connect(m_vbar, &Vbar::dragged, this, &ComMain::moveBarsTo);
    connect(m_hbar, &Hbar::dropped, this, &ComMain::placeWindowsAtBars);
    connect(m_vbar, &Vbar::dropped, this, &ComMain::placeWindowsAtBars);
    for (ChildWindow *child : std::initializer_list<ChildWindow *>{m_folder, m_boards, m_console, m_hbar, m_vbar}) {
        m_mdiArea->addSubWindow(child);
        child->hide();
    }
    connectDownloads();
    connectConsole();
    connectBoards();
    connectDialog();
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
    if (m_console && m_console->isPortOpen())
        m_console->CloseCom();

    // Each pointer is cleared before the window goes, so nothing reaches a
    // window that is being destroyed.
    auto destroy = [](auto *&window) {
        auto *doomed = window;
        window = nullptr;
        delete doomed;
    };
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

void ComMain::Timer1_Timer()
{
    Timer1->tick();
}

void ComMain::WaitTicks(double n)
{
    Timer1->wait(n, [this] { return m_globals.AbortFlag || !Timer1->isEnabled(); });
}

bool ComMain::downloadBusy() const
{
    return m_downloads && m_downloads->isBusy();
}

void ComMain::setDownloadBusy(bool busy)
{
    if (m_downloads)
        m_downloads->setBusy(busy);
}

double ComMain::ScaleWidth() const
{
    return tw(m_mdiArea->contentsRect().width());
}

double ComMain::ScaleHeight() const
{
    return tw(m_mdiArea->contentsRect().height());
}

void ComMain::UpdateComInfo()
{
    const ComSettings &cs = *m_comSettings;
    StatusLineFields f;
    f.boardTag = m_globals.CurrentBoardTag;
    f.port = cs.portText();
    f.baud = cs.baudText();
    f.parity = cs.parityText();
    f.dataBits = cs.dataText();
    f.stopBits = cs.stopText();
    f.adaptiveBaud = m_globals.AdaptiveBaud;
    f.cts = cs.ctsValue();
    f.dtr = cs.dtrValue();
    f.addrIndex = cs.addrIndex();
    f.addrText = cs.addrText();
    m_console->setStatusLine(statusLineText(f));
}
