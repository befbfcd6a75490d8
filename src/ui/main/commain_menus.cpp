// The menu tree of the main window: items, captions, shortcuts, check marks
// and initial visibility, and the item arrays that start-up fills.

#include "ui/main/commain.h"

#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/settings/dialog.h"
#include "ui/script/scriptbox.h"
#include "ui/script/scriptfiles.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {

void setCaption(QAction *action, const QString &caption)
{
    const bool separator = caption == QLatin1String("-");
    action->setSeparator(separator);
    action->setText(separator ? QString() : caption);
}

// A "-" caption makes a separator line (which shows no text).
QAction *addItem(QMenu *menu, const QString &caption)
{
    auto *action = new QAction(menu);
    setCaption(action, caption);
    menu->addAction(action);
    return action;
}

QAction *addCheckedItem(QMenu *menu, const QString &caption)
{
    QAction *action = addItem(menu, caption);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
}

// The Edit menu's program-control items, by index (set at start-up).
const char *const insertCaptions[] = {
    "Insert any of these Program Controls in Script File : ",
    "-",
    "<Notes>   .. not transmitted. ",
    "<Prompt> .. prompt user to continue.",
    "<Input>    .. prompt user for script variable.",
    "-",
    "<Branch> .. prompt user for Y/N branch or cancel download.",
    "<Jump>    .. Jump to marker location.",
    "<Loop>    .. Loop to marker location for count.",
    "<Marker> .. target location for Jump, Loop, or Yes/No branch.",
    "-",
    "<Ascii>     .. <Dec> or [Hex] codes embedded in line.",
    "<Delay>   .. value x 1/10 Second between all subsequent lines.",
    "-",
    "<Board>   .. Set board to be opened (inserts current board).",
    "<Setup>   .. Com port setup parameters (inserts current values).",
    "<End>      .. Optional.  Download will terminate at this statement.",
};

} // namespace

void ComMain::buildMenus()
{
    QMenuBar *bar = menuBar();

    MenuFile = bar->addMenu(QStringLiteral(" &File    "));
    MenuFileBoard = addItem(MenuFile, QStringLiteral("Open &Board/Chip"));
    {
        auto *sub = new QMenu(this);
        MenuBoardTypeAlt0 = addItem(sub, QString());
        MenuFileBoard->setMenu(sub);
    }
    MenuFileBoard->setVisible(false);
    addItem(MenuFile, QStringLiteral("-"))->setVisible(false);
    MenuFileNew = addItem(MenuFile, QStringLiteral("&New Script"));
    MenuFileOpen = addItem(MenuFile, QStringLiteral("&Open Script ..."));
    addItem(MenuFile, QStringLiteral("-"));
    MenuFileSave = {addItem(MenuFile, QStringLiteral("&Save Script ...")),
                    addItem(MenuFile, QStringLiteral("Save Script &As..."))};
    addItem(MenuFile, QStringLiteral("-"));
    MenuFilePrint = addItem(MenuFile, QStringLiteral("&Print Script"));
    MenuFilePrint->setVisible(false);
    addItem(MenuFile, QStringLiteral("-"))->setVisible(false);
    MenuFileSend = {addItem(MenuFile, QStringLiteral("&Download Script to Com port")),
                    addItem(MenuFile, QStringLiteral("Down&load Selected to Com port"))};
    MenuFileSend[0]->setShortcut(QKeySequence(Qt::Key_F4));
    MenuFileSend[1]->setShortcut(QKeySequence(Qt::Key_F5));
    addItem(MenuFile, QStringLiteral("-"));
    MenuExit = addItem(MenuFile, QStringLiteral("E&xit"));

    MenuInsert = bar->addMenu(QStringLiteral("&Edit    "));
    MenuInsertText = {addItem(MenuInsert, QString())};

    MenuBoard = bar->addMenu(QStringLiteral("&Board/Chip    "));
    MenuBoardType = {addItem(MenuBoard, QString())};
    MenuBoardType[0]->setCheckable(true);

    MenuSettings = bar->addMenu(QStringLiteral("&Settings    "));
    MenuSettings140 = addItem(MenuSettings, QStringLiteral("&VQ140 Settings ..."));
    MenuSettingsCom = addItem(MenuSettings, QStringLiteral("Com &Port Settings ..."));
    MenuSettingsXfer = addItem(MenuSettings, QStringLiteral("B&uffer Settings ..."));
    addItem(MenuSettings, QStringLiteral("-"));
    MenuSettingsCR = addCheckedItem(MenuSettings, QStringLiteral("&Auto Carriage Return"));
    MenuSettingsAutoBaud = addItem(MenuSettings, QStringLiteral("Auto &Baud ..."));

    MenuView = bar->addMenu(QStringLiteral("&View    "));
    MenuViewBoard = addCheckedItem(MenuView, QStringLiteral("&Board Image"));
    MenuViewConsole = addCheckedItem(MenuView, QStringLiteral("&Console"));
    MenuViewFolder = addCheckedItem(MenuView, QStringLiteral("&Folder"));
    MenuViewTips = addItem(MenuView, QStringLiteral("...show Board &Tips"));
    MenuViewScript = addItem(MenuView, QStringLiteral("...show &Script File"));
    addItem(MenuView, QStringLiteral("-"));
    MenuViewRestore = addItem(MenuView, QStringLiteral("&Restore Layout"));
    addItem(MenuView, QStringLiteral("-"));
    MenuViewClearSend = addItem(MenuView, QStringLiteral("Clear Transmit Window"));
    MenuViewClearReceive = addItem(MenuView, QStringLiteral("Clear Receive Window"));

    MenuHelp = bar->addMenu(QStringLiteral("&Help"));
    MenuHelpFile = {addItem(MenuHelp, QStringLiteral("User Manual (Requires Acrobat Reader)")),
                    addItem(MenuHelp, QStringLiteral("User Manual (Plain Text)"))};
    MenuHelpFile[0]->setShortcut(QKeySequence(Qt::Key_F1));
    MenuHelpFile[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    addItem(MenuHelp, QStringLiteral("-"));
    MenuHelpAbout = addItem(MenuHelp, QStringLiteral("&About ..."));
}

void ComMain::MenuFileNew_Click()
{
    m_scriptFiles->newScript();
}

bool ComMain::MenuFileOpen_Click()
{
    return m_scriptFiles->open();
}

bool ComMain::MenuFileSave_Click(int index)
{
    return m_scriptFiles->save(index == 1 ? ScriptFiles::SaveMode::SaveAs : ScriptFiles::SaveMode::Save);
}

bool ComMain::FileDrop(const QString &name)
{
    return m_scriptFiles->openGiven(name);
}

void ComMain::connectMenus()
{
    connect(MenuFile, &QMenu::aboutToShow, this, &ComMain::MenuFile_Click);
    connect(MenuInsert, &QMenu::aboutToShow, this, &ComMain::MenuInsert_Click);
    connect(MenuSettings, &QMenu::aboutToShow, this, &ComMain::MenuSettings_Click);

    connect(MenuFileNew, &QAction::triggered, this, &ComMain::MenuFileNew_Click);
    connect(MenuFileOpen, &QAction::triggered, this, &ComMain::MenuFileOpen_Click);
    connect(MenuFileSave[0], &QAction::triggered, this, [this] { MenuFileSave_Click(0); });
    connect(MenuFileSave[1], &QAction::triggered, this, [this] { MenuFileSave_Click(1); });
    connect(MenuFileSend[0], &QAction::triggered, this, [this] { MenuFileSend_Click(0); });
    connect(MenuFileSend[1], &QAction::triggered, this, [this] { MenuFileSend_Click(1); });
    connect(MenuExit, &QAction::triggered, this, &ComMain::MenuExit_Click);

    connect(MenuSettings140, &QAction::triggered, this, &ComMain::MenuSettings140_Click);
    connect(MenuSettingsCom, &QAction::triggered, this, &ComMain::MenuSettingsCom_Click);
    connect(MenuSettingsXfer, &QAction::triggered, this, &ComMain::MenuSettingsXfer_Click);
    // The handler sets the check mark itself; undo the toggle Qt has made.
    connect(MenuSettingsCR, &QAction::triggered, this, [this](bool checked) {
        MenuSettingsCR->setChecked(!checked);
        MenuSettingsCR_Click();
    });
    connect(MenuSettingsAutoBaud, &QAction::triggered, this, &ComMain::MenuSettingsAutoBaud_Click);

    // View items carry check marks that their handlers set themselves.
    const std::pair<QAction *, void (ComMain::*)()> viewItems[] = {
        {MenuViewBoard, &ComMain::MenuViewBoard_Click},
        {MenuViewConsole, &ComMain::MenuViewConsole_Click},
        {MenuViewFolder, &ComMain::MenuViewFolder_Click},
    };
    for (const auto &[item, handler] : viewItems) {
        connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
            item->setChecked(!checked);
            (this->*handler)();
        });
    }
    connect(MenuViewTips, &QAction::triggered, this, &ComMain::MenuViewTips_Click);
    connect(MenuViewScript, &QAction::triggered, this, &ComMain::MenuViewScript_Click);
    connect(MenuViewRestore, &QAction::triggered, this, &ComMain::MenuViewRestore_Click);
    connect(MenuViewClearSend, &QAction::triggered, this, &ComMain::MenuViewClearSend_Click);
    connect(MenuViewClearReceive, &QAction::triggered, this, &ComMain::MenuViewClearReceive_Click);

    connect(MenuHelpFile[0], &QAction::triggered, this, [this] { MenuHelpFile_Click(0); });
    connect(MenuHelpFile[1], &QAction::triggered, this, [this] { MenuHelpFile_Click(1); });
    connect(MenuHelpAbout, &QAction::triggered, this, &ComMain::MenuHelpAbout_Click);
}

void ComMain::MenuFile_Click()
{
    const bool downloading = downloadBusy();
    const QString script = m_folder->scriptText();
    const bool hasScript = !downloading && !script.isEmpty();
    MenuFileOpen->setEnabled(!downloading);
    MenuFileNew->setEnabled(!downloading);
    for (QAction *item : MenuFileSave)
        item->setEnabled(hasScript);
    MenuFileSend[0]->setEnabled(hasScript);
    MenuFileSend[1]->setEnabled(hasScript && m_folder->scriptBox()->textCursor().hasSelection());
}

void ComMain::MenuInsert_Click()
{
    const bool editing = m_folder->isVisible() && m_folder->scriptBox()->isVisible();
    for (int i = 1; i <= m_globals.InsertItemCount && i < MenuInsertText.size(); ++i) {
        if (!MenuInsertText[i]->isSeparator())
            MenuInsertText[i]->setEnabled(editing);
    }
}

void ComMain::MenuSettings_Click()
{
    const bool writing = m_console->isWriting();
    MenuSettingsCom->setEnabled(!writing);
    MenuSettings140->setEnabled(!writing);
    MenuSettingsAutoBaud->setEnabled(!writing);
}

void ComMain::MenuSettings140_Click()
{
    MenuBoard->menuAction()->setEnabled(false);
    m_dialog->showSettings(DialogFrame::Address);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsCom_Click()
{
    MenuBoard->menuAction()->setEnabled(false);
    m_dialog->showSettings(DialogFrame::ComPort);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsXfer_Click()
{
    MenuBoard->menuAction()->setEnabled(false);
    m_dialog->showSettings(DialogFrame::Buffers);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsCR_Click()
{
    const QString &le = m_globals.LineEnd;
    QString message;
    if (MenuSettingsCR->isChecked()) {
        MenuSettingsCR->setChecked(false);
        message = QStringLiteral("AUTO CR = OFF.") + le + QStringLiteral("Enter Key sends the text string out the Com ")
            + QStringLiteral("port. With Auto CR disabled, no CR is sent. ")
            + QStringLiteral("Use Enter to send text and Ctrl-Enter to send CR. ");
    } else {
        MenuSettingsCR->setChecked(true);
        message = QStringLiteral(" Auto CR = ON.") + le + QStringLiteral("Enter Key sends the text string out the Com ")
            + QStringLiteral("port. With Auto CR checked, a CR ")
            + QStringLiteral("character will also be sent out the Com port. ");
    }
    m_dialog->showMessage(DialogMessage::AutoCR, message);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsAutoBaud_Click()
{
    const QString &le = m_globals.LineEnd;
    m_dialog->showMessage(DialogMessage::AutoBaud, QStringLiteral("Devices using Adaptive Baud must ")
                                                      + QStringLiteral("receive two Carriage Returns at reset. ") + le
                                                      + le + QStringLiteral("Automatically send them Now?"));
    m_console->focusInputBox();
}

void ComMain::MenuViewClearSend_Click()
{
    m_console->clearTransmit();
}

void ComMain::MenuViewClearReceive_Click()
{
    m_console->clearReceive();
}

void ComMain::LoadBoardIni()
{
    m_globals.LastBoardIndex = CatalogueLastBoardIndex;
    m_globals.Catalogue = buildBoardCatalogue();

    for (int i = 1; i <= m_globals.LastBoardIndex; ++i)
        MenuBoardType.append(addItem(MenuBoard, QString()));
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        const BoardEntry &row = m_globals.Catalogue[i];
        QAction *item = MenuBoardType[i];
        setCaption(item, row.Caption);
        item->setData(row.Tag);
        if (!row.isSeparator()) {
            item->setCheckable(true);
            // Board selection sets the check marks itself.
            connect(item, &QAction::triggered, this, [this, item, i](bool checked) {
                item->setChecked(!checked);
                MenuBoardType_Click(i);
            });
        }
    }
}

void ComMain::buildInsertItems()
{
    for (int i = 1; i <= m_globals.InsertItemCount; ++i)
        MenuInsertText.append(addItem(MenuInsert, QString()));
    for (int i = 0; i <= m_globals.InsertItemCount; ++i) {
        setCaption(MenuInsertText[i], QString::fromLatin1(insertCaptions[i]));
        connect(MenuInsertText[i], &QAction::triggered, this, [this, i] { MenuInsertText_Click(i); });
    }
}

QString ComMain::caption(const QAction *item)
{
    return item->isSeparator() ? QStringLiteral("-") : item->text();
}
