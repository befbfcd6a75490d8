/*
 * The board window shows the start instructions in a word-wrapped label that fills its client
 * area, and once a board is chosen it takes the catalogue row's caption as its title and hides the
 * instructions. It also renders catalogue artwork to pixmaps at their own size. Closing it by hand
 * hides it instead, unchecks its menu item and re-places the bars, unless the application is
 * closing.
 */
#include "windows/boards.h"

#include "app/commain.h"
#include "console/console.h"
#include "windows/hbar.h"
#include "windows/vbar.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

Boards::Boards(ComMain *main)
    : ChildWindow(main)
{
    setWindowTitle(QStringLiteral("Quellith Proto Board"));
    StartLabel = new QLabel(client());
    StartLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StartLabel->setWordWrap(true);
    StartLabel->setMargin(8);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StartLabel);
    Form_Load();
}

void Boards::Form_Load()
{
    // The label shows the text with the program's LineEnd turned into newlines, while the
    // "caption" property keeps the text with LineEnd as built.
    const QString &le = m_globals.LineEnd;
    const QString text = QStringLiteral("1. Connect your board to the Com Port. ") + le
        + QStringLiteral("2. Select your board from the Board/Chip Menu or from within a ") + le
        + QStringLiteral("      Board Folder tab.  Board-specific Com parameters will be loaded. ") + le
        + QStringLiteral("3. Change the Address or Com port parameters only if necessary. ") + le
        + QStringLiteral("4. Ready to enter data.  Press Enter <cr> to send string out Com port.");
    StartLabel->setText(QString(text).replace(le, QStringLiteral("\n")));
    StartLabel->setProperty("caption", text);
    StartLabel->show();
}

QPixmap Boards::boardPicture(int row)
{
    const QString file = QStringLiteral(":/boards/row%1.svg").arg(row, 2, 10, QLatin1Char('0'));
    if (!QFile::exists(file))
        return QPixmap();
    // The pixmap is cleared to transparent first, so areas the artwork leaves bare stay
    // see-through.
    QSvgRenderer renderer(file);
    QPixmap pixmap(renderer.defaultSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

void Boards::showStartInstructions()
{
    setWindowTitle(QStringLiteral("Quellith Proto Board"));
    StartLabel->show();
}

void Boards::SelectImage()
{
    // An empty tag or "Custom" leaves the instructions and title as they are, but the help text is
    // fetched either way.
    if (!Tag.isEmpty() && Tag != QLatin1String("Custom")) {
        // CurrentImageIndex must be a valid index into Catalogue.
        const int k = m_globals.CurrentImageIndex;
        StartLabel->hide();
        setWindowTitle(m_globals.Catalogue[k].Caption);
    }
    m_main->GetHelpText(m_globals.CurrentBoardTag);
}

void Boards::Form_QueryUnload(bool &cancel)
{
    m_main->MenuViewBoard->setChecked(false);
    hide();
    if (m_globals.AppClosing)
        return;
    // Unless the application is closing, the close is cancelled, so the window is only hidden.
    cancel = true;
    Vbar *vbar = m_main->vbar();
    // The HotSpot goes to the bottom, less the height of the horizontal bar. When the console is
    // hidden as well, the vertical bar moves to the right edge before the bars are placed.
    vbar->HotSpotTop = m_main->ScaleHeight() - m_main->hbar()->Height();
    if (!m_main->console()->isVisible())
        vbar->setLeft(m_main->ScaleWidth() - vbar->Width());
    vbar->PlaceBars();
}
