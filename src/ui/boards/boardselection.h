// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Boards;
class ComSettings;
class Console;
class Dialog;
class Folder;
struct Globals;

// Choosing a board: marking it in the menu, the folder, the picture and the
// tips, asking whether to revert while the port is open, and applying the
// catalogue row to the communication settings. The main window keeps the
// Board/Chip menu and the settings commands; this class asks for them through
// its signals, which must be connected directly (each is expected to have
// run when emit returns).
class BoardSelection : public QObject
{
    Q_OBJECT
public:
    BoardSelection(Globals &globals, ComSettings &comSettings, Dialog *dialog, Folder *folder, Boards *boards,
                   Console *console, std::function<bool()> downloadBusy, QObject *parent = nullptr);

    // Index is a catalogue row that is not a separator.
    void choose(int index);

    // The row last applied; -1 (read as row 0, "Custom") until one is.
    int openedBoardIndex() const { return m_openedBoardIndex; }

signals:
    // The Board/Chip menu shows row as the chosen one.
    void boardMarked(int row);
    // The tips of tag belong in the Help tab now.
    void tipsWanted(const QString &tag);
    // The Help tab shows the tips rather than the script.
    void tipsViewWanted();
    // The address frame, then the com frame, shown for the user to confirm.
    void addressFrameWanted();
    void comFrameWanted();
    // The settings changed; the status line follows.
    void settingsChanged();
    // The board picture window changed what it shows; the windows are placed
    // again at the bars.
    void windowsToPlace();

private:
    // The marking steps. When the user reverts, bd becomes the row to go back to.
    void mark(int &bd, const QString &previousPicture, bool &reverted, bool mayAsk);
    bool askToRevert(int bd);
    void apply(int bd);

    Globals &m_globals;
    ComSettings &m_comSettings;
    Dialog *m_dialog = nullptr;
    Folder *m_folder = nullptr;
    Boards *m_boards = nullptr;
    Console *m_console = nullptr;
    std::function<bool()> m_downloadBusy;
    int m_openedBoardIndex = -1;
};
