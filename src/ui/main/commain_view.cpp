// The View menu: showing, hiding and restoring the content windows, and
// switching the folder's Help tab between the tips and the script.

#include "ui/main/commain.h"

#include "ui/main/doevents.h"

#include "ui/console/console.h"
#include "ui/script/scriptbox.h"
#include "ui/boards/boards.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"
#include "ui/windows/hbar.h"
#include "ui/windows/pixels.h"
#include "core/layout/layout.h"
#include "ui/windows/vbar.h"

#include <QAction>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>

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

} // namespace

Layout ComMain::currentLayout() const
{
    Layout l;
    l.W = ScaleWidth();
    l.H = ScaleHeight();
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

void ComMain::applyLayout(const Layout &l)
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
    MenuViewFolder->setChecked(l.folderVisible);
    MenuViewConsole->setChecked(l.consoleVisible);
    MenuViewBoard->setChecked(l.boardsVisible);
    // The window sizes just set are what the next resize compares against.
    m_resizeMemory.width = l.W;
    m_resizeMemory.height = l.H;
    m_layoutIsRestored = false;
}

// Live feedback while a bar is dragged: moves the two bars only.
void ComMain::moveBarsTo(double startX, double startY, double x, double y, BarSource source)
{
    Layout l = currentLayout();
    moveBars(l, startX, startY, x, y, source);
    m_vbar->setLeft(l.vbar.left);
    m_vbar->setHotSpotTop(l.hotSpotTop);
    m_hbar->setGeometry(px(l.hbar.left), px(l.hbar.top), qMax(0, px(l.hbar.width)), m_hbar->height());
    m_hbar->raise();
    m_vbar->raise();
}

// Places every window after a drag or a change of layout.
void ComMain::placeWindowsAtBars()
{
    Layout l = currentLayout();
    placeBars(l);
    applyLayout(l);
    m_console->focusInputBox();
}

// The picture size of the board on show, from its catalogue row; false when
// no board picture is shown.
bool ComMain::boardPicture(double &width, double &height) const
{
    const QString &tag = m_boards->Tag;
    const BoardEntry &row = m_globals.Catalogue[m_globals.CurrentImageIndex];
    width = row.ImageWidth;
    height = row.ImageHeight;
    return !tag.isEmpty() && tag != QLatin1String("Custom") && row.ImageWidth > 0;
}

void ComMain::MenuViewRestore_Click()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double outerWidth = qMin(9600.0, tw(avail.width()));
    const double outerHeight = qMin(7200.0, tw(avail.height()));
    showNormal();
    const QSize frameExtra = frameGeometry().size() - size();
    resize(px(outerWidth) - frameExtra.width(), px(outerHeight) - frameExtra.height());
    move(avail.topLeft());
    if (layout())
        layout()->activate();
    // Let the window system apply the new size before the columns are measured.
    DoEvents();
    if (isUnloaded())
        return; // closed meanwhile (the window is up from showNormal() on)

    restoreForCurrentSize();
    m_boards->SelectImage(false);
    m_layoutIsRestored = true; // the picture's fit is part of the restored layout
    MenuViewConsole->setChecked(true);
    MenuViewFolder->setChecked(true);
    MenuViewBoard->setChecked(true);
    m_console->focusInputBox();
}

void ComMain::MDIForm_Resize()
{
    if (isMinimized() || !m_vbar)
        return;
    Layout l = currentLayout();
    const double minW = minimumClientWidth(l);
    const double minH = minimumClientHeight(l);
    m_mdiArea->setMinimumSize(px(minW) + (m_mdiArea->width() - m_mdiArea->contentsRect().width()),
                              px(minH) + (m_mdiArea->height() - m_mdiArea->contentsRect().height()));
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
    applyLayout(l);
}

void ComMain::restoreForCurrentSize()
{
    Layout l = currentLayout();
    double width = 0, height = 0;
    const bool picture = boardPicture(width, height);
    restoreLayout(l, picture, width, height);
    applyLayout(l);
    m_layoutIsRestored = true;
}

void ComMain::MDIForm_MouseUp(double x, double y)
{
    switch (backgroundClick(currentLayout(), x, y)) {
    case BackgroundClick::Console:
        MenuViewConsole_Click();
        break;
    case BackgroundClick::Boards:
        MenuViewBoard_Click();
        break;
    case BackgroundClick::Folder:
        MenuViewFolder_Click();
        break;
    case BackgroundClick::None:
        break;
    }
}

void ComMain::MenuViewConsole_Click()
{
    if (MenuViewConsole->isChecked()) {
        m_console->close();
    } else {
        Layout l = currentLayout();
        showConsole(l);
        applyLayout(l);
    }
    m_console->focusInputBox();
}

void ComMain::MenuViewFolder_Click()
{
    if (MenuViewFolder->isChecked()) {
        m_folder->close();
    } else {
        GetHelpText(m_globals.CurrentBoardTag);
        Layout l = currentLayout();
        showFolder(l);
        applyLayout(l);
    }
    m_console->focusInputBox();
}

void ComMain::MenuViewBoard_Click()
{
    if (MenuViewBoard->isChecked()) {
        m_boards->close();
    } else {
        Layout l = currentLayout();
        double width = 0, height = 0;
        const bool picture = boardPicture(width, height);
        showBoards(l, picture, width, height);
        applyLayout(l);
    }
    m_console->focusInputBox();
}

void ComMain::MenuViewTips_Click()
{
    m_folder->HelpText->show();
    m_folder->HelpTitle->show();
    m_folder->ScriptText->hide();
    m_folder->FileEntry->hide();
    MenuViewTips->setEnabled(false);
    MenuViewScript->setEnabled(true);
    if (!m_folder->isVisible())
        MenuViewFolder_Click();
}

void ComMain::MenuViewScript_Click()
{
    m_folder->HelpText->hide();
    m_folder->HelpTitle->hide();
    m_folder->ScriptText->show();
    m_folder->FileEntry->show();
    MenuViewScript->setEnabled(false);
    MenuViewTips->setEnabled(true);
    if (!m_folder->isVisible())
        MenuViewFolder_Click();
}

bool ComMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdiArea->viewport()) {
        if (event->type() == QEvent::Resize) {
            MDIForm_Resize();
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            // A click on the background is a left press and release both on
            // the empty area. Events that a window or caption on it left
            // unhandled come here too, and must not count.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            const bool onBackground =
                mouse->button() == Qt::LeftButton && !m_mdiArea->viewport()->childAt(at);
            if (event->type() == QEvent::MouseButtonPress) {
                m_backgroundPressed = onBackground;
            } else if (std::exchange(m_backgroundPressed, false) && onBackground) {
                MDIForm_MouseUp(tw(at.x()), tw(at.y()));
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
