// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/consolerig.h"

#include "core/boards/boardcatalogue.h"
#include "ui/console/consolebox.h"
#include "ui/windows/clicklabel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

ConsoleRig::ConsoleRig()
{
    // The pseudo-terminal was made by the member initialiser; its slave path is published here as
    // COM1.
    qputenv("VANTOR_COM1", pty->slavePath().toLocal8Bit());
    // Checkable so that its checked state carries the auto CR setting that ComSettings was given
    // the address of.
    autoCr.setCheckable(true);
    autoCr.setChecked(true);
    area.resize(800, 600);
    area.addSubWindow(console);
    area.show();
    console->show();
    console->resize(640, 400);
}

Globals ConsoleRig::globalsWithCatalogue()
{
    // Static because it runs in the initialiser of globals, before the rig's later members exist;
    // each rig builds its own catalogue.
    Globals g;
    g.Catalogue = buildBoardCatalogue();
    return g;
}

void ConsoleRig::replaceDevice()
{
    // The new terminal is made before the assignment destroys the old one; COM1 then names the new
    // slave.
    pty = std::make_unique<Pty>();
    qputenv("VANTOR_COM1", pty->slavePath().toLocal8Bit());
}

void ConsoleRig::clickReceiveCaption() const
{
    QTest::mouseClick(control<ClickLabel>(console, "receiveCaption"), Qt::LeftButton);
}

QMenu *openReceiveMenu(Console *console)
{
    auto *box = control<ConsoleBox>(console, "receiveWindow");
    const QPoint where(20, 20);
    QTest::mousePress(box->viewport(), Qt::RightButton, {}, where);
    QContextMenuEvent request(QContextMenuEvent::Mouse, where, box->viewport()->mapToGlobal(where));
    QApplication::sendEvent(box->viewport(), &request);
    QTest::mouseRelease(box->viewport(), Qt::RightButton, {}, where);
    QMenu *menu = nullptr;
    // A lambda, because the QTest checks return from the function they are in when they fail; the
    // outcome is read from currentTestFailed instead.
    [&] {
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QCOMPARE(menu->objectName(), QStringLiteral("receiveMenu"));
    }();
    return QTest::currentTestFailed() ? nullptr : menu;
}
