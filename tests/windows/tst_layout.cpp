// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/layout/callouts.h"
#include "core/layout/layout.h"

#include <QTest>

namespace {

// A main client area of 9000 x 6000 twips in the restored arrangement.
Layout restored()
{
    Layout l;
    l.W = 9000;
    l.H = 6000;
    l.vbar = {0, 0, 90, 6000};
    l.hbar = {0, 0, 0, 90};
    l.minConsoleHeight = 1800;
    l.boardsFrameWidth = 30;
    l.boardsFrameHeight = 300;
    // restoreLayout fills in the restored arrangement from these inputs: the folder gets 0.28 of W
    // (2520), the image window 2000 at the bottom from top 4000, and the horizontal bar sits 90
    // above it at 3910.
    restoreLayout(l, false, 0, 0);
    return l;
}

QString visibility(const Layout &l)
{
    // A three-letter code for which windows show: F for the folder, C for the console, B for the
    // image window, each replaced by '-' when hidden; "F-B", for example, means the console is
    // closed.
    return QString(QLatin1Char(l.folderVisible ? 'F' : '-')) + (l.consoleVisible ? 'C' : '-') + (l.boardsVisible ? 'B' : '-');
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void restoredArrangement();
    void placeBars_data();
    void placeBars();
    void moveBarsBySource_data();
    void moveBarsBySource();
    void resize_data();
    void resize();
    void resizeWithAWindowHidden();
    void minimumSize();
    void pictureProportions();
    void showAndClose();
    void backgroundClicks_data();
    void backgroundClicks();
    void calloutsFollowThePicture();
};

void TestLayout::restoredArrangement()
{
    const Layout l = restored();
    QCOMPARE(l.folder.width, 0.28 * 9000);
    QCOMPARE(l.vbar.left, l.folder.width);
    // The boards end at H, so 6000 - 2000 gives the top of 4000; the bar's 90 twips above that put
    // hbar.top, and so the console's height, at 3910.
    QCOMPARE(l.boards.height, 2000.0);
    QCOMPARE(l.boards.top, 4000.0);
    QCOMPARE(l.hbar.top, 3910.0);
    QCOMPARE(l.console.height, 3910.0);
    QCOMPARE(l.console.left, l.vbar.left + 90);
    QCOMPARE(l.console.width, 9000 - l.console.left);
    QCOMPARE(visibility(l), QStringLiteral("FCB"));
}

void TestLayout::placeBars_data()
{
    QTest::addColumn<double>("vbarLeft");
    QTest::addColumn<double>("hotSpot");
    QTest::addColumn<double>("newVbarLeft");
    QTest::addColumn<double>("newHbarTop");
    QTest::addColumn<QString>("visible");
    QTest::newRow("unchanged") << 2520.0 << 3910.0 << 2520.0 << 3910.0 << "FCB";
    QTest::newRow("far left hides the folder") << 0.0 << 3910.0 << 0.0 << 3910.0 << "-CB";
    // Any vertical bar position from 1 up to 869 is raised to 870, the folder's smallest width;
    // only 0 hides the folder.
    QTest::newRow("1 snaps to 870") << 1.0 << 3910.0 << 870.0 << 3910.0 << "FCB";
    QTest::newRow("869 snaps to 870") << 869.0 << 3910.0 << 870.0 << 3910.0 << "FCB";
    QTest::newRow("far right collapses the right column") << 8910.0 << 3910.0 << 8910.0 << 3910.0 << "F--";
    // The right-hand column keeps at least 870 as well: 9000 - 90 - 870 = 8040, so 8100 is pulled
    // back to 8040. 8910 (W - 90) instead collapses that column.
    QTest::newRow("too little left on the right") << 8100.0 << 3910.0 << 8040.0 << 3910.0 << "FCB";
    QTest::newRow("horizontal split at the top hides the console") << 2520.0 << 0.0 << 2520.0 << 0.0 << "F-B";
    // A hot spot at 500 would leave the console shorter than its minimum, so the split goes down
    // to 1800; at 5910 (H - 90) the image window is hidden instead.
    QTest::newRow("below the console minimum") << 2520.0 << 500.0 << 2520.0 << 1800.0 << "FCB";
    QTest::newRow("near the bottom hides the image") << 2520.0 << 5910.0 << 2520.0 << 5910.0 << "FC-";
}

void TestLayout::placeBars()
{
    QFETCH(double, vbarLeft);
    QFETCH(double, hotSpot);
    Layout l = restored();
    l.vbar.left = vbarLeft;
    l.hotSpotTop = hotSpot;
    ::placeBars(l);
    QTEST(l.vbar.left, "newVbarLeft");
    QTEST(l.hbar.top, "newHbarTop");
    QTEST(visibility(l), "visible");
    // The windows fill the space the bars leave.
    if (l.folderVisible)
        QCOMPARE(l.folder.width, l.vbar.left);
    if (l.consoleVisible) {
        QCOMPARE(l.console.left, l.vbar.left + 90);
        QCOMPARE(l.console.width, 9000 - l.vbar.left - 90);
        QCOMPARE(l.console.height, l.hbar.top);
    }
    if (l.boardsVisible) {
        QCOMPARE(l.boards.top, l.hbar.top + 90);
        QCOMPARE(l.boards.height, 6000 - l.boards.top);
    }
    // After placing, the hot spot and the horizontal bar's top agree, whichever of them was
    // clamped.
    QCOMPARE(l.hotSpotTop, l.hbar.top);
}

void TestLayout::moveBarsBySource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("vbarLeft");
    QTest::addColumn<double>("hotSpot");
    // moveBars gets a drag from (100, 100) to (100 + dx, 100 + dy). The source picks the axes: the
    // bar body moves only the vertical split (2520 + 300 = 2820), the horizontal bar only the hot
    // spot (3910 + 400 = 4310), and the hot spot moves both.
    QTest::newRow("bar body: vertical split only") << int(BarSource::Vbar) << 300.0 << 400.0 << 2820.0 << 3910.0;
    QTest::newRow("hot spot: both splits") << int(BarSource::HotSpot) << 300.0 << 400.0 << 2820.0 << 4310.0;
    QTest::newRow("horizontal bar: horizontal split only") << int(BarSource::Hbar) << 300.0 << 400.0 << 2520.0
                                                           << 4310.0;
    // The clamps run to 0 and to W - 90 or H - 90. No snap to 870 happens here, unlike placeBars.
    QTest::newRow("clamped at the left and top") << int(BarSource::HotSpot) << -9000.0 << -9000.0 << 0.0 << 0.0;
    QTest::newRow("clamped at the right and bottom") << int(BarSource::HotSpot) << 9000.0 << 9000.0 << 8910.0
                                                     << 5910.0;
}

void TestLayout::moveBarsBySource()
{
    QFETCH(int, source);
    QFETCH(double, dx);
    QFETCH(double, dy);
    Layout l = restored();
    const TwipRect console = l.console;
    // The hot spot row of the right and bottom case goes 100 + 9000 past both ends and stops at
    // 8910 and 5910.
    moveBars(l, 100, 100, 100 + dx, 100 + dy, BarSource(source));
    QTEST(l.vbar.left, "vbarLeft");
    QTEST(l.hotSpotTop, "hotSpot");
    QCOMPARE(l.hbar.top, l.hotSpotTop);
    QCOMPARE(l.hbar.left, l.vbar.left + 90);
    QCOMPARE(l.hbar.width, 9000 - l.hbar.left);
    // Live feedback moves only the bars.
    QCOMPARE(l.console.width, console.width);
    QCOMPARE(l.console.height, console.height);
}

void TestLayout::resize_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("folderWidth");
    QTest::addColumn<double>("consoleHeight");
    QTest::newRow("same size: nothing moves") << 9000.0 << 6000.0 << 2520.0 << 3910.0;
    // The shares are taken of the space without the bar: 2520 of 8910 scaled to 17910 - 90 = 17820
    // gives 5040, and 3910 of 5910 scaled to 11820 gives 7820.
    QTest::newRow("twice as wide and high") << 17910.0 << 11910.0 << 5040.0 << 7820.0;
    // At W 3000, 2520 / 8910 * 2910 is about 823, which is raised to 870. At H 2000 the console's
    // share, about 1263, is raised to 1800.
    QTest::newRow("folder never below 870") << 3000.0 << 6000.0 << 870.0 << 3910.0;
    QTest::newRow("console never below its minimum") << 9000.0 << 2000.0 << 2520.0 << 1800.0;
}

void TestLayout::resize()
{
    QFETCH(double, W);
    QFETCH(double, H);
    Layout l = restored();
    ResizeMemory memory; // the first resize compares with itself
    // The first call only records 9000 x 6000, so the folder stays at 2520.
    mainResize(l, memory);
    QCOMPARE(l.folder.width, 2520.0);
    l.W = W;
    l.H = H;
    mainResize(l, memory);
    QTEST(l.folder.width, "folderWidth");
    QTEST(l.console.height, "consoleHeight");
    QCOMPARE(l.vbar.left, l.folder.width);
    QCOMPARE(l.vbar.height, H);
    QCOMPARE(l.boards.top, l.hbar.top + 90);
    // The memory now holds the new width, so the next resize scales from it.
    QCOMPARE(*memory.width, W);
}

void TestLayout::resizeWithAWindowHidden()
{
    Layout l = restored();
    ResizeMemory memory;
    l.consoleVisible = false;
    mainResize(l, memory);
    // With the console hidden, the split goes to the top, and the image window fills 90 to 6000.
    QCOMPARE(l.hbar.top, 0.0);
    QCOMPARE(l.boards.top, 90.0);
    QCOMPARE(l.boards.height, 5910.0);

    l = restored();
    l.boardsVisible = false;
    mainResize(l, memory);
    // With the image window hidden, the split goes to H - 90 and the console fills all the height
    // above it.
    QCOMPARE(l.hbar.top, 5910.0);
    QCOMPARE(l.console.height, 5910.0);
    QVERIFY(!l.boardsVisible);
}

void TestLayout::minimumSize()
{
    const Layout l = restored();
    // The minimum width is the bar plus 870 for the folder and 870 for the right-hand column. The
    // minimum height is the bar plus the console's 1800.
    QCOMPARE(minimumClientWidth(l), 90.0 + 870 + 870);
    QCOMPARE(minimumClientHeight(l), 90.0 + 1800);
}

void TestLayout::pictureProportions()
{
    // The VQB021 boards: 171 high for 477 wide.
    Layout l = restored();
    // The image window's client part is its width less the 30-twip frame. Its height less the
    // 300-twip frame follows the picture's 171 : 477 proportion, and its bottom stays at H.
    fitBoardsToPicture(l, 477, 171);
    const double clientWidth = l.boards.width - l.boardsFrameWidth;
    QCOMPARE(l.boards.height - l.boardsFrameHeight, 171.0 * clientWidth / 477);
    QCOMPARE(l.boards.top + l.boards.height, 6000.0);

    // A tall picture would leave the console too low: it keeps its minimum.
    l = restored();
    fitBoardsToPicture(l, 100, 300);
    // A 100 x 300 picture would push the split above 1800, so the console stays at 1800. The
    // boards then start at 1800 + 90 = 1890 and are 6000 - 1890 = 4110 high.
    QCOMPARE(l.console.height, 1800.0);
    QCOMPARE(l.boards.top, 1890.0);
    QCOMPARE(l.boards.height, 4110.0);
}

void TestLayout::showAndClose()
{
    Layout l = restored();
    closeConsole(l);
    QCOMPARE(visibility(l), QStringLiteral("F-B"));
    QCOMPARE(l.boards.top, 90.0); // the image takes the whole column
    closeBoards(l);
    QCOMPARE(visibility(l), QStringLiteral("F--"));
    QCOMPARE(l.vbar.left, 8910.0); // the folder takes the width
    showConsole(l);
    QCOMPARE(visibility(l), QStringLiteral("FC-"));
    // Showing the console again gives the folder back its restored share of 2520.
    QCOMPARE(l.vbar.left, 0.28 * 9000);
    closeFolder(l);
    QCOMPARE(visibility(l), QStringLiteral("-C-"));
    // With the folder closed, the bar sits at 0 and the console starts just past its 90 twips.
    QCOMPARE(l.console.left, 90.0);
    showFolder(l);
    QCOMPARE(visibility(l), QStringLiteral("FC-"));
    showBoards(l, true, 477, 171);
    QCOMPARE(visibility(l), QStringLiteral("FCB"));
    QCOMPARE(l.boards.top + l.boards.height, 6000.0);
}

void TestLayout::backgroundClicks_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("result");
    // In the restored arrangement the vertical bar runs from 2520 to 2610 and the horizontal bar
    // from 3910 to 4000, so y 3950 lands on the bar and hits no window.
    QTest::newRow("right of the bar, above the split") << 5000.0 << 1000.0 << int(BackgroundClick::Console);
    QTest::newRow("right of the bar, below the split") << 5000.0 << 5000.0 << int(BackgroundClick::Boards);
    QTest::newRow("left of the bar") << 1000.0 << 1000.0 << int(BackgroundClick::Folder);
    QTest::newRow("on the horizontal bar") << 5000.0 << 3950.0 << int(BackgroundClick::None);
}

void TestLayout::backgroundClicks()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QTEST(int(backgroundClick(restored(), x, y)), "result");
}

void TestLayout::calloutsFollowThePicture()
{
    // An "ML" label with a follower, an "R" label, a "BC" label.
    const QList<Callout> callouts = {
        {0, "< Com cable", "ML", 240, 2700, 1140, 195},
        {1, "text", "-", 1400, 2700, 600, 195},
        {2, "dial >", "MR", 3000, 1000, 900, 195},
        {3, " v", "BC", 2000, 3000, 300, 400},
    };
    // The picture grows from 6000 x 4000 twips to 9000 x 2000.
    const QList<TwipRect> placed = fitCallouts(callouts, 6000, 4000, 9000, 2000);
    // The scale factors are the size ratios: 9000 / 6000 and 2000 / 4000.
    const double sx = 1.5, sy = 0.5;
    QCOMPARE(placed[0].left, 240 * sx);                          // left edge scales
    // 97.5 is half of the label's 195 height. An "ML" label scales its left edge and vertical
    // middle, and keeps its own size.
    QCOMPARE(placed[0].top + 97.5, (2700 + 97.5) * sy);          // middle scales
    QCOMPARE(placed[0].width, 1140.0);                           // size kept
    // The "-" label follows the one before it: it moves by the same offset as that arrow label,
    // not by its own scaling.
    QCOMPARE(placed[1].left - 1400, placed[0].left - 240);       // the follower moves with its arrow
    QCOMPARE(placed[1].top - 2700, placed[0].top - 2700);
    // The "MR" label keeps its right edge in proportion: 3900 becomes 5850.
    QCOMPARE(placed[2].left + 900, (3000 + 900) * sx);           // right edge keeps its relative place
    // The "BC" label scales its horizontal centre (2150 to 3225) and its bottom edge (3400 to
    // 1700).
    QCOMPARE(placed[3].left + 150, (2000 + 150) * sx);           // centre
    QCOMPARE(placed[3].top + 400, (3000 + 400) * sy);            // bottom edge

    // At the picture's own size nothing moves.
    const QList<TwipRect> same = fitCallouts(callouts, 6000, 4000, 6000, 4000);
    for (int i = 0; i < callouts.size(); ++i) {
        QCOMPARE(same[i].left, double(callouts[i].left));
        QCOMPARE(same[i].top, double(callouts[i].top));
    }
}

// The layout code works in twips only, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
