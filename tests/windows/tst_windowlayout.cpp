// SPDX-License-Identifier: GPL-3.0-or-later
// The content windows tile the main window's client area: at start, after
// Restore Layout, after the window manager resizes the main window, and
// after a board with a tall picture is chosen; and the main window starts
// where the user last put it. Runs on the offscreen
// platform, and again on a virtual display under a window manager, where the
// frame and the final size arrive only after the window is shown.

#include "ui/main/commain.h"
#include "ui/main/mainmenus.h"
#include "common/controls.h"
#include "common/menus.h"
#include "common/settingsfolder.h"
#include "common/programrig.h"
#include "ui/console/console.h"
#include "ui/boards/boards.h"
#include "ui/windows/folder.h"
#include "ui/windows/hbar.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/vbar.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Outer rectangles of the windows, in the client area's pixels.
QRect outer(const QWidget *w)
{
    return w->geometry();
}

// Empty when the five windows fill the client area edge to edge (a pixel of
// rounding allowed); otherwise what is wrong.
QString tilingFault(const ComMain &main)
{
    const QSize area = qobject_cast<QMdiArea *>(main.centralWidget())->viewport()->size();
    const QRect f = outer(main.folder()), v = outer(main.vbar()), c = outer(main.console()),
                h = outer(main.hbar()), b = outer(main.boards());
    const auto near = [](int a, int b) { return qAbs(a - b) <= 1; };
    struct Check
    {
        const char *what;
        int got;
        int want;
    } checks[] = {
        {"folder left", f.left(), 0},
        {"folder top", f.top(), 0},
        {"folder bottom", f.bottom() + 1, area.height()},
        {"bar after folder", v.left(), f.right() + 1},
        {"bar bottom", v.bottom() + 1, area.height()},
        {"console after bar", c.left(), v.right() + 1},
        {"console top", c.top(), 0},
        {"console right", c.right() + 1, area.width()},
        {"split bar under console", h.top(), c.bottom() + 1},
        {"split bar right", h.right() + 1, area.width()},
        {"image window under split bar", b.top(), h.bottom() + 1},
        {"image window right", b.right() + 1, area.width()},
        {"image window bottom", b.bottom() + 1, area.height()},
    };
    QStringList faults;
    for (const Check &k : checks)
        if (!near(k.got, k.want))
            faults << QStringLiteral("%1: %2, not %3").arg(QLatin1String(k.what)).arg(k.got).arg(k.want);
    if (!faults.isEmpty())
        faults.prepend(QStringLiteral("client area %1x%2").arg(area.width()).arg(area.height()));
    return faults.join(QStringLiteral("; "));
}

// Lets the window system (and a window manager) finish placing and sizing
// the main window, and the program answer it.
void settle(ComMain &main)
{
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QSize last;
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        if (qobject_cast<QMdiArea *>(main.centralWidget())->viewport()->size() == last && i > 3)
            break;
        last = qobject_cast<QMdiArea *>(main.centralWidget())->viewport()->size();
    }
}

int pixelsOf(double twips)
{
    return qRound(twips * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 1440.0);
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void startFillsTheClientArea();
    void restoreFillsTheClientArea();
    void resizeKeepsTheTiling();
    void tallPictureLeavesTheConsoleItsMinimum_data();
    void tallPictureLeavesTheConsoleItsMinimum();
    void onlyALeftClickOnTheEmptyBackgroundCounts_data();
    void onlyALeftClickOnTheEmptyBackgroundCounts();
    void splitMarkerIsRedAndDragsBothSplits();
    void closedConsoleLeavesTheColumnToTheImageWindow();
    void startsWhereTheUserLeftIt_data();
    void startsWhereTheUserLeftIt();
    void restoreLayoutForgetsThePlace();
    void placeOffEveryScreenIsNotUsed_data();
    void placeOffEveryScreenIsNotUsed();
};

// Each test starts as a new user does: nothing remembered.
void TestWindowLayout::init()
{
    useOwnSettingsFolder();
    QSettings().clear();
}

void TestWindowLayout::startFillsTheClientArea()
{
    ProgramRig r;
    settle(*r.main);
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
    // Laid out for the client area the window really has: the image window
    // has its restored height (no board picture at start), so the start
    // instructions are not cut.
    QVERIFY2(qAbs(r.main->boards()->height() - pixelsOf(2000)) <= 1,
             qPrintable(QStringLiteral("image window %1 px high, not %2").arg(r.main->boards()->height()).arg(pixelsOf(2000))));
}

void TestWindowLayout::restoreFillsTheClientArea()
{
    ProgramRig r;
    settle(*r.main);
    r.main->resize(r.main->size() + QSize(120, 90));
    settle(*r.main);
    r.main->menus().MenuViewRestore->trigger();
    settle(*r.main);
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
}

// Resizing keeps the windows tiled: a restored layout is restored for the
// new size; one the user has changed (a split moved) keeps its shares.
void TestWindowLayout::resizeKeepsTheTiling()
{
    ProgramRig r;
    settle(*r.main);
    for (const QSize grow : {QSize(200, 150), QSize(-100, -60)}) {
        r.main->resize(r.main->size() + grow);
        settle(*r.main);
        QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
        QVERIFY(qAbs(r.main->boards()->height() - pixelsOf(2000)) <= 1);
    }
    QLabel *marker = r.main->vbar()->findChild<QLabel *>(QStringLiteral("hotSpot"));
    QTest::mousePress(marker, Qt::LeftButton, {}, marker->rect().center());
    QTest::mouseMove(marker, marker->rect().center() + QPoint(30, -40));
    QTest::mouseRelease(marker, Qt::LeftButton, {}, marker->rect().center() + QPoint(30, -40));
    const double share = double(r.main->folder()->width()) / qobject_cast<QMdiArea *>(r.main->centralWidget())->viewport()->width();
    r.main->resize(r.main->size() + QSize(300, 200));
    settle(*r.main);
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
    QVERIFY(qAbs(double(r.main->folder()->width()) / qobject_cast<QMdiArea *>(r.main->centralWidget())->viewport()->width() - share) < 0.01);
}

void TestWindowLayout::tallPictureLeavesTheConsoleItsMinimum_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("board");
    QTest::newRow("640x480, VQB890") << QSize(640, 480) << QStringLiteral("VQB890 with VQ870");
    QTest::newRow("1024x768, VQB890") << QSize(1024, 768) << QStringLiteral("VQB890 with VQ870");
}

void TestWindowLayout::tallPictureLeavesTheConsoleItsMinimum()
{
    QFETCH(QSize, size);
    QFETCH(QString, board);
    ProgramRig r;
    settle(*r.main);
    const QSize frame = r.main->frameGeometry().size() - r.main->size();
    r.main->resize(size - frame);
    settle(*r.main);
    QAction *item = nullptr;
    for (QAction *a : r.main->menus().MenuBoardType)
        if (menuCaption(a) == board)
            item = a;
    QVERIFY(item);
    item->trigger();
    settle(*r.main);
    QCOMPARE(r.g().CurrentBoardTag.isEmpty(), false);
    QVERIFY2(r.main->console()->height() >= pixelsOf(r.g().MinConsoleHeight),
             qPrintable(QStringLiteral("console %1 px").arg(r.main->console()->height())));
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));

    r.main->menus().MenuViewRestore->trigger();
    settle(*r.main);
    QVERIFY2(r.main->console()->height() >= pixelsOf(r.g().MinConsoleHeight),
             qPrintable(QStringLiteral("console %1 px after Restore Layout").arg(r.main->console()->height())));
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
}

// A left click on the bare background where the console stands acts on the
// console (the View menu's command); clicks on the windows' own captions and
// texts never reach the background, and only the left button clicks.
void TestWindowLayout::onlyALeftClickOnTheEmptyBackgroundCounts_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("counts");
    for (const char *target : {"console caption", "folder tab", "image window text"}) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::addRow("%s, button %d", target, int(button)) << QString::fromLatin1(target) << button << false;
    }
    QTest::newRow("bare background, left") << "background" << Qt::LeftButton << true;
    QTest::newRow("bare background, right") << "background" << Qt::RightButton << false;
    QTest::newRow("bare background, middle") << "background" << Qt::MiddleButton << false;
}

void TestWindowLayout::onlyALeftClickOnTheEmptyBackgroundCounts()
{
    QFETCH(QString, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, counts);
    ProgramRig r;
    settle(*r.main);
    QWidget *widget = nullptr;
    QPoint at;
    if (target == QLatin1String("background")) {
        // The console's place laid bare, as while it is being moved.
        at = r.main->console()->geometry().center();
        r.main->console()->hide();
        widget = qobject_cast<QMdiArea *>(r.main->centralWidget())->viewport();
        QVERIFY(!widget->childAt(at));
    } else {
        widget = target == QLatin1String("console caption") ? control<QWidget>(r.main->console(), "transmitCaption")
            : target == QLatin1String("folder tab")          ? r.main->folder()->findChild<QWidget *>(QStringLiteral("tabCaption1"))
                                                             : control<QWidget>(r.main->boards(), "boardStartLabel");
        QVERIFY(widget->isVisible());
        at = widget->rect().center();
    }
    QTest::mouseClick(widget, button, {}, at);
    // The console's command closes it: its check mark goes.
    QCOMPARE(r.main->menus().MenuViewConsole->isChecked(), !counts);
    if (target != QLatin1String("background"))
        QVERIFY(r.main->console()->isVisible());
    QVERIFY(r.main->folder()->isVisible());
    QVERIFY(r.main->boards()->isVisible());
}

// The marker on the vertical bar is red on screen, and dragging it moves
// both splits.
void TestWindowLayout::splitMarkerIsRedAndDragsBothSplits()
{
    ProgramRig r;
    settle(*r.main);
    Vbar *bar = r.main->vbar();
    QLabel *marker = bar->findChild<QLabel *>(QStringLiteral("hotSpot"));
    const QImage face = bar->grab().toImage();
    const QPoint middle = marker->mapTo(bar, marker->rect().center());
    QCOMPARE(face.pixelColor(middle), QColor(Qt::red));

    const double left = bar->Left();
    const int splitTop = r.main->hbar()->geometry().top();
    QTest::mousePress(marker, Qt::LeftButton, {}, marker->rect().center());
    QTest::mouseMove(marker, marker->rect().center() + QPoint(40, 30));
    QTest::mouseRelease(marker, Qt::LeftButton, {}, marker->rect().center() + QPoint(40, 30));
    QVERIFY2(bar->Left() > left, qPrintable(QStringLiteral("bar at %1 twips, was %2").arg(bar->Left()).arg(left)));
    QVERIFY2(r.main->hbar()->geometry().top() > splitTop,
             qPrintable(QStringLiteral("split at %1 px, was %2").arg(r.main->hbar()->geometry().top()).arg(splitTop)));
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
}

// Closing the console only hides it, and its menu item says so; with the
// image window still there, that takes the whole right-hand column.
void TestWindowLayout::closedConsoleLeavesTheColumnToTheImageWindow()
{
    ProgramRig r;
    QVERIFY(!r.console()->close());
    QVERIFY(!r.console()->isVisible());
    QVERIFY(!r.main->menus().MenuViewConsole->isChecked());
    QVERIFY(r.main->boards()->isVisible());
    QCOMPARE(r.main->boards()->Top(), r.main->hbar()->Height());
}

namespace {

// settle, and then the program has told its own placing of the main window
// (and the window manager's answers to it) from the user's moves.
void settlePlace(ComMain &main)
{
    settle(main);
    if (const auto *placing = main.findChild<QTimer *>(QStringLiteral("mainPlaceSettling")))
        QTRY_VERIFY_WITH_TIMEOUT(!placing->isActive(), 10000);
}

// The main window's place as the program gives it to a new user.
QRect designedPlace()
{
    ProgramRig r;
    settlePlace(*r.main);
    return r.main->geometry();
}

// Whether the main window's place is remembered for the next start.
bool placeRemembered()
{
    return QSettings().contains(QStringLiteral("MainWindow/place"));
}

} // namespace

void TestWindowLayout::startsWhereTheUserLeftIt_data()
{
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<QSize>("grown");
    QTest::newRow("moved") << QPoint(60, 40) << QSize(0, 0);
    QTest::newRow("resized") << QPoint(0, 0) << QSize(110, 70);
    QTest::newRow("moved and resized") << QPoint(30, 20) << QSize(90, -40);
}

void TestWindowLayout::startsWhereTheUserLeftIt()
{
    QFETCH(QPoint, moved);
    QFETCH(QSize, grown);
    const QRect designed = designedPlace();
    // A user who never moved the window leaves nothing to come back to.
    QVERIFY(!placeRemembered());
    QRect left;
    {
        ProgramRig r;
        settlePlace(*r.main);
        QCOMPARE(r.main->geometry(), designed);
        // As the window manager moves and resizes it for the user.
        r.main->setGeometry(QRect(designed.topLeft() + moved, designed.size() + grown));
        settlePlace(*r.main);
        left = r.main->geometry();
        QVERIFY(left != designed);
    }
    ProgramRig again;
    settlePlace(*again.main);
    QCOMPARE(again.main->geometry(), left);
    QVERIFY2(tilingFault(*again.main).isEmpty(), qPrintable(tilingFault(*again.main)));
}

void TestWindowLayout::restoreLayoutForgetsThePlace()
{
    const QRect designed = designedPlace();
    {
        ProgramRig r;
        settlePlace(*r.main);
        QVERIFY(chooseMenuItem(r.main->menus().MenuViewRestore));
        settlePlace(*r.main);
        const QRect restored = r.main->geometry();
        QVERIFY(!placeRemembered());
        r.main->move(restored.topLeft() + QPoint(50, 30));
        settlePlace(*r.main);
        QVERIFY(placeRemembered());
        QVERIFY(chooseMenuItem(r.main->menus().MenuViewRestore));
        settlePlace(*r.main);
        QCOMPARE(r.main->geometry(), restored);
        QVERIFY(!placeRemembered());
    }
    ProgramRig again;
    settlePlace(*again.main);
    QCOMPARE(again.main->geometry(), designed);
}

// A place remembered on a screen that is gone (a second monitor unplugged)
// gives the start a new user has.
void TestWindowLayout::placeOffEveryScreenIsNotUsed_data()
{
    QTest::addColumn<QRect>("place");
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QTest::newRow("right of every screen") << QRect(desktop.right() + 200, desktop.top() + 100, 700, 500);
    QTest::newRow("left of every screen") << QRect(desktop.left() - 1500, desktop.top() + 100, 700, 500);
    QTest::newRow("below every screen") << QRect(desktop.left() + 100, desktop.bottom() + 50, 700, 500);
    QTest::newRow("title bar above the top") << QRect(desktop.left() + 100, desktop.top() - 490, 700, 500);
}

void TestWindowLayout::placeOffEveryScreenIsNotUsed()
{
    QFETCH(QRect, place);
    const QRect designed = designedPlace();
    QSettings().setValue(QStringLiteral("MainWindow/place"), place);
    ProgramRig r;
    settlePlace(*r.main);
    QCOMPARE(r.main->geometry(), designed);
    QVERIFY2(tilingFault(*r.main).isEmpty(), qPrintable(tilingFault(*r.main)));
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
