// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/menus.h"

#include <QAction>
#include <QMenu>
#include <QTest>

bool chooseMenuItem(QAction *item)
{
    QMenu *menu = nullptr;
    // The first holder that is a menu is used; other holders, such as toolbars, are passed over.
    for (QObject *holder : item->associatedObjects()) {
        menu = qobject_cast<QMenu *>(holder);
        if (menu)
            break;
    }
    if (!menu)
        qFatal("menu item \"%s\" is in no menu", qPrintable(item->text()));

    menu->popup(QPoint(0, 0));
    if (!QTest::qWaitForWindowExposed(menu))
        qFatal("menu of \"%s\" did not open", qPrintable(item->text()));
    const QRect place = menu->actionGeometry(item);
    // Enabled and visible are read only once the menu is open, because opening lets it prepare its
    // items; an empty rectangle leaves nowhere to click.
    if (!item->isEnabled() || !item->isVisible() || place.isEmpty()) {
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
    // Choosing an item closes its menu.
    if (menu->isVisible()) // the click did not choose it
        qFatal("menu item \"%s\" did not take the click", qPrintable(item->text()));
    return true;
}

void openAndCloseMenu(QMenu *menu)
{
    menu->popup(QPoint(0, 0));
    if (!QTest::qWaitForWindowExposed(menu))
        qFatal("menu \"%s\" did not open", qPrintable(menu->title()));
    menu->close();
}
