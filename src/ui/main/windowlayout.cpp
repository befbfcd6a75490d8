// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/windowlayout.h"

#include "session/doevents.h"

#include "core/program/globals.h"
#include "ui/boards/boards.h"
#include "ui/console/console.h"
#include "ui/windows/folder.h"
#include "ui/windows/hbar.h"
#include "ui/windows/pixels.h"
#include "ui/windows/vbar.h"

#include <QAction>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace {

TwipRect rectOf(const ChildWindow *w)
{
    return {w->Left(), w->Top(), w->Width(), w->Height()};
}

void place(ChildWindow *w, const TwipRect &r)
{
    const QRect target(px(r.left), px(r.top), qMax(0, px(r.width)), qMax(0, px(r.height)));
    if (w->geometry() != target)
        w->setGeometry(target);
}

void showOrHide(ChildWindow *w, bool visible)
{
    if (visible && w->isHidden())
        w->show();
    else if (!visible && !w->isHidden())
        w->hide();
}

// Where the main window's place and size are remembered: the window's
// normal geometry (without the window manager's frame, in the virtual
// desktop's pixels) and whether it was maximized.
const QString PlaceKey = QStringLiteral("MainWindow/place");
const QString MaximizedKey = QStringLiteral("MainWindow/maximized");

// A remembered place is used only where enough of it lies on a screen that
// exists now to take hold of it: its top strip, where the title bar is.
bool onAScreen(const QRect &place)
{
    if (!place.isValid())
        return false;
    const QRect top(place.left(), place.top(), place.width(), qMin(place.height(), 32));
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(top);
        if (shared.width() >= qMin(64, place.width()) && shared.height() >= qMin(16, top.height()))
            return true;
    }
    return false;
}

} // namespace

WindowLayout::WindowLayout(QMainWindow &window, QMdiArea &area, Globals &globals, const Windows &windows,
                           const ViewItems &items, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_area(area)
    , m_globals(globals)
    , m_folder(windows.folder)
    , m_console(windows.console)
    , m_boards(windows.boards)
    , m_hbar(windows.hbar)
    , m_vbar(windows.vbar)
    , m_items(items)
{
    m_viewport = m_area.viewport();
    m_viewport->installEventFilter(this);
    m_window.installEventFilter(this);
    m_settling = new QTimer(this);
    m_settling->setObjectName(QStringLiteral("mainPlaceSettling"));
    m_settling->setSingleShot(true);
    m_settling->setInterval(400);
    connect(m_settling, &QTimer::timeout, this, [this] { m_placing = false; });
}

void WindowLayout::beginPlacing()
{
    m_settling->stop();
    m_placing = true;
}

void WindowLayout::endPlacing()
{
    m_settling->start();
}

bool WindowLayout::windowsGone() const
{
    return !m_folder || !m_console || !m_boards || !m_hbar || !m_vbar;
}

Layout WindowLayout::current() const
{
    Layout l;
    l.W = tw(m_area.contentsRect().width());
    l.H = tw(m_area.contentsRect().height());
    l.folder = rectOf(m_folder);
    l.console = rectOf(m_console);
    l.boards = rectOf(m_boards);
    l.vbar = rectOf(m_vbar);
    l.hbar = rectOf(m_hbar);
    l.hotSpotTop = m_vbar->hotSpotTop();
    l.folderVisible = !m_folder->isHidden();
    l.consoleVisible = !m_console->isHidden();
    l.boardsVisible = !m_boards->isHidden();
    l.minFolderWidth = m_globals.MinFolderWidth;
    l.minConsoleWidth = m_globals.MinConsoleWidth;
    l.minConsoleHeight = m_globals.MinConsoleHeight;
    l.boardsFrameWidth = m_boards->Width() - m_boards->ScaleWidth();
    l.boardsFrameHeight = m_boards->Height() - m_boards->ScaleHeight();
    return l;
}

void WindowLayout::apply(const Layout &l)
{
    place(m_vbar, l.vbar);
    place(m_hbar, l.hbar);
    place(m_folder, l.folder);
    place(m_console, l.console);
    place(m_boards, l.boards);
    m_vbar->setHotSpotTop(l.hotSpotTop);
    showOrHide(m_vbar, true);
    showOrHide(m_hbar, true);
    showOrHide(m_folder, l.folderVisible);
    showOrHide(m_console, l.consoleVisible);
    showOrHide(m_boards, l.boardsVisible);
    m_items.folder->setChecked(l.folderVisible);
    m_items.console->setChecked(l.consoleVisible);
    m_items.board->setChecked(l.boardsVisible);
    // The window sizes just set are what the next resize compares against.
    m_resizeMemory.width = l.W;
    m_resizeMemory.height = l.H;
    m_layoutIsRestored = false;
}

void WindowLayout::moveBarsTo(double startX, double startY, double x, double y, BarSource source)
{
    Layout l = current();
    moveBars(l, startX, startY, x, y, source);
    m_vbar->setLeft(l.vbar.left);
    m_vbar->setHotSpotTop(l.hotSpotTop);
    m_hbar->setGeometry(px(l.hbar.left), px(l.hbar.top), qMax(0, px(l.hbar.width)), m_hbar->height());
    m_hbar->raise();
    m_vbar->raise();
}

void WindowLayout::placeWindowsAtBars()
{
    Layout l = current();
    placeBars(l);
    apply(l);
    m_console->focusInputBox();
}

// The picture size of the board on show, from its catalogue row; false when
// no board picture is shown.
bool WindowLayout::boardPicture(double &width, double &height) const
{
    const QString tag = m_boards->tag();
    const BoardEntry &row = m_globals.Catalogue[m_globals.CurrentImageIndex];
    width = row.ImageWidth;
    height = row.ImageHeight;
    return !tag.isEmpty() && tag != QLatin1String("Custom") && row.ImageWidth > 0;
}

bool WindowLayout::placeAsDesigned()
{
    const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double outerWidth = qMin(9600.0, tw(avail.width()));
    const double outerHeight = qMin(7200.0, tw(avail.height()));
    m_window.showNormal();
    const QSize frameExtra = m_window.frameGeometry().size() - m_window.size();
    m_window.resize(px(outerWidth) - frameExtra.width(), px(outerHeight) - frameExtra.height());
    m_window.move(avail.topLeft());
    if (m_window.layout())
        m_window.layout()->activate();
    // Let the window system apply the new size before the columns are measured.
    DoEvents();
    return !windowsGone(); // closed meanwhile (the window is up from showNormal() on)
}

void WindowLayout::finishRestore()
{
    restoreForCurrentSize();
    m_boards->SelectImage(false);
    m_layoutIsRestored = true; // the picture's fit is part of the restored layout
    m_items.console->setChecked(true);
    m_items.folder->setChecked(true);
    m_items.board->setChecked(true);
    m_console->focusInputBox();
}

void WindowLayout::startUp()
{
    const QRect place = m_remembered.value(PlaceKey).toRect();
    const bool maximized = m_remembered.value(MaximizedKey, false).toBool();
    beginPlacing();
    const auto placed = qScopeGuard([this] { endPlacing(); });
    if (!placeAsDesigned())
        return;
    if (onAScreen(place)) {
        m_window.setGeometry(place);
        if (maximized)
            m_window.showMaximized();
        DoEvents();
        if (windowsGone())
            return;
    }
    finishRestore();
}

void WindowLayout::restore()
{
    m_remembered.remove(PlaceKey);
    m_remembered.remove(MaximizedKey);
    beginPlacing();
    const auto placed = qScopeGuard([this] { endPlacing(); });
    if (placeAsDesigned())
        finishRestore();
}

void WindowLayout::rememberPlace()
{
    m_remembered.setValue(PlaceKey, m_window.normalGeometry());
    m_remembered.setValue(MaximizedKey, m_window.isMaximized());
}

void WindowLayout::clientResized()
{
    if (m_window.isMinimized() || windowsGone())
        return;
    Layout l = current();
    const double minW = minimumClientWidth(l);
    const double minH = minimumClientHeight(l);
    m_area.setMinimumSize(px(minW) + (m_area.width() - m_area.contentsRect().width()),
                          px(minH) + (m_area.height() - m_area.contentsRect().height()));
    // Under a window manager the client size is final only after the window
    // is on screen with its frame, after Restore Layout has measured it. As
    // long as nothing has changed the restored layout, a new size gets the
    // restored layout for that size: the windows then fill the client area
    // exactly as Restore Layout means them to.
    if (m_layoutIsRestored) {
        restoreForCurrentSize();
        return;
    }
    mainResize(l, m_resizeMemory);
    apply(l);
}

void WindowLayout::restoreForCurrentSize()
{
    Layout l = current();
    double width = 0, height = 0;
    const bool picture = boardPicture(width, height);
    restoreLayout(l, picture, width, height);
    apply(l);
    m_layoutIsRestored = true;
}

void WindowLayout::backgroundClicked(double x, double y)
{
    switch (backgroundClick(current(), x, y)) {
    case BackgroundClick::Console:
        toggleConsole();
        break;
    case BackgroundClick::Boards:
        toggleBoards();
        break;
    case BackgroundClick::Folder:
        toggleFolder();
        break;
    case BackgroundClick::None:
        break;
    }
}

void WindowLayout::toggleConsole()
{
    if (m_items.console->isChecked()) {
        m_console->close();
    } else {
        Layout l = current();
        showConsole(l);
        apply(l);
    }
    m_console->focusInputBox();
}

void WindowLayout::toggleFolder()
{
    if (m_items.folder->isChecked()) {
        m_folder->close();
    } else {
        emit tipsWanted(m_globals.CurrentBoardTag);
        Layout l = current();
        showFolder(l);
        apply(l);
    }
    m_console->focusInputBox();
}

void WindowLayout::toggleBoards()
{
    if (m_items.board->isChecked()) {
        m_boards->close();
    } else {
        Layout l = current();
        double width = 0, height = 0;
        const bool picture = boardPicture(width, height);
        showBoards(l, picture, width, height);
        apply(l);
    }
    m_console->focusInputBox();
}

void WindowLayout::showTips()
{
    m_folder->showTips();
    m_items.tips->setEnabled(false);
    m_items.script->setEnabled(true);
    if (!m_folder->isVisible())
        toggleFolder();
}

void WindowLayout::showScript()
{
    m_folder->showScript();
    m_items.script->setEnabled(false);
    m_items.tips->setEnabled(true);
    if (!m_folder->isVisible())
        toggleFolder();
}

void WindowLayout::closed(QAction *item, void (*rule)(Layout &))
{
    item->setChecked(false);
    if (m_globals.AppClosing)
        return;
    Layout l = current();
    rule(l);
    apply(l);
}

void WindowLayout::consoleClosed()
{
    // Closing only hides the console; the other windows take its place.
    closed(m_items.console, closeConsole);
}

void WindowLayout::folderClosed()
{
    closed(m_items.folder, closeFolder);
}

bool WindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    // A move or resize of the shown main window that the program did not
    // make is the user's (through the window manager): remembered for the
    // next start. A minimized window keeps the place it had.
    if (watched == &m_window
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::WindowStateChange)) {
        if (m_placing) {
            if (m_settling->isActive())
                m_settling->start();
        } else if (m_window.isVisible() && !m_window.isMinimized()) {
            rememberPlace();
        }
    }
    if (m_viewport && watched == m_viewport) {
        if (event->type() == QEvent::Resize) {
            clientResized();
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            // A click on the background is a left press and release both on
            // the empty area. Events that a window or caption on it left
            // unhandled come here too, and must not count.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            const bool onBackground = mouse->button() == Qt::LeftButton && !m_viewport->childAt(at);
            if (event->type() == QEvent::MouseButtonPress) {
                m_backgroundPressed = onBackground;
            } else if (std::exchange(m_backgroundPressed, false) && onBackground) {
                backgroundClicked(tw(at.x()), tw(at.y()));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
