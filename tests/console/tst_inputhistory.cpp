// SPDX-License-Identifier: GPL-3.0-or-later
// The input line's memory: lines sent come back with Up and Down, also in
// the next run, and a line that could not go out stays to be sent again.

#include "common/consolerig.h"
#include "common/controls.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "common/settingsedit.h"
#include "common/settingsfolder.h"
#include "core/boards/boardcatalogue.h"
#include "core/console/consoletext.h"
#include "core/program/globals.h"
#include "session/portsession.h"
#include "ui/console/console.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

using Rig = ConsoleRig;

// Types keys as a person does, with real key events on the input line:
// plain characters, and <Enter>, <CtrlEnter>, <Ctrl+C>, <Up>, <Down>, <BS>, <Esc>.
void type(QLineEdit *input, const QString &keys)
{
    qsizetype i = 0;
    while (i < keys.size()) {
        if (keys.at(i).unicode() > 0x7f) { // a key that types a character beyond ASCII
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(keys.at(i)), {});
            ++i;
            continue;
        }
        if (keys.at(i) != QLatin1Char('<')) {
            QTest::keyClicks(input, QString(keys.at(i)));
            ++i;
            continue;
        }
        const qsizetype end = keys.indexOf(QLatin1Char('>'), i);
        const QString name = keys.mid(i + 1, end - i - 1);
        i = end + 1;
        if (name == QLatin1String("Enter"))
            QTest::keyClick(input, Qt::Key_Return);
        else if (name == QLatin1String("CtrlEnter"))
            QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        else if (name == QLatin1String("Ctrl+C"))
            QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
        else if (name == QLatin1String("Up"))
            QTest::keyClick(input, Qt::Key_Up);
        else if (name == QLatin1String("Down"))
            QTest::keyClick(input, Qt::Key_Down);
        else if (name == QLatin1String("BS"))
            QTest::keyClick(input, Qt::Key_Backspace);
        else if (name == QLatin1String("Esc"))
            QTest::keyClick(input, Qt::Key_Escape);
        else
            qFatal("unknown key %s", qPrintable(name));
    }
}

QString historyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/input-history.txt");
}

// Right-clicks the input line and chooses an item of its menu, as a user
// does (the request is sent as the window sends it on a right press).
void chooseFromInputMenu(QLineEdit *input, const char *item)
{
    const QPoint where(10, input->height() / 2);
    QTest::mousePress(input, Qt::RightButton, {}, where);
    QContextMenuEvent request(QContextMenuEvent::Mouse, where, input->mapToGlobal(where));
    QApplication::sendEvent(input, &request);
    QTest::mouseRelease(input, Qt::RightButton, {}, where);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(menu->objectName(), QStringLiteral("inputMenu"));
    QAction *action = menu->findChild<QAction *>(QString::fromLatin1(item));
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

} // namespace

class TestInputHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useOwnSettingsFolder(); }
    // Every test starts with nothing remembered.
    void init() { QFile::remove(historyFilePath()); }
    void recall_data();
    void recall();
    void keepsTheNewest200();
    void rememberedInTheNextRun();
    void clearHistoryFromTheMenu();
    void strangeFileInItsPlace_data();
    void strangeFileInItsPlace();
    void lineKeptWhenItDidNotGoOut_data();
    void lineKeptWhenItDidNotGoOut();
    void lineGoneOnceSomeOfItWent_data();
    void lineGoneOnceSomeOfItWent();
};

// The keys, what went out and what the input line shows at the end.
void TestInputHistory::recall_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Up: the newest") << "None" << "one<Enter>two<Enter><Up>" << QByteArray("one\rtwo\r") << "two";
    QTest::newRow("Up stops at the oldest") << "None" << "one<Enter>two<Enter><Up><Up><Up><Up>"
                                            << QByteArray("one\rtwo\r") << "one";
    QTest::newRow("Down walks back") << "None" << "one<Enter>two<Enter><Up><Up><Down>" << QByteArray("one\rtwo\r")
                                     << "two";
    QTest::newRow("the line being typed comes back below the newest")
        << "None" << "one<Enter>tw<Up><Up><Down>" << QByteArray("one\r") << "tw";
    QTest::newRow("Down with no walk does nothing") << "None" << "one<Enter>tw<Down>" << QByteArray("one\r") << "tw";
    QTest::newRow("an edit stays while walking") << "None" << "one<Enter>two<Enter><Up>X<Up><Down>"
                                                 << QByteArray("one\rtwo\r") << "twoX";
    QTest::newRow("an edited line goes out edited, the entry stays")
        << "None" << "one<Enter><Up><BS>e<Enter><Up><Up>" << QByteArray("one\rone\r") << "one";
    QTest::newRow("a line sent twice in a row is kept once")
        << "None" << "a<Enter>a<Enter>b<Enter><Up><Up><Up>" << QByteArray("a\ra\rb\r") << "a";
    QTest::newRow("an empty line is not kept") << "None" << "a<Enter><Enter><Up>" << QByteArray("a\r\r") << "a";
    QTest::newRow("control chords are not kept")
        << "None" << "a<Enter><Ctrl+C><CtrlEnter><Up><Up>" << QByteArray("a\r\x03\r") << "a";

    // The network chip's address: a recalled line holds its prefix and
    // never gets a second one, sent as it is or edited.
    QTest::newRow("address 00: recalled line goes out once prefixed")
        << "00" << "AB<Enter><Up><Enter>" << QByteArray("W00AB\rW00AB\r") << "";
    QTest::newRow("address 00: recalled and edited") << "00" << "AB<Enter><Up>C<Enter>"
                                                     << QByteArray("W00AB\rW00ABC\r") << "";
    QTest::newRow("address 00: the typed line comes back with its prefix")
        << "00" << "x<Enter>y<Up><Down>z<Enter>" << QByteArray("W00x\rW00yz\r") << "";
    QTest::newRow("address 00: an empty line before the walk starts afresh")
        << "00" << "x<Enter><Up><Down>y<Enter>" << QByteArray("W00x\rW00y\r") << "";
    QTest::newRow("address 00: a recalled line emptied starts afresh")
        << "00" << "x<Enter><Up><BS><BS><BS><BS>y<Enter>" << QByteArray("W00x\rW00y\r") << "";
}

void TestInputHistory::recall()
{
    QFETCH(QString, address);
    QFETCH(QString, keys);
    QFETCH(QByteArray, wire);
    Rig r;
    QVERIFY(r.cs().selectAddress(address));
    type(r.input, keys);
    QCOMPARE(r.pty->read(int(wire.size())), wire);
    QCOMPARE(r.pty->drain(), QByteArray());
    QTEST(r.input->text(), "shown");
}

void TestInputHistory::keepsTheNewest200()
{
    Rig r;
    for (int i = 0; i < 201; ++i)
        type(r.input, QStringLiteral("L%1<Enter>").arg(i));
    QByteArray wire;
    for (int i = 0; i < 201; ++i)
        wire += "L" + QByteArray::number(i) + "\r";
    QCOMPARE(r.pty->read(int(wire.size())), wire);
    for (int i = 0; i < 210; ++i)
        type(r.input, QStringLiteral("<Up>"));
    QCOMPARE(r.input->text(), QStringLiteral("L1"));
    type(r.input, QStringLiteral("<Down>"));
    QCOMPARE(r.input->text(), QStringLiteral("L2"));
}

// What was typed and sent is there in the next run; script lines and
// chords are not, and the file holds one entry a line, Latin-1.
void TestInputHistory::rememberedInTheNextRun()
{
    {
        Rig r;
        QVERIFY(r.cs().selectAddress(QStringLiteral("00")));
        type(r.input, QStringLiteral("one<Enter>") + QStringLiteral("caf\u00e9<Enter><Ctrl+C>"));
        QVERIFY(r.console->sendScriptLine(QStringLiteral("script line")));
        QCOMPARE(r.pty->read(31), QByteArray("W00one\rW00caf\xe9\rW00\x03script line\r"));
    }
    QFile file(historyFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("W00one\nW00caf\xe9\n"));

    Rig next;
    type(next.input, QStringLiteral("<Up>"));
    QCOMPARE(next.input->text(), QStringLiteral("W00caf\u00e9"));
    type(next.input, QStringLiteral("<Up><Up>"));
    QCOMPARE(next.input->text(), QStringLiteral("W00one"));
    type(next.input, QStringLiteral("<Enter>"));
    QCOMPARE(next.pty->read(7), QByteArray("W00one\r"));
}

void TestInputHistory::clearHistoryFromTheMenu()
{
    {
        Rig r;
        type(r.input, QStringLiteral("one<Enter>two<Enter>"));
        QCOMPARE(r.pty->read(8), QByteArray("one\rtwo\r"));
        chooseFromInputMenu(r.input, "clearHistory");
        type(r.input, QStringLiteral("x<Up>"));
        QCOMPARE(r.input->text(), QStringLiteral("x"));
    }
    Rig next;
    type(next.input, QStringLiteral("<Up>"));
    QCOMPARE(next.input->text(), QString());
}

// Whatever lies where the remembered lines are kept, the console starts at
// once, reads at most the end of a plain file, and sends lines as ever.
void TestInputHistory::strangeFileInItsPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("recalled");
    QTest::newRow("3 GB ending in lines") << "huge" << "W00last";
    QTest::newRow("a pipe") << "pipe" << "";
    QTest::newRow("a folder") << "folder" << "";
}

void TestInputHistory::strangeFileInItsPlace()
{
    QFETCH(QString, kind);
    const QString path = historyFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    auto cleanUp = qScopeGuard([&] {
        QFile::remove(path);
        QDir().rmdir(path);
    });
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3LL << 30)); // sparse: no disk is used
        QVERIFY(file.seek(file.size()));
        QVERIFY(file.write("\nW00first\nW00last\n") > 0);
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    Rig r;
    type(r.input, QStringLiteral("<Up>"));
    QTEST(r.input->text(), "recalled");
    r.input->clear();
    type(r.input, QStringLiteral("ok<Enter><Up>"));
    QCOMPARE(r.pty->read(3), QByteArray("ok\r"));
    QCOMPARE(r.input->text(), QStringLiteral("ok"));
}

// The device is missing or was unplugged: Enter fails, and the line stays
// as it was typed, its prefix shown, not remembered; once the device is
// back, Enter sends it once, with its one prefix, edited or not.
void TestInputHistory::lineKeptWhenItDidNotGoOut_data()
{
    QTest::addColumn<bool>("unplugged");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("keysOnceBack");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("no device, in one write") << false << "OFF" << "<Enter>" << QByteArray("W00test\r");
    QTest::newRow("no device, a character at a time, edited") << false << " 0" << "2<Enter>"
                                                              << QByteArray("W00test2\r");
    QTest::newRow("unplugged, in one write") << true << "OFF" << "<Enter>" << QByteArray("W00test\r");
    QTest::newRow("unplugged, a character at a time") << true << " 0" << "<Enter>" << QByteArray("W00test\r");
}

void TestInputHistory::lineKeptWhenItDidNotGoOut()
{
    QFETCH(bool, unplugged);
    QFETCH(QString, delay);
    QFETCH(QString, keysOnceBack);
    QFETCH(QByteArray, wire);
    Rig r;
    QVERIFY(r.cs().selectAddress(QStringLiteral("00")));
    changeSettings(r.cs(), [&](ComSettingsValues &v) { v.xmtDelay = delay; });
    if (unplugged) {
        r.console->WriteComPort(QString());
        QVERIFY(r.console->isPortOpen());
        r.pty->closeMaster();
    } else {
        qputenv("VANTOR_COM1", "/dev/vantor-no-such-device");
    }
    type(r.input, QStringLiteral("test<Enter>"));
    if (!unplugged)
        QCOMPARE(r.prompts.titles(), QStringList{"Com Error"});
    QCOMPARE(r.input->text(), QStringLiteral("W00test"));
    QVERIFY(!r.console->transmitText().contains(QLatin1String("test")));
    // A line that did not go out is not remembered.
    type(r.input, QStringLiteral("<Up>"));
    QCOMPARE(r.input->text(), QStringLiteral("W00test"));

    // The device is back.
    r.globals.AbortFlag = false;
    r.replaceDevice();
    type(r.input, keysOnceBack);
    QCOMPARE(r.pty->read(int(wire.size())), wire);
    QCOMPARE(r.pty->drain(), QByteArray());
    QVERIFY(r.input->text().isEmpty());
    type(r.input, QStringLiteral("<Up>"));
    QCOMPARE(r.input->text(), QString::fromLatin1(wire.chopped(1)));
}

// A line of which some bytes reached the device is not put back: those
// bytes went. Neither is a line the user stopped (Esc).
void TestInputHistory::lineGoneOnceSomeOfItWent_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("device gone after two bytes") << true;
    QTest::newRow("Esc after two bytes") << false;
}

void TestInputHistory::lineGoneOnceSomeOfItWent()
{
    QFETCH(bool, unplug);
    Rig r;
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.xmtDelay = QStringLiteral(" 20"); });
    // The chip's side acts once two bytes have arrived.
    QByteArray arrived;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        char buffer[64];
        const ssize_t n = ::read(r.pty->masterFd(), buffer, sizeof buffer);
        if (n > 0)
            arrived.append(buffer, n);
        if (arrived.size() < 2)
            return;
        watch.stop();
        if (unplug)
            r.pty->closeMaster();
        else
            QTest::keyClick(r.input, Qt::Key_Escape);
    });
    watch.start();
    type(r.input, QStringLiteral("ABCDEFGHIJKLMNOP<Enter>"));
    QVERIFY(arrived.size() >= 2);
    QVERIFY(QByteArray("ABCDEFGHIJKLMNOP").startsWith(arrived));
    QVERIFY(r.input->text().isEmpty());
    QCOMPARE(r.console->transmitText().contains(QLatin1String("[Write Error] ")), unplug);
    QVERIFY(r.prompts.asked.isEmpty());
}

QTEST_MAIN(TestInputHistory)
#include "tst_inputhistory.moc"
