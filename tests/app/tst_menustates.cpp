// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/menustates.h"

#include <QTest>

class TestMenuStates : public QObject
{
    Q_OBJECT
private slots:
    void fileMenu_data();
    void fileMenu();
};

// Each row gives the three flags and the letters of the File items expected to be enabled; both
// downloading rows expect no item at all, whatever the box or selection holds.
void TestMenuStates::fileMenu_data()
{
    QTest::addColumn<bool>("downloading");
    QTest::addColumn<bool>("scriptEmpty");
    QTest::addColumn<bool>("hasSelection");
    QTest::addColumn<QString>("enabled"); // O open, N new, S save, D download, L download selected

    QTest::newRow("empty box") << false << true << false << "ON";
    QTest::newRow("a script") << false << false << false << "ONSD";
    QTest::newRow("a script with a selection") << false << false << true << "ONSDL";
    QTest::newRow("downloading") << true << false << true << "";
    QTest::newRow("downloading an emptied box") << true << true << false << "";
    // A selection cannot be sent out of an empty box.
    QTest::newRow("selection in an empty box") << false << true << true << "ON";
}

void TestMenuStates::fileMenu()
{
    QFETCH(bool, downloading);
    QFETCH(bool, scriptEmpty);
    QFETCH(bool, hasSelection);
    const FileMenuItems items = fileMenuItems(downloading, scriptEmpty, hasSelection);
    QString enabled;
    // Letters are appended in the fixed order O, N, S, D, L, so each expected string must keep
    // that order; for example, all five on gives "ONSDL".
    for (const auto &[letter, on] : {std::pair{'O', items.open}, std::pair{'N', items.newScript},
                                     std::pair{'S', items.save}, std::pair{'D', items.send},
                                     std::pair{'L', items.sendSelection}})
        if (on)
            enabled += QLatin1Char(letter);
    // QTEST compares the built string with the current row's "enabled" column.
    QTEST(enabled, "enabled");
}

// The test runs without an application object, since only fileMenuItems and strings are used.
QTEST_APPLESS_MAIN(TestMenuStates)
#include "tst_menustates.moc"
