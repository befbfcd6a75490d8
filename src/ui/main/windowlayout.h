// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/layout/layout.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

class Boards;
class Console;
class Folder;
class Hbar;
class QAction;
class QMainWindow;
class QMdiArea;
class QTimer;
class Vbar;
struct Globals;

// The arrangement of the content windows in the main window's client area:
// the bars' drags, the main window's resize, Restore Layout, the View menu's
// show and hide commands, and the switch of the folder's Help tab between
// the tips and the script. The arithmetic is the core's (core/layout); this
// reads the windows into a Layout and puts the result back on screen.
class WindowLayout : public QObject
{
    Q_OBJECT
public:
    struct Windows
    {
        Folder *folder = nullptr;
        Console *console = nullptr;
        Boards *boards = nullptr;
        Hbar *hbar = nullptr;
        Vbar *vbar = nullptr;
    };
    // The View menu's items whose check marks and enabled states follow the
    // windows.
    struct ViewItems
    {
        QAction *board = nullptr;
        QAction *console = nullptr;
        QAction *folder = nullptr;
        QAction *tips = nullptr;
        QAction *script = nullptr;
    };

    // area is window's client area; the windows live in it.
    WindowLayout(QMainWindow &window, QMdiArea &area, Globals &globals, const Windows &windows,
                 const ViewItems &items, QObject *parent = nullptr);

    Layout current() const;
    void apply(const Layout &layout);

    // Live feedback while a bar is dragged: moves the two bars only.
    void moveBarsTo(double startX, double startY, double x, double y, BarSource source);
    // Places every window where the bars now are.
    void placeWindowsAtBars();

    // Start-up: the main window where the user last put it and at the size
    // they gave it, where that still lies on a screen; otherwise (and for a
    // user who never moved it) as Restore Layout places it. The windows in
    // their first places either way.
    void startUp();
    // Restore Layout: the main window on the whole screen, the windows in
    // their first places; the place the user gave the main window is
    // forgotten.
    void restore();
    // The main window's client area has a new size.
    void clientResized();
    // A click on the empty background (client coordinates, twips).
    void backgroundClicked(double x, double y);

    // The View menu's check items: each hides its window when it is shown
    // and shows it when it is hidden.
    void toggleConsole();
    void toggleFolder();
    void toggleBoards();
    // The folder's Help tab shows the setup tips, or the script.
    void showTips();
    void showScript();

    // The user closed a window (it is hidden already): the others take its
    // place.
    void consoleClosed();
    void folderClosed();

signals:
    // The tips for this board tag should be written into the folder (before
    // the folder shows again).
    void tipsWanted(const QString &tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True once the windows are gone (shutdown).
    bool windowsGone() const;
    bool boardPicture(double &width, double &height) const;
    void restoreForCurrentSize();
    // The main window placed as the program places it; false when the
    // windows went meanwhile.
    bool placeAsDesigned();
    void finishRestore();
    // The main window's place and size, remembered after the user changed them.
    void rememberPlace();
    void closed(QAction *item, void (*rule)(Layout &));

    QMainWindow &m_window;
    QMdiArea &m_area;
    // The area's viewport, whose events are watched. Kept apart from the
    // area: while the area is being destroyed its viewport still sends
    // events, and the area may then no longer be asked for anything.
    QPointer<QWidget> m_viewport;
    Globals &m_globals;
    QPointer<Folder> m_folder;
    QPointer<Console> m_console;
    QPointer<Boards> m_boards;
    QPointer<Hbar> m_hbar;
    QPointer<Vbar> m_vbar;
    ViewItems m_items;

    ResizeMemory m_resizeMemory;
    bool m_layoutIsRestored = false;  // the layout is as Restore Layout made it, for the size it had
    bool m_backgroundPressed = false; // a left press on the empty background, not yet released
    // The program places the main window: its moves and resizes are not the
    // user's, nor are those by which the window manager answers the
    // placement. Placing ends once the window has kept its place for
    // m_settling's interval after the program's last step.
    bool m_placing = false;
    QTimer *m_settling = nullptr;
    // Where the place is remembered. Kept open: a drag moves the window many
    // times a second, and the settings reach the disk once, from the event
    // loop, rather than at every move.
    QSettings m_remembered;
    void beginPlacing();
    void endPlacing();
};
