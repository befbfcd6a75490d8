// SPDX-License-Identifier: GPL-3.0-or-later
// The menu tree of the main window: items, captions, shortcuts, check marks
// and initial visibility, and the item arrays that start-up fills.

#include "ui/main/commain.h"

#include "core/program/menustates.h"

#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/settings/dialog.h"
#include "ui/windows/scriptbox.h"
#include "ui/script/scriptfiles.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {

// A "-" caption also clears the text. Any other caption clears the separator flag. So a
// placeholder added with an empty caption can later become either a plain item or a separator.
void setCaption(QAction *action, const QString &caption)
{
    const bool separator = caption == QLatin1String("-");
    action->setSeparator(separator);
    action->setText(separator ? QString() : caption);
}

// A "-" caption makes a separator line (which shows no text).
QAction *addItem(QMenu *menu, const QString &caption)
{
    // The menu is the action's QObject parent, so the menu deletes it.
    auto *action = new QAction(menu);
    setCaption(action, caption);
    menu->addAction(action);
    return action;
}

// Items added here start checked. A caller that wants one unchecked clears it afterwards, as the
// Traffic Log item does.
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
    // The lines that work with the chip's replies.
    "-",
    "<Wait>      .. wait for a reply holding the text, up to the seconds.",
    "<IfReply>  .. Jump to marker when the last reply holds the text.",
    "<OnTimeout> .. marker to Jump to when a Wait runs out.",
    "<SendReply> .. send the line, <REPLY> standing for the last reply.",
    "<ShowReply> .. prompt user with the line and the last reply.",
    // The port's control lines.
    "-",
    "<Lines>    .. DTR or RTS line, or a break (inserts a reset pulse).",
};

} // namespace

// MenuInsertText and MenuBoardType each get one placeholder item here. buildInsertItems and
// LoadBoardIni append the rest and caption them all. The connect functions use the actions stored
// in m_menus, so this must run before them.
void ComMain::buildMenus()
{
    QMenuBar *bar = menuBar();

    // The trailing spaces in the menu titles widen their entries on the menu bar.
    m_menus.MenuFile = bar->addMenu(QStringLiteral(" &File    "));
    m_menus.MenuFileBoard = addItem(m_menus.MenuFile, QStringLiteral("Open &Board/Chip"));
    {
        // The Open Board/Chip item gets a submenu holding one uncaptioned item. The window, not
        // the menu, is its parent.
        auto *sub = new QMenu(this);
        m_menus.MenuBoardTypeAlt0 = addItem(sub, QString());
        m_menus.MenuFileBoard->setMenu(sub);
    }
    // The Open Board/Chip item and the separator after it are built but start hidden.
    m_menus.MenuFileBoard->setVisible(false);
    addItem(m_menus.MenuFile, QStringLiteral("-"))->setVisible(false);
    m_menus.MenuFileNew = addItem(m_menus.MenuFile, QStringLiteral("&New Script"));
    m_menus.MenuFileOpen = addItem(m_menus.MenuFile, QStringLiteral("&Open Script ..."));
    addItem(m_menus.MenuFile, QStringLiteral("-"));
    // Index 0 is Save and index 1 is Save As. MenuFileSave_Click takes 1 to mean Save As.
    m_menus.MenuFileSave = {addItem(m_menus.MenuFile, QStringLiteral("&Save Script ...")),
                    addItem(m_menus.MenuFile, QStringLiteral("Save Script &As..."))};
    addItem(m_menus.MenuFile, QStringLiteral("-"));
    m_menus.MenuFilePrint = addItem(m_menus.MenuFile, QStringLiteral("&Print Script"));
    m_menus.MenuFilePrint->setVisible(false);
    addItem(m_menus.MenuFile, QStringLiteral("-"))->setVisible(false);
    // Index 0 downloads the whole script and index 1 only the selection, on F4 and F5.
    m_menus.MenuFileSend = {addItem(m_menus.MenuFile, QStringLiteral("&Download Script to Com port")),
                    addItem(m_menus.MenuFile, QStringLiteral("Down&load Selected to Com port"))};
    m_menus.MenuFileSend[0]->setShortcut(QKeySequence(Qt::Key_F4));
    m_menus.MenuFileSend[1]->setShortcut(QKeySequence(Qt::Key_F5));
    addItem(m_menus.MenuFile, QStringLiteral("-"));
    m_menus.MenuExit = addItem(m_menus.MenuFile, QStringLiteral("E&xit"));

    m_menus.MenuInsert = bar->addMenu(QStringLiteral("&Edit    "));
    // This placeholder becomes the heading line at index 0, which MenuInsertText_Click ignores.
    m_menus.MenuInsertText = {addItem(m_menus.MenuInsert, QString())};

    m_menus.MenuBoard = bar->addMenu(QStringLiteral("&Board/Chip    "));
    // Only item 0 is made checkable here. LoadBoardIni makes the later items checkable unless
    // their row is a separator.
    m_menus.MenuBoardType = {addItem(m_menus.MenuBoard, QString())};
    m_menus.MenuBoardType[0]->setCheckable(true);

    m_menus.MenuSettings = bar->addMenu(QStringLiteral("&Settings    "));
    m_menus.MenuSettings140 = addItem(m_menus.MenuSettings, QStringLiteral("&VQ140 Settings ..."));
    m_menus.MenuSettingsCom = addItem(m_menus.MenuSettings, QStringLiteral("Com &Port Settings ..."));
    m_menus.MenuSettingsXfer = addItem(m_menus.MenuSettings, QStringLiteral("B&uffer Settings ..."));
    addItem(m_menus.MenuSettings, QStringLiteral("-"));
    // Auto Carriage Return starts checked. MenuSettingsCR_Click flips it and reports the new
    // state.
    m_menus.MenuSettingsCR = addCheckedItem(m_menus.MenuSettings, QStringLiteral("&Auto Carriage Return"));
    m_menus.MenuSettingsAutoBaud = addItem(m_menus.MenuSettings, QStringLiteral("Auto &Baud ..."));

    m_menus.MenuView = bar->addMenu(QStringLiteral("&View    "));
    m_menus.MenuViewBoard = addCheckedItem(m_menus.MenuView, QStringLiteral("&Board Image"));
    m_menus.MenuViewConsole = addCheckedItem(m_menus.MenuView, QStringLiteral("&Console"));
    m_menus.MenuViewFolder = addCheckedItem(m_menus.MenuView, QStringLiteral("&Folder"));
    m_menus.MenuViewTips = addItem(m_menus.MenuView, QStringLiteral("...show Board &Tips"));
    m_menus.MenuViewScript = addItem(m_menus.MenuView, QStringLiteral("...show &Script File"));
    addItem(m_menus.MenuView, QStringLiteral("-"));
    m_menus.MenuViewRestore = addItem(m_menus.MenuView, QStringLiteral("&Restore Layout"));
    addItem(m_menus.MenuView, QStringLiteral("-"));
    m_menus.MenuViewClearSend = addItem(m_menus.MenuView, QStringLiteral("Clear Transmit Window"));
    m_menus.MenuViewClearReceive = addItem(m_menus.MenuView, QStringLiteral("Clear Receive Window"));
    addItem(m_menus.MenuView, QStringLiteral("-"));
    // addCheckedItem makes the item checkable; the mark is then cleared, so Traffic Log starts
    // off.
    m_menus.MenuViewLog = addCheckedItem(m_menus.MenuView, QStringLiteral("Traffic &Log ..."));
    m_menus.MenuViewLog->setChecked(false);

    m_menus.MenuHelp = bar->addMenu(QStringLiteral("&Help"));
    // F1 opens the PDF manual and Ctrl+F1 the plain-text one. The order matches connectHelp's
    // indexes.
    m_menus.MenuHelpFile = {addItem(m_menus.MenuHelp, QStringLiteral("User Manual (Requires Acrobat Reader)")),
                    addItem(m_menus.MenuHelp, QStringLiteral("User Manual (Plain Text)"))};
    m_menus.MenuHelpFile[0]->setShortcut(QKeySequence(Qt::Key_F1));
    m_menus.MenuHelpFile[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    addItem(m_menus.MenuHelp, QStringLiteral("-"));
    m_menus.MenuHelpAbout = addItem(m_menus.MenuHelp, QStringLiteral("&About ..."));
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
    // Index 1 means Save As; any other value means a plain Save.
    return m_scriptFiles->save(index == 1 ? ScriptFiles::SaveMode::SaveAs : ScriptFiles::SaveMode::Save);
}

// The dropped or given name goes straight to the script-files handler, and its result is returned.
bool ComMain::FileDrop(const QString &name)
{
    return m_scriptFiles->openGiven(name);
}

// The aboutToShow connections refresh which items are enabled just before each menu opens, rather
// than tracking every change of state.
void ComMain::connectMenus()
{
    connect(m_menus.MenuFile, &QMenu::aboutToShow, this, &ComMain::MenuFile_Click);
    connect(m_menus.MenuInsert, &QMenu::aboutToShow, this, &ComMain::MenuInsert_Click);
    connect(m_menus.MenuSettings, &QMenu::aboutToShow, this, &ComMain::MenuSettings_Click);

    connect(m_menus.MenuFileNew, &QAction::triggered, this, &ComMain::MenuFileNew_Click);
    connect(m_menus.MenuFileOpen, &QAction::triggered, this, &ComMain::MenuFileOpen_Click);
    // Each lambda passes the item's fixed index, so one handler serves both Save items and both
    // Send items.
    connect(m_menus.MenuFileSave[0], &QAction::triggered, this, [this] { MenuFileSave_Click(0); });
    connect(m_menus.MenuFileSave[1], &QAction::triggered, this, [this] { MenuFileSave_Click(1); });
    connect(m_menus.MenuFileSend[0], &QAction::triggered, this, [this] { MenuFileSend_Click(0); });
    connect(m_menus.MenuFileSend[1], &QAction::triggered, this, [this] { MenuFileSend_Click(1); });
    connect(m_menus.MenuExit, &QAction::triggered, this, &ComMain::MenuExit_Click);

    connect(m_menus.MenuSettings140, &QAction::triggered, this, &ComMain::MenuSettings140_Click);
    connect(m_menus.MenuSettingsCom, &QAction::triggered, this, &ComMain::MenuSettingsCom_Click);
    connect(m_menus.MenuSettingsXfer, &QAction::triggered, this, &ComMain::MenuSettingsXfer_Click);
    // The handler sets the check mark itself; undo the toggle Qt has made.
    connect(m_menus.MenuSettingsCR, &QAction::triggered, this, [this](bool checked) {
        // checked is the state after Qt's toggle, so restoring !checked gives back the state
        // before the click. MenuSettingsCR_Click reads that state to choose between on and off.
        m_menus.MenuSettingsCR->setChecked(!checked);
        MenuSettingsCR_Click();
    });
    connect(m_menus.MenuSettingsAutoBaud, &QAction::triggered, this, &ComMain::MenuSettingsAutoBaud_Click);

    connect(m_menus.MenuViewClearSend, &QAction::triggered, this, &ComMain::MenuViewClearSend_Click);
    connect(m_menus.MenuViewClearReceive, &QAction::triggered, this, &ComMain::MenuViewClearReceive_Click);

}

void ComMain::MenuFile_Click()
{
    // Whether a download is busy, the script is empty and the box has a selection together decide
    // each File item's state.
    const FileMenuItems items = fileMenuItems(downloadBusy(), m_folder->scriptText().isEmpty(),
                                              m_folder->scriptBox()->textCursor().hasSelection());
    m_menus.MenuFileOpen->setEnabled(items.open);
    m_menus.MenuFileNew->setEnabled(items.newScript);
    // Save and Save As share one enabled flag.
    for (QAction *item : m_menus.MenuFileSave)
        item->setEnabled(items.save);
    m_menus.MenuFileSend[0]->setEnabled(items.send);
    m_menus.MenuFileSend[1]->setEnabled(items.sendSelection);
}

void ComMain::MenuInsert_Click()
{
    // Program controls go into the script box: only while it is on show.
    const bool enabled = m_folder->isVisible() && m_folder->scriptBox()->isVisible();
    // The loop starts at 1, leaving the heading alone. It is also bounded by the array size, so it
    // stays in range even before buildInsertItems has appended the items. Separators are never
    // touched.
    for (int i = 1; i <= m_globals.InsertItemCount && i < m_menus.MenuInsertText.size(); ++i) {
        if (!m_menus.MenuInsertText[i]->isSeparator())
            m_menus.MenuInsertText[i]->setEnabled(enabled);
    }
}

void ComMain::MenuSettings_Click()
{
    // The items that change the port wait while a write is under way.
    const bool enabled = !m_console->isWriting();
    // Buffer Settings stays enabled during a write; only the three port-related items follow the
    // writing state.
    m_menus.MenuSettingsCom->setEnabled(enabled);
    m_menus.MenuSettings140->setEnabled(enabled);
    m_menus.MenuSettingsAutoBaud->setEnabled(enabled);
}

void ComMain::MenuSettings140_Click()
{
    // The Board/Chip menu stays disabled while the settings dialog is open. The dialog's accept
    // and cancel handlers in connectDialog turn it back on. The same holds for the two handlers
    // below.
    m_menus.MenuBoard->menuAction()->setEnabled(false);
    m_dialog->showSettings(DialogFrame::Address);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsCom_Click()
{
    m_menus.MenuBoard->menuAction()->setEnabled(false);
    m_dialog->showSettings(DialogFrame::ComPort);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsXfer_Click()
{
    m_menus.MenuBoard->menuAction()->setEnabled(false);
    m_dialog->showSettings(DialogFrame::Buffers);
    m_console->focusInputBox();
}

// The check mark read here is the one from before the click, restored by the lambda in
// connectMenus. The branch flips it and builds a message describing the new state.
void ComMain::MenuSettingsCR_Click()
{
    const QString &le = m_globals.LineEnd;
    QString message;
    if (m_menus.MenuSettingsCR->isChecked()) {
        m_menus.MenuSettingsCR->setChecked(false);
        message = QStringLiteral("AUTO CR = OFF.") + le + QStringLiteral("Enter Key sends the text string out the Com ")
            + QStringLiteral("port. With Auto CR disabled, no CR is sent. ")
            + QStringLiteral("Use Enter to send text and Ctrl-Enter to send CR. ");
    } else {
        m_menus.MenuSettingsCR->setChecked(true);
        message = QStringLiteral(" Auto CR = ON.") + le + QStringLiteral("Enter Key sends the text string out the Com ")
            + QStringLiteral("port. With Auto CR checked, a CR ")
            + QStringLiteral("character will also be sent out the Com port. ");
    }
    // The message is tagged AutoCR so the dialog can tell it apart from other messages.
    m_dialog->showMessage(DialogMessage::AutoCR, message);
    m_console->focusInputBox();
}

void ComMain::MenuSettingsAutoBaud_Click()
{
    const QString &le = m_globals.LineEnd;
    // Two line ends put a blank line before the question. The dialog, tagged AutoBaud, handles the
    // answer.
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
    // The catalogue must hold rows 0 to LastBoardIndex, one for each menu item.
    m_globals.LastBoardIndex = CatalogueLastBoardIndex;
    m_globals.Catalogue = buildBoardCatalogue();

    // Item 0 already exists from buildMenus, so LastBoardIndex more are appended. With
    // LastBoardIndex 3, items 1 to 3 are added and rows 0 to 3 caption four items.
    for (int i = 1; i <= m_globals.LastBoardIndex; ++i)
        m_menus.MenuBoardType.append(addItem(m_menus.MenuBoard, QString()));
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        const BoardEntry &row = m_globals.Catalogue[i];
        QAction *item = m_menus.MenuBoardType[i];
        setCaption(item, row.Caption);
        // The row's tag is stored on the action as its data.
        item->setData(row.Tag);
        // Separator rows get no check mark and no handler.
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

// Like LoadBoardIni, this appends InsertItemCount items after the placeholder and then captions
// indexes 0 to InsertItemCount. insertCaptions has 25 entries, so InsertItemCount can be at most
// 24.
void ComMain::buildInsertItems()
{
    for (int i = 1; i <= m_globals.InsertItemCount; ++i)
        m_menus.MenuInsertText.append(addItem(m_menus.MenuInsert, QString()));
    for (int i = 0; i <= m_globals.InsertItemCount; ++i) {
        setCaption(m_menus.MenuInsertText[i], QString::fromLatin1(insertCaptions[i]));
        // Every index, the heading included, gets a handler. MenuInsertText_Click drops index 0.
        connect(m_menus.MenuInsertText[i], &QAction::triggered, this, [this, i] { MenuInsertText_Click(i); });
    }
}

QString menuCaption(const QAction *item)
{
    // setCaption empties a separator's text, so "-" is returned to give back the caption it was
    // built from.
    return item->isSeparator() ? QStringLiteral("-") : item->text();
}
