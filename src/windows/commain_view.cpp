// The View menu: showing, hiding and restoring the content windows, and
// switching the folder's Help tab between the tips and the script.

#include "app/commain.h"

#include "console/console.h"
#include "script/scriptbox.h"
#include "windows/boards.h"
#include "windows/clicklabel.h"
#include "windows/folder.h"
#include "windows/hbar.h"
#include "windows/pixels.h"
#include "windows/vbar.h"

#include <QAction>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScreen>

void ComMain::MenuViewRestore_Click()
{
    // Falls back to the primary screen, then to a 1024 by 768 area when there is no screen.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The outer size is at most 9600 by 7200 twips, which is 640 by 480 pixels at 96 DPI, and
    // never more than the available area.
    const double outerWidth = qMin(9600.0, tw(avail.width()));
    const double outerHeight = qMin(7200.0, tw(avail.height()));
    showNormal();
    // resize sets the client size, so the frame's extra size is subtracted to make the outer size
    // match the target.
    const QSize frameExtra = frameGeometry().size() - size();
    resize(px(outerWidth) - frameExtra.width(), px(outerHeight) - frameExtra.height());
    move(avail.topLeft());
    // Activating the layout settles the geometry before the scale size is read below.
    if (layout())
        layout()->activate();

    const double W = ScaleWidth();
    const double H = ScaleHeight();

    // The folder gets 28% of the width at full height; a W of 9000 gives 2520 twips.
    m_folder->setGeometry(0, 0, px(0.28 * W), px(H));
    m_folder->show();

    m_vbar->setHeight(H);
    m_vbar->setLeft(m_folder->Width());
    m_vbar->setTop(0);
    m_vbar->show();

    m_hbar->setLeft(m_vbar->Width() + m_vbar->Left());
    m_hbar->setWidth(W - m_hbar->Left());

    m_boards->setLeft(m_vbar->Width() + m_vbar->Left());
    // With no board chosen, the board window takes the horizontal bar's width and 2000 twips of
    // height; otherwise it keeps its size.
    if (m_boards->Tag.isEmpty() || m_boards->Tag == QLatin1String("Custom")) {
        m_boards->setWidth(m_hbar->Width());
        m_boards->setHeight(2000);
    }
    m_boards->SelectImage();
    // The board window's bottom lines up with the folder's, the horizontal bar sits just above it,
    // and the console fills the space from the top down to that bar.
    m_boards->setTop(m_folder->Height() - m_boards->Height());
    m_boards->show();

    m_hbar->setTop(m_boards->Top() - m_hbar->Height());
    m_hbar->show();
    // Only the value is set here; nothing re-places the bars in this method.
    m_vbar->HotSpotTop = m_hbar->Top();

    m_console->setGeometry(px(m_vbar->Width() + m_vbar->Left()), px(m_folder->Top()), px(m_hbar->Width()),
                           px(m_hbar->Top()));
    m_console->show();

    MenuViewConsole->setChecked(true);
    MenuViewFolder->setChecked(true);
    MenuViewBoard->setChecked(true);
    m_console->focusInputBox();
}

void ComMain::MenuViewConsole_Click()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    // A checked item means the console is closed; otherwise the item is checked and the console is
    // shown.
    if (MenuViewConsole->isChecked()) {
        m_console->close();
    } else {
        MenuViewConsole->setChecked(true);
        // A vertical bar at the right edge means the right column has no room, so the bar moves to
        // 28% of the width. Otherwise the console takes half the height. The test is an exact
        // equality of doubles.
        if (W - m_vbar->Width() != m_vbar->Left())
            m_console->setHeight(0.5 * H);
        else
            m_vbar->setLeft(0.28 * W);
        m_console->show();
        // The HotSpot follows the console's bottom before PlaceBars lays the bars out.
        m_vbar->HotSpotTop = m_console->Height();
        m_vbar->PlaceBars();
    }
    m_console->focusInputBox();
}

void ComMain::MenuViewFolder_Click()
{
    if (MenuViewFolder->isChecked()) {
        m_folder->close();
    } else {
        MenuViewFolder->setChecked(true);
        GetHelpText(m_globals.CurrentBoardTag);
        // The folder comes back at 28% of the width, and the vertical bar is placed just right of
        // it.
        m_folder->setWidth(0.28 * ScaleWidth());
        m_folder->show();
        m_vbar->setLeft(m_folder->Width());
        m_vbar->PlaceBars();
    }
    m_console->focusInputBox();
}

void ComMain::MenuViewBoard_Click()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    if (MenuViewBoard->isChecked()) {
        m_boards->close();
    } else {
        MenuViewBoard->setChecked(true);
        m_boards->show();
        // Same right-edge test as for the console. Otherwise the width fills the space right of
        // the bar, and the height is the frame plus a client height from the image's aspect ratio.
        // With a 400 by 300 image and a client width of 6000, the client height is 4500.
        if (W - m_vbar->Width() == m_vbar->Left()) {
            m_vbar->setLeft(0.28 * W);
        } else {
            const BoardEntry &row = m_globals.Catalogue[m_globals.CurrentImageIndex];
            m_boards->setWidth(W - m_vbar->Width() - m_vbar->Left());
            // A row with no positive image width keeps its current height, and the ratio is not
            // computed.
            if (row.ImageWidth > 0)
                m_boards->setHeight(m_boards->Height() - m_boards->ScaleHeight()
                                    + m_boards->ScaleWidth() * row.ImageHeight / row.ImageWidth);
            m_boards->setTop(H - m_boards->Height());
        }
        // The HotSpot goes just above the board window, by the height of the horizontal bar.
        m_vbar->HotSpotTop = m_boards->Top() - m_hbar->Height();
        m_vbar->PlaceBars();
    }
    m_console->focusInputBox();
}

void ComMain::MenuViewTips_Click()
{
    m_folder->HelpText->show();
    m_folder->HelpTitle->show();
    m_folder->ScriptText->hide();
    m_folder->FileEntry->hide();
    // The Tips and Script handlers swap the folder's widgets and disable the item for the view now
    // showing; a hidden folder is opened through the Folder handler.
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
