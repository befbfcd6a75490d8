#include "ui/main/commain.h"
#include "common/scriptedprompts.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"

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
    QCOMPARE(items(d->ComList), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(items(d->BaudList), QStringList({"300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                                              "28800", "38400", "56000", "57600"}));
    QCOMPARE(items(d->VQ140Addr), QStringList({"None", "00", "01", "02", "03", "04", "05", "06", "07"}));
    QCOMPARE(items(d->ParityList), QStringList({"Mark", "Even", "Odd", "Space", "None"}));
    QCOMPARE(items(d->DataLen), QStringList({"7", "8"}));
    QCOMPARE(items(d->StopBits), QStringList({"1", "2"}));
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
    QVERIFY(!ComSettings::selectText(m_main->dialog()->ComList, QString()));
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

QTEST_MAIN(TestComSettings)
#include "tst_comsettings.moc"
