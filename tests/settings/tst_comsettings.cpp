// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/scriptedprompts.h"
#include "common/settingsedit.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "core/boards/boardentry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Collects each item's text in row order, so a whole list can be compared with one expected
// QStringList.
QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Every field as text, so that a comparison names the one that differs.
QStringList fields(const ComSettingsValues &v)
{
    // Each field becomes one entry in a fixed order, so a failed QCOMPARE of two such lists points
    // at the entry that differs; for example, entry 1 is baudIndex. autoCR is cast to int so that
    // QString::number gives "0" or "1".
    return {QString::number(v.comIndex),    QString::number(v.baudIndex), QString::number(v.ctsValue),
            QString::number(v.dtrValue),    QString::number(v.parityIndex), QString::number(v.dataIndex),
            QString::number(v.stopIndex),   QString::number(v.addrIndex), v.buffIn,
            v.buffOut,                      v.xmtDelay,                   QString::number(v.rcvNull),
            QString::number(int(v.autoCR))};
}

} // namespace

// Each test works on a fresh ComMain: init() builds one and cleanup() destroys it, so a selection
// that one test changes does not carry into the next.
class TestComSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUpValues();
    void valueLists();
    void textsMatchTheLists_data();
    void textsMatchTheLists();
    void savedDefaults();
    void captionNumbers_data();
    void captionNumbers();
    void selectAddressLastMatchWins();
    void noSelection();
    void boxStates_data();
    void boxStates();
    void snapshotHoldsEveryField();
    void setValuesTouchesOnlyChangedFields_data();
    void setValuesTouchesOnlyChangedFields();
    void applyBoardReturnsDefaultsBeforeResolving();
    void applyBoardKeepsSelectionsWithoutMatch();

private:
    // Declared before m_main, so it is constructed first and destroyed last; the ComMain built on
    // it never outlives it.
    ScriptedPrompts m_prompts;
    std::unique_ptr<ComMain> m_main;
    // Valid only between init() and cleanup(), while m_main holds a window.
    ComSettings *cs() { return &m_main->comSettings(); }
    // Each call takes a new snapshot, so a check made after change() sees what the controls hold
    // at that moment.
    ComSettingsValues v() { return m_main->comSettings().values(); }
    // The callable receives a ComSettingsValues& to edit and is handed, with the live ComSettings,
    // to changeSettings.
    template <typename Change>
    void change(Change c) { changeSettings(m_main->comSettings(), c); }
};

void TestComSettings::init()
{
    m_main = std::make_unique<ComMain>(m_prompts);
    // Runs before every test body, so the start-up values checked in startUpValues and
    // savedDefaults are the ones this load leaves.
    m_main->MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
}

void TestComSettings::cleanup()
{
    // Destroys the window before the next init() builds a new one.
    m_main.reset();
}

void TestComSettings::startUpValues()
{
    const ComSettingsValues v = cs()->values();
    QCOMPARE(v.portText(), QStringLiteral("1"));
    // The port string joins baud, parity letter, data bits and stop bits with commas. The start-up
    // positions are baud 5, parity 4, data 1 and stop 0, which read "9600", "None" as N, "8" and
    // "1".
    QCOMPARE(v.portSettings(), QStringLiteral("9600,N,8,1"));
    QCOMPARE(v.ctsValue, 0);
    QCOMPARE(v.dtrValue, 0);
    QVERIFY(!v.rtsCts());
    QCOMPARE(v.addrText(), QStringLiteral("None"));
    QCOMPARE(v.buffIn, QStringLiteral("1024"));
    QCOMPARE(v.buffOut, QStringLiteral("512"));
    QCOMPARE(v.xmtDelay, QStringLiteral("OFF"));
    QCOMPARE(v.rcvNull, 0);
    QVERIFY(v.autoCR);
}

void TestComSettings::valueLists()
{
    const Dialog *d = m_main->dialog();
    QCOMPARE(items(control<QListWidget>(d, "comPortList")), QStringList({"1", "2", "3", "4"}));
    // A snapshot's index fields are positions in these lists; for example, baud index 5 is "9600"
    // and index 15 is "921600".
    QCOMPARE(items(control<QListWidget>(d, "baudList")),
             QStringList({"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "56000",
                          "57600", "115200", "230400", "460800", "921600"}));
    // "None" sits at position 0, so position n from 1 to 8 shows address n-1 in two digits;
    // position 4 is "03".
    QCOMPARE(items(control<QListWidget>(d, "addressList")),
             QStringList({"None", "00", "01", "02", "03", "04", "05", "06", "07"}));
    QCOMPARE(items(control<QListWidget>(d, "parityList")), QStringList({"Mark", "Even", "Odd", "Space", "None"}));
    QCOMPARE(items(control<QListWidget>(d, "dataBitsList")), QStringList({"7", "8"}));
    QCOMPARE(items(control<QListWidget>(d, "stopBitsList")), QStringList({"1", "2"}));
}

// The snapshot names a list's item by position and reads its text from the
// core's tables: for every position, and for positions that select nothing,
// that text is what the list itself shows.
void TestComSettings::textsMatchTheLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("port") << "comPortList";
    QTest::newRow("baud") << "baudList";
    QTest::newRow("parity") << "parityList";
    QTest::newRow("data bits") << "dataBitsList";
    QTest::newRow("stop bits") << "stopBitsList";
    QTest::newRow("address") << "addressList";
}

void TestComSettings::textsMatchTheLists()
{
    QFETCH(QString, list);
    const QListWidget *widget = control<QListWidget>(m_main->dialog(), list.toLatin1().constData());
    // Names that none of the branches match fall to addrIndex, which is the only field left for
    // the "addressList" row.
    const auto setIndex = [&list](ComSettingsValues &v, int index) {
        if (list == QLatin1String("comPortList"))
            v.comIndex = index;
        else if (list == QLatin1String("baudList"))
            v.baudIndex = index;
        else if (list == QLatin1String("parityList"))
            v.parityIndex = index;
        else if (list == QLatin1String("dataBitsList"))
            v.dataIndex = index;
        else if (list == QLatin1String("stopBitsList"))
            v.stopIndex = index;
        else
            v.addrIndex = index;
    };
    const auto text = [&list](const ComSettingsValues &v) {
        if (list == QLatin1String("comPortList"))
            return v.portText();
        if (list == QLatin1String("baudList"))
            return v.baudText();
        if (list == QLatin1String("parityList"))
            return v.parityText();
        if (list == QLatin1String("dataBitsList"))
            return v.dataText();
        if (list == QLatin1String("stopBitsList"))
            return v.stopText();
        return v.addrText();
    };
    // Runs from -1 up to count inclusive, which covers "no selection" and "one past the end" as
    // well as every real row.
    for (int index = -1; index <= widget->count(); ++index) {
        change([&](ComSettingsValues &v) { setIndex(v, index); });
        // currentItem() is null when no row is current; the expected text is then an empty
        // QString.
        const QListWidgetItem *item = widget->currentItem();
        QCOMPARE(text(v()), item ? item->text() : QString());
        // Every real item has non-empty text, so the text is empty exactly when the index lies
        // outside the list.
        QCOMPARE(text(v()).isEmpty(), index < 0 || index >= widget->count());
    }
}

void TestComSettings::savedDefaults()
{
    const Globals &g = m_main->globals();
    QCOMPARE(g.SavedComIndex, 0);
    // These are positions, not values: baud 5 is "9600", parity 4 is "None" and data 1 is "8" in
    // the lists checked by valueLists.
    QCOMPARE(g.SavedBaudIndex, 5);
    QCOMPARE(g.SavedCtsValue, 0);
    QCOMPARE(g.SavedDtrValue, 0);
    QCOMPARE(g.SavedParityIndex, 4);
    QCOMPARE(g.SavedDataIndex, 1);
    QCOMPARE(g.SavedStopIndex, 0);
    QCOMPARE(g.SavedAddrIndex, 0);
    // The saved positions are the start-up selections.
    const ComSettingsValues v = cs()->values();
    QCOMPARE(v.comIndex, g.SavedComIndex);
    QCOMPARE(v.baudIndex, g.SavedBaudIndex);
    QCOMPARE(v.parityIndex, g.SavedParityIndex);
    QCOMPARE(v.dataIndex, g.SavedDataIndex);
    QCOMPARE(v.stopIndex, g.SavedStopIndex);
    QCOMPARE(v.addrIndex, g.SavedAddrIndex);
}

void TestComSettings::captionNumbers_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("value");
    QTest::newRow("OFF") << "OFF" << 0;
    QTest::newRow("size") << "2048" << 2048;
    // A leading space, as the delay caption " 7" has elsewhere, still reads as the number.
    QTest::newRow("signed format") << " 25" << 25;
    QTest::newRow("zero delay") << " 0" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    // A decimal caption gives a whole number; here "2.5" reads as 2.
    QTest::newRow("half to even") << "2.5" << 2;
    // The leading digits count and the trailing text is ignored, so "512xyz" gives 512.
    QTest::newRow("garbage after number") << "512xyz" << 512;
}

void TestComSettings::captionNumbers()
{
    QFETCH(QString, caption);
    QFETCH(int, value);
    // All three captions get the same text, so all three readings must give the same value.
    change([&caption](ComSettingsValues &v) {
        v.buffIn = caption;
        v.buffOut = caption;
        v.xmtDelay = caption;
    });
    const ComSettingsValues v = cs()->values();
    // The caption is kept exactly as given, with any space or letters, and only its reading is
    // converted.
    QCOMPARE(v.buffIn, caption);
    QCOMPARE(v.buffInSize(), value);
    QCOMPARE(v.buffOutSize(), value);
    QCOMPARE(v.xmtDelayMs(), value);
}

void TestComSettings::selectAddressLastMatchWins()
{
    // The address list shows each address once; two more items, as a list
    // with repeated texts would have, show which one is chosen.
    QListWidget *list = control<QListWidget>(m_main->dialog(), "addressList");
    // The base list holds 9 items, so "03" now appears at rows 4 and 9, and "Z" is at row 10.
    list->addItems({QStringLiteral("03"), QStringLiteral("Z")});
    // Starting on "Z", which no lookup matches, makes any move of the current row visible.
    list->setCurrentRow(list->count() - 1);
    // The lookup reports a match and picks the later "03" at row 9 (count - 2), not row 4.
    QVERIFY(cs()->selectAddress(QStringLiteral("03")));
    QCOMPARE(list->currentRow(), list->count() - 2);
    // With no match, the lookup returns false and the current row stays where it was.
    QVERIFY(!cs()->selectAddress(QStringLiteral("Q")));
    QCOMPARE(list->currentRow(), list->count() - 2);
    QVERIFY(!cs()->selectAddress(QString()));
    QCOMPARE(list->currentRow(), list->count() - 2);
    // "None" matches row 0 and moves the selection back to it.
    QVERIFY(cs()->selectAddress(QStringLiteral("None")));
    QCOMPARE(list->currentRow(), 0);
}

void TestComSettings::noSelection()
{
    // -1 is kept as "nothing selected", and the port text then reads empty.
    change([](ComSettingsValues &v) { v.comIndex = -1; });
    QCOMPARE(v().comIndex, -1);
    QCOMPARE(v().portText(), QString());
    // 99 is past the 16 baud rates, so the snapshot reads -1 and the list has no current row.
    change([](ComSettingsValues &v) { v.baudIndex = 99; });
    QCOMPARE(v().baudIndex, -1);
    QCOMPARE(control<QListWidget>(m_main->dialog(), "baudList")->currentRow(), -1);
    // An empty baud part still keeps its comma, and the other three parts are unchanged.
    QCOMPARE(v().portSettings(), QStringLiteral(",N,8,1"));
}

void TestComSettings::boxStates_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("rtsCts");
    // The value is the box state: 0 is clear, 1 is ticked and 2 is greyed; only 1 turns on
    // RTS/CTS.
    QTest::newRow("clear") << 0 << false;
    QTest::newRow("ticked") << 1 << true;
    QTest::newRow("greyed counts as off") << 2 << false;
}

void TestComSettings::boxStates()
{
    QFETCH(int, value);
    change([value](ComSettingsValues &v) {
        v.ctsValue = value;
        v.dtrValue = value;
    });
    QCOMPARE(v().ctsValue, value);
    QCOMPARE(v().dtrValue, value);
    QTEST(v().rtsCts(), "rtsCts");
}

void TestComSettings::snapshotHoldsEveryField()
{
    // Values that differ from each other and from the start-up ones, so
    // that a field read from or written to the wrong control shows.
    ComSettingsValues w = cs()->values();
    w.comIndex = 2;
    w.baudIndex = 7;
    w.ctsValue = 1;
    w.dtrValue = 2;
    w.parityIndex = 1;
    w.dataIndex = 0;
    w.stopIndex = 1;
    w.addrIndex = 4;
    w.buffIn = QStringLiteral("2048");
    w.buffOut = QStringLiteral("OFF");
    w.xmtDelay = QStringLiteral(" 7");
    w.rcvNull = 1;
    w.autoCR = false;
    // The values are written back in one call, and the read below must return each of them
    // unchanged.
    cs()->setValues(w);

    const ComSettingsValues v = cs()->values();
    QCOMPARE(v.comIndex, 2);
    QCOMPARE(v.baudIndex, 7);
    QCOMPARE(v.ctsValue, 1);
    QCOMPARE(v.dtrValue, 2);
    QCOMPARE(v.parityIndex, 1);
    QCOMPARE(v.dataIndex, 0);
    QCOMPARE(v.stopIndex, 1);
    QCOMPARE(v.addrIndex, 4);
    QCOMPARE(v.buffIn, QStringLiteral("2048"));
    QCOMPARE(v.buffOut, QStringLiteral("OFF"));
    QCOMPARE(v.xmtDelay, QStringLiteral(" 7"));
    QCOMPARE(v.rcvNull, 1);
    QCOMPARE(v.autoCR, false);

    // The controls themselves hold what was written.
    const Dialog *d = m_main->dialog();
    QCOMPARE(control<QListWidget>(d, "comPortList")->currentRow(), 2);
    QCOMPARE(control<QListWidget>(d, "baudList")->currentRow(), 7);
    // ctsValue 1 shows as Checked, and dtrValue 2 as PartiallyChecked on the next line.
    QCOMPARE(control<QCheckBox>(d, "ctsBox")->checkState(), Qt::Checked);
    QCOMPARE(control<QCheckBox>(d, "dtrBox")->checkState(), Qt::PartiallyChecked);
    QCOMPARE(control<QListWidget>(d, "parityList")->currentRow(), 1);
    QCOMPARE(control<QListWidget>(d, "dataBitsList")->currentRow(), 0);
    QCOMPARE(control<QListWidget>(d, "stopBitsList")->currentRow(), 1);
    QCOMPARE(control<QListWidget>(d, "addressList")->currentRow(), 4);
    QCOMPARE(control<QLabel>(d, "receiveBufferCaption")->text(), QStringLiteral("2048"));
    QCOMPARE(control<QLabel>(d, "transmitBufferCaption")->text(), QStringLiteral("OFF"));
    QCOMPARE(control<QLabel>(d, "delayCaption")->text(), QStringLiteral(" 7"));
    // rcvNull 1 shows as a ticked box.
    QCOMPARE(control<QCheckBox>(d, "receiveNullBox")->checkState(), Qt::Checked);
}

// A caller reads the settings, changes one field and writes them back: only
// that field's control hears of it. The lists and boxes report every change
// of selection or state; none reports one for a field left as it was.
void TestComSettings::setValuesTouchesOnlyChangedFields_data()
{
    QTest::addColumn<QString>("field");
    // An empty name means that no watched control may report anything.
    QTest::addColumn<QString>("changed"); // the control that reports a change
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("port") << "comIndex" << "comPortList";
    QTest::newRow("baud") << "baudIndex" << "baudList";
    QTest::newRow("cts") << "ctsValue" << "ctsBox";
    QTest::newRow("dtr") << "dtrValue" << "dtrBox";
    QTest::newRow("parity") << "parityIndex" << "parityList";
    QTest::newRow("data bits") << "dataIndex" << "dataBitsList";
    QTest::newRow("stop bits") << "stopIndex" << "stopBitsList";
    QTest::newRow("address") << "addrIndex" << "addressList";
    // The receive buffer has no watched control, so every spy must stay empty in this row.
    QTest::newRow("receive buffer") << "buffIn" << "";
    QTest::newRow("receive nulls") << "rcvNull" << "receiveNullBox";
    // Auto CR lives on the Settings menu action, so its change is heard through that action's
    // toggled signal.
    QTest::newRow("auto CR") << "autoCR" << "autoCR";
}

void TestComSettings::setValuesTouchesOnlyChangedFields()
{
    QFETCH(QString, field);
    QFETCH(QString, changed);
    const Dialog *d = m_main->dialog();
    // QSignalSpy can be neither copied nor moved, so each spy is held through a unique_ptr in
    // order to live in the vector.
    struct Watched
    {
        QString name;
        std::unique_ptr<QSignalSpy> spy;
    };
    std::vector<Watched> watched;
    for (const char *name :
         {"comPortList", "baudList", "parityList", "dataBitsList", "stopBitsList", "addressList"}) {
        QListWidget *list = control<QListWidget>(d, name);
        // The current item drawn unselected (as after a Ctrl+click): choosing
        // the same row again would select it and be heard.
        list->currentItem()->setSelected(false);
        const QString listName = QString::fromLatin1(name);
        // Each list gets two spies, one for a change of current row and one for a change of
        // selection, and both carry the list's name.
        watched.push_back({listName, std::make_unique<QSignalSpy>(list, &QListWidget::currentRowChanged)});
        watched.push_back({listName, std::make_unique<QSignalSpy>(list, &QListWidget::itemSelectionChanged)});
    }
    for (const char *name : {"ctsBox", "dtrBox", "receiveNullBox"})
        watched.push_back({QString::fromLatin1(name),
                           std::make_unique<QSignalSpy>(control<QCheckBox>(d, name), &QCheckBox::stateChanged)});
    QAction *autoCr = m_main->menus().MenuSettingsCR;
    watched.push_back({QStringLiteral("autoCR"), std::make_unique<QSignalSpy>(autoCr, &QAction::toggled)});
    // Each branch sets a value that differs from the start-up one. For example, comIndex 0 becomes
    // 3, addrIndex 0 becomes 8 (the "07" item), and autoCR true becomes false. An empty field
    // matches no branch and leaves the values alone.
    const auto edit = [&field](ComSettingsValues &v) {
        if (field == QLatin1String("comIndex"))
            v.comIndex = 3;
        else if (field == QLatin1String("baudIndex"))
            v.baudIndex = 0;
        else if (field == QLatin1String("ctsValue"))
            v.ctsValue = 1;
        else if (field == QLatin1String("dtrValue"))
            v.dtrValue = 2;
        else if (field == QLatin1String("parityIndex"))
            v.parityIndex = 0;
        else if (field == QLatin1String("dataIndex"))
            v.dataIndex = 0;
        else if (field == QLatin1String("stopIndex"))
            v.stopIndex = 1;
        else if (field == QLatin1String("addrIndex"))
            v.addrIndex = 8;
        else if (field == QLatin1String("buffIn"))
            v.buffIn = QStringLiteral("OFF");
        else if (field == QLatin1String("rcvNull"))
            v.rcvNull = 1;
        else if (field == QLatin1String("autoCR"))
            v.autoCR = false;
    };
    // The expected values come from the same edit applied to a snapshot taken before anything
    // changes.
    ComSettingsValues expected = cs()->values();
    edit(expected);

    change(edit);

    // A spy must be empty exactly when its control is not the changed one; for the changed list,
    // both of its spies must have fired. QVERIFY2 names the control that fails.
    for (const Watched &w : watched)
        QVERIFY2(w.spy->isEmpty() == (w.name != changed), qPrintable(w.name));
    // The comparison goes field by field, so a failure names any field that the write-back
    // disturbed.
    QCOMPARE(fields(cs()->values()), fields(expected));
}

void TestComSettings::applyBoardReturnsDefaultsBeforeResolving()
{
    BoardEntry row;
    row.Caption = QStringLiteral("board");
    row.Tag = QStringLiteral("870");
    row.ComPort = QStringLiteral("3");
    row.Baud = QStringLiteral("9600A");
    row.CtsMode = 1;  // the user's choice: greyed
    row.DtrMode = -1; // fixed on
    row.Parity = QStringLiteral("Even");
    row.DataBits = QStringLiteral("7");
    row.StopCount = QStringLiteral("2");
    row.Address = QStringLiteral("None");

    // The returned positions are resolved from the row's texts. Port "3" gives index 2, "9600A"
    // gives baud index 5 ("9600"), "Even" gives 1, "7" gives 0, "2" gives 1 and "None" gives 0.
    // The CTS mode of 1 comes back as box value 2, and the DTR mode of -1 comes back as 1.
    const ComSettingsValues defaults = cs()->applyBoard(row);
    QCOMPARE(defaults.comIndex, 2);
    QCOMPARE(defaults.baudIndex, 5);
    QCOMPARE(defaults.ctsValue, 2);
    QCOMPARE(defaults.dtrValue, 1);
    QCOMPARE(defaults.parityIndex, 1);
    QCOMPARE(defaults.dataIndex, 0);
    QCOMPARE(defaults.stopIndex, 1);
    QCOMPARE(defaults.addrIndex, 0);

    // The greyed box ends clear and free; the fixed one stays as set.
    QCOMPARE(v().ctsValue, 0);
    // The live values differ from the returned ones: CTS is 0 here although the return held 2, so
    // the return is taken before the greyed box is resolved.
    QCOMPARE(v().dtrValue, 1);
    const Dialog *d = m_main->dialog();
    // Enabled states after applying the row: the CTS box and the baud list stay enabled, while the
    // DTR box, parity list and address list are disabled.
    QVERIFY(control<QCheckBox>(d, "ctsBox")->isEnabled());
    QVERIFY(!control<QCheckBox>(d, "dtrBox")->isEnabled());
    QVERIFY(control<QListWidget>(d, "baudList")->isEnabled());
    QVERIFY(!control<QListWidget>(d, "parityList")->isEnabled());
    QVERIFY(!control<QListWidget>(d, "addressList")->isEnabled());
}

void TestComSettings::applyBoardKeepsSelectionsWithoutMatch()
{
    change([](ComSettingsValues &v) {
        // Non-default choices: index 3 is port "4", parity 2 is "Odd" and stop 1 is "2".
        v.comIndex = 3;
        v.parityIndex = 2;
        v.stopIndex = 1;
    });
    // The catalogue's "Custom" row has an empty port: the port stays as chosen.
    BoardEntry custom;
    custom.Caption = QStringLiteral("Custom");
    custom.Tag = QStringLiteral("Custom");
    custom.Baud = QStringLiteral("9600");
    custom.DataBits = QStringLiteral("8+");
    custom.Address = QStringLiteral("None");

    cs()->applyBoard(custom);
    const ComSettingsValues v = cs()->values();
    // The port, parity and stop choices made above survive the row's empty fields.
    QCOMPARE(v.portText(), QStringLiteral("4"));
    QCOMPARE(v.parityText(), QStringLiteral("Odd"));
    QCOMPARE(v.stopText(), QStringLiteral("2"));
    // The row's "9600" does resolve, to baud index 5.
    QCOMPARE(v.baudText(), QStringLiteral("9600"));
    const Dialog *d = m_main->dialog();
    // After this row, every one of these controls is left enabled.
    for (const char *name :
         {"baudList", "parityList", "dataBitsList", "stopBitsList", "addressList", "ctsBox", "dtrBox"})
        QVERIFY(control<QWidget>(d, name)->isEnabled());
}

QTEST_MAIN(TestComSettings)
#include "tst_comsettings.moc"
