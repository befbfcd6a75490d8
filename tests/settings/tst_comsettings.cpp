#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/scriptedprompts.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "core/boards/boardentry.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace {

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

} // namespace

class TestComSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUpValues();
    void valueLists();
    void savedDefaults();
    void captionNumbers_data();
    void captionNumbers();
    void selectTextLastMatchWins();
    void noSelection();
    void boxStates_data();
    void boxStates();
    void snapshotHoldsEveryField();
    void applyBoardReturnsDefaultsBeforeResolving();
    void applyBoardKeepsSelectionsWithoutMatch();

private:
    ScriptedPrompts m_prompts;
    std::unique_ptr<ComMain> m_main;
    ComSettings *cs() { return &m_main->comSettings(); }
};

void TestComSettings::init()
{
    m_main = std::make_unique<ComMain>(m_prompts);
    m_main->MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
}

void TestComSettings::cleanup()
{
    m_main.reset();
}

void TestComSettings::startUpValues()
{
    QCOMPARE(cs()->portText(), QStringLiteral("1"));
    QCOMPARE(cs()->portSettings(), QStringLiteral("9600,N,8,1"));
    QCOMPARE(cs()->ctsValue(), 0);
    QCOMPARE(cs()->dtrValue(), 0);
    QVERIFY(!cs()->rtsCts());
    QCOMPARE(cs()->addrText(), QStringLiteral("None"));
    QCOMPARE(cs()->buffIn(), QStringLiteral("1024"));
    QCOMPARE(cs()->buffOut(), QStringLiteral("512"));
    QCOMPARE(cs()->xmtDelay(), QStringLiteral("OFF"));
    QCOMPARE(cs()->rcvNull(), 0);
    QVERIFY(cs()->autoCR());
}

void TestComSettings::valueLists()
{
    const Dialog *d = m_main->dialog();
    QCOMPARE(items(control<QListWidget>(d, "comPortList")), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(items(control<QListWidget>(d, "baudList")),
             QStringList({"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "56000",
                          "57600"}));
    QCOMPARE(items(control<QListWidget>(d, "addressList")),
             QStringList({"None", "00", "01", "02", "03", "04", "05", "06", "07"}));
    QCOMPARE(items(control<QListWidget>(d, "parityList")), QStringList({"Mark", "Even", "Odd", "Space", "None"}));
    QCOMPARE(items(control<QListWidget>(d, "dataBitsList")), QStringList({"7", "8"}));
    QCOMPARE(items(control<QListWidget>(d, "stopBitsList")), QStringList({"1", "2"}));
}

void TestComSettings::savedDefaults()
{
    const Globals &g = m_main->globals();
    QCOMPARE(g.SavedComIndex, 0);
    QCOMPARE(g.SavedBaudIndex, 5);
    QCOMPARE(g.SavedCtsValue, 0);
    QCOMPARE(g.SavedDtrValue, 0);
    QCOMPARE(g.SavedParityIndex, 4);
    QCOMPARE(g.SavedDataIndex, 1);
    QCOMPARE(g.SavedStopIndex, 0);
    QCOMPARE(g.SavedAddrIndex, 0);
    // The saved positions are the start-up selections.
    QCOMPARE(cs()->comIndex(), g.SavedComIndex);
    QCOMPARE(cs()->baudIndex(), g.SavedBaudIndex);
    QCOMPARE(cs()->parityIndex(), g.SavedParityIndex);
    QCOMPARE(cs()->dataIndex(), g.SavedDataIndex);
    QCOMPARE(cs()->stopIndex(), g.SavedStopIndex);
    QCOMPARE(cs()->addrIndex(), g.SavedAddrIndex);
}

void TestComSettings::captionNumbers_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("value");
    QTest::newRow("OFF") << "OFF" << 0;
    QTest::newRow("size") << "2048" << 2048;
    QTest::newRow("signed format") << " 25" << 25;
    QTest::newRow("zero delay") << " 0" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("half to even") << "2.5" << 2;
    QTest::newRow("garbage after number") << "512xyz" << 512;
}

void TestComSettings::captionNumbers()
{
    QFETCH(QString, caption);
    QFETCH(int, value);
    cs()->setBuffIn(caption);
    cs()->setBuffOut(caption);
    cs()->setXmtDelay(caption);
    QCOMPARE(cs()->buffIn(), caption);
    QCOMPARE(cs()->buffInSize(), value);
    QCOMPARE(cs()->buffOutSize(), value);
    QCOMPARE(cs()->xmtDelayMs(), value);
}

void TestComSettings::selectTextLastMatchWins()
{
    QListWidget list;
    list.addItems({"A", "B", "A", "C"});
    list.setCurrentRow(3);
    QVERIFY(ComSettings::selectText(&list, QStringLiteral("A")));
    QCOMPARE(list.currentRow(), 2);
    QVERIFY(!ComSettings::selectText(&list, QStringLiteral("Z")));
    QCOMPARE(list.currentRow(), 2);
    QVERIFY(!ComSettings::selectText(&list, QString()));
    QCOMPARE(list.currentRow(), 2);

    // The catalogue's "Custom" row has an empty port: the port stays as chosen.
    cs()->setComIndex(2);
    QVERIFY(!ComSettings::selectText(control<QListWidget>(m_main->dialog(), "comPortList"), QString()));
    QCOMPARE(cs()->portText(), QStringLiteral("3"));
}

void TestComSettings::noSelection()
{
    cs()->setComIndex(-1);
    QCOMPARE(cs()->comIndex(), -1);
    QCOMPARE(cs()->portText(), QString());
    cs()->setBaudIndex(99);
    QCOMPARE(cs()->baudIndex(), -1);
    QCOMPARE(cs()->portSettings(), QStringLiteral(",N,8,1"));
}

void TestComSettings::boxStates_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("rtsCts");
    QTest::newRow("clear") << 0 << false;
    QTest::newRow("ticked") << 1 << true;
    QTest::newRow("greyed counts as off") << 2 << false;
}

void TestComSettings::boxStates()
{
    QFETCH(int, value);
    cs()->setCtsValue(value);
    cs()->setDtrValue(value);
    QCOMPARE(cs()->ctsValue(), value);
    QCOMPARE(cs()->dtrValue(), value);
    QTEST(cs()->rtsCts(), "rtsCts");
}

void TestComSettings::snapshotHoldsEveryField()
{
    // Values that differ from each other and from the start-up ones, so
    // that a field read from the wrong control shows.
    cs()->setComIndex(2);
    cs()->setBaudIndex(7);
    cs()->setCtsValue(1);
    cs()->setDtrValue(2);
    cs()->setParityIndex(1);
    cs()->setDataIndex(0);
    cs()->setStopIndex(1);
    cs()->setAddrIndex(4);
    cs()->setBuffIn(QStringLiteral("2048"));
    cs()->setBuffOut(QStringLiteral("OFF"));
    cs()->setXmtDelay(QStringLiteral(" 7"));
    cs()->setRcvNull(1);
    cs()->setAutoCR(false);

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
    QCOMPARE(cs()->ctsValue(), 0);
    QCOMPARE(cs()->dtrValue(), 1);
    const Dialog *d = m_main->dialog();
    QVERIFY(control<QCheckBox>(d, "ctsBox")->isEnabled());
    QVERIFY(!control<QCheckBox>(d, "dtrBox")->isEnabled());
    QVERIFY(control<QListWidget>(d, "baudList")->isEnabled());
    QVERIFY(!control<QListWidget>(d, "parityList")->isEnabled());
    QVERIFY(!control<QListWidget>(d, "addressList")->isEnabled());
}

void TestComSettings::applyBoardKeepsSelectionsWithoutMatch()
{
    cs()->setComIndex(3);
    cs()->setParityIndex(2);
    cs()->setStopIndex(1);
    BoardEntry custom;
    custom.Caption = QStringLiteral("Custom");
    custom.Tag = QStringLiteral("Custom");
    custom.Baud = QStringLiteral("9600");
    custom.DataBits = QStringLiteral("8+");
    custom.Address = QStringLiteral("None");

    cs()->applyBoard(custom);
    QCOMPARE(cs()->portText(), QStringLiteral("4"));
    QCOMPARE(cs()->parityText(), QStringLiteral("Odd"));
    QCOMPARE(cs()->stopText(), QStringLiteral("2"));
    QCOMPARE(cs()->baudText(), QStringLiteral("9600"));
    const Dialog *d = m_main->dialog();
    for (const char *name :
         {"baudList", "parityList", "dataBitsList", "stopBitsList", "addressList", "ctsBox", "dtrBox"})
        QVERIFY(control<QWidget>(d, name)->isEnabled());
}

QTEST_MAIN(TestComSettings)
#include "tst_comsettings.moc"
