// The menu tree of the main window: items, captions, shortcuts, check marks
// and initial visibility, and the item arrays that start-up fills.

#include "app/commain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// A "-" caption makes a separator line; the caption is kept as the item's text.
QAction *addItem(QMenu *menu, const QString &caption)
{
    // The action is parented to the menu, so the menu deletes it with itself.
    auto *action = new QAction(caption, menu);
    // Only an exact "-" caption becomes a separator; anything else, even with spaces around the
    // dash, stays a plain item.
    if (caption == QLatin1String("-"))
        action->setSeparator(true);
    menu->addAction(action);
    return action;
}

// Same as addItem but checkable and starting checked, so these toggles begin in their on state.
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

// Index 0 of MenuBoardType and MenuInsertText is created here as an empty placeholder.
// LoadBoardIni and buildInsertItems then append to these arrays and label them, so both must run
// after this method.
void ComMain::buildMenus()
{
    QMenuBar *bar = menuBar();

    // The trailing spaces in each title widen its entry on the menu bar; "&" marks the Alt
    // mnemonic letter.
    MenuFile = bar->addMenu(QStringLiteral(" &File    "));
    MenuFileBoard = addItem(MenuFile, QStringLiteral("Open &Board/Chip"));
    {
        // The submenu is parented to the window rather than to the File menu; it holds a single
        // empty item.
        auto *sub = new QMenu(this);
        MenuBoardTypeAlt0 = addItem(sub, QString());
        MenuFileBoard->setMenu(sub);
    }
    // Open Board/Chip, its separator, Print Script and the separator after it all start hidden.
    MenuFileBoard->setVisible(false);
    MenuBar7 = addItem(MenuFile, QStringLiteral("-"));
    MenuBar7->setVisible(false);
    MenuFileNew = addItem(MenuFile, QStringLiteral("&New Script"));
    MenuFileOpen = addItem(MenuFile, QStringLiteral("&Open Script ..."));
    MenuBar8 = addItem(MenuFile, QStringLiteral("-"));
    // Index 0 is Save and index 1 is Save As.
    MenuFileSave = {addItem(MenuFile, QStringLiteral("&Save Script ...")),
                    addItem(MenuFile, QStringLiteral("Save Script &As..."))};
    MenuBar4 = addItem(MenuFile, QStringLiteral("-"));
    MenuFilePrint = addItem(MenuFile, QStringLiteral("&Print Script"));
    MenuFilePrint->setVisible(false);
    MenuBar5 = addItem(MenuFile, QStringLiteral("-"));
    MenuBar5->setVisible(false);
    // Index 0 sends the whole script (F4) and index 1 only the selection (F5).
    MenuFileSend = {addItem(MenuFile, QStringLiteral("&Download Script to Com port")),
                    addItem(MenuFile, QStringLiteral("Down&load Selected to Com port"))};
    MenuFileSend[0]->setShortcut(QKeySequence(Qt::Key_F4));
    MenuFileSend[1]->setShortcut(QKeySequence(Qt::Key_F5));
    MenuBar6 = addItem(MenuFile, QStringLiteral("-"));
    MenuExit = addItem(MenuFile, QStringLiteral("E&xit"));

    MenuInsert = bar->addMenu(QStringLiteral("&Edit    "));
    MenuInsertText = {addItem(MenuInsert, QString())};

    MenuBoard = bar->addMenu(QStringLiteral("&Board/Chip    "));
    MenuBoardType = {addItem(MenuBoard, QString())};
    // The placeholder is checkable from the start; LoadBoardIni later gives it the text and tag of
    // catalogue row 0.
    MenuBoardType[0]->setCheckable(true);

    MenuSettings = bar->addMenu(QStringLiteral("&Settings    "));
    MenuSettings140 = addItem(MenuSettings, QStringLiteral("&VQ140 Settings ..."));
    MenuSettingsCom = addItem(MenuSettings, QStringLiteral("Com &Port Settings ..."));
    MenuSettingsXfer = addItem(MenuSettings, QStringLiteral("B&uffer Settings ..."));
    // MenuBar and MenuBar2 are arrays holding a single separator each.
    MenuBar = {addItem(MenuSettings, QStringLiteral("-"))};
    MenuSettingsCR = addCheckedItem(MenuSettings, QStringLiteral("&Auto Carriage Return"));
    MenuSettingsAutoBaud = addItem(MenuSettings, QStringLiteral("Auto &Baud ..."));

    MenuView = bar->addMenu(QStringLiteral("&View    "));
    MenuViewBoard = addCheckedItem(MenuView, QStringLiteral("&Board Image"));
    MenuViewConsole = addCheckedItem(MenuView, QStringLiteral("&Console"));
    MenuViewFolder = addCheckedItem(MenuView, QStringLiteral("&Folder"));
    MenuViewTips = addItem(MenuView, QStringLiteral("...show Board &Tips"));
    MenuViewScript = addItem(MenuView, QStringLiteral("...show &Script File"));
    MenuBar0 = addItem(MenuView, QStringLiteral("-"));
    MenuViewRestore = addItem(MenuView, QStringLiteral("&Restore Layout"));
    MenuBar2 = {addItem(MenuView, QStringLiteral("-"))};
    MenuViewClearSend = addItem(MenuView, QStringLiteral("Clear Transmit Window"));
    MenuViewClearReceive = addItem(MenuView, QStringLiteral("Clear Receive Window"));

    MenuHelp = bar->addMenu(QStringLiteral("&Help"));
    MenuHelpFile = {addItem(MenuHelp, QStringLiteral("User Manual (Requires Acrobat Reader)")),
                    addItem(MenuHelp, QStringLiteral("User Manual (Plain Text)"))};
    MenuHelpFile[0]->setShortcut(QKeySequence(Qt::Key_F1));
    MenuHelpFile[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    MenuBar3 = addItem(MenuHelp, QStringLiteral("-"));
    MenuHelpAbout = addItem(MenuHelp, QStringLiteral("&About ..."));
}

void ComMain::connectMenus()
{
    // Only these two triggers are connected in this method.
    connect(MenuExit, &QAction::triggered, this, &ComMain::MenuExit_Click);
    connect(MenuViewRestore, &QAction::triggered, this, &ComMain::MenuViewRestore_Click);
}

void ComMain::LoadBoardIni()
{
    // LastBoardIndex is inclusive, so the board menu ends up with LastBoardIndex + 1 items. For
    // example, 3 appends items 1 to 3 beside the placeholder at 0, giving rows 0 to 3.
    m_globals.LastBoardIndex = CatalogueLastBoardIndex;
    m_globals.Catalogue = buildBoardCatalogue();

    for (int i = 1; i <= m_globals.LastBoardIndex; ++i)
        MenuBoardType.append(addItem(MenuBoard, QString()));
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        const BoardEntry &row = m_globals.Catalogue[i];
        QAction *item = MenuBoardType[i];
        item->setText(row.Caption);
        // The row's Tag is kept as the action's data, so a triggered item can be mapped back to
        // its catalogue entry.
        item->setData(row.Tag);
        // Separator rows become separator lines; every other row becomes a checkable board choice.
        if (row.isSeparator()) {
            item->setSeparator(true);
        } else {
            item->setCheckable(true);
        }
    }
}

void ComMain::buildInsertItems()
{
    // InsertItemCount is inclusive and indexes insertCaptions without a bound check. The table has
    // 17 captions, so the count must be at most 16.
    for (int i = 1; i <= m_globals.InsertItemCount; ++i)
        MenuInsertText.append(addItem(MenuInsert, QString()));
    for (int i = 0; i <= m_globals.InsertItemCount; ++i) {
        const QString caption = QString::fromLatin1(insertCaptions[i]);
        MenuInsertText[i]->setText(caption);
        // The separator flag is set on every item, true or false, so "-" captions (indexes 1, 5,
        // 10 and 13) become lines while the rest are plain items.
        MenuInsertText[i]->setSeparator(caption == QLatin1String("-"));
    }
}
