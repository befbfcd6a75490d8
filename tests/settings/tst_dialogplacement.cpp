// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/dialogplacement.h"

#include <QTest>

class TestDialogPlacement : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
};

// Centred on the main window, the frame's left is 4800 − 1057 = 3743 twips: half of 2115 is
// 1057.5, yet the rows expect whole twips.
void TestDialogPlacement::place_data()
{
    QTest::addColumn<double>("mainLeft");
    QTest::addColumn<double>("mainTop");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // Screen 19200 x 14400 twips, main window 9600 x 7200, frame 2115 x 3235.
    QTest::newRow("centred") << 0.0 << 0.0 << 4800.0 - 1057 << 3600.0 - 1617;
    // Each row from here pushes the centred corner off the screen and expects it held at the edge:
    // −9000 + 3743 = −5257 becomes 0, and 18000 + 3743 = 21743 becomes 19200 − 2115 = 17085.
    QTest::newRow("main half off the left edge") << -9000.0 << 0.0 << 0.0 << 3600.0 - 1617;
    QTest::newRow("main past the right edge") << 18000.0 << 0.0 << 19200.0 - 2115 << 3600.0 - 1617;
    QTest::newRow("main below the bottom") << 0.0 << 14000.0 << 4800.0 - 1057 << 14400.0 - 3235;
    QTest::newRow("main above the top") << 0.0 << -7000.0 << 4800.0 - 1057 << 0.0;
}

void TestDialogPlacement::place()
{
    QFETCH(double, mainLeft);
    QFETCH(double, mainTop);
    const DialogRect r = placeDialog(mainLeft, mainTop, 9600, 7200, 0, 0, 2115, 3235, 19200, 14400);
    QTEST(r.left, "left");
    QTEST(r.top, "top");
    QCOMPARE(r.width, 2115.0);
    QCOMPARE(r.height, 3235.0);
}

QTEST_GUILESS_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
