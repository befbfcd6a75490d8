// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/dialoganswerer.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/settingsedit.h"
#include "ui/main/mainmenus.h"
#include "ui/script/downloadcontroller.h"
#include "session/ticktimer.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "ui/console/console.h"
#include "ui/console/statuslight.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/boards/boards.h"
#include "ui/windows/folder.h"
#include "ui/windows/hbar.h"
#include "ui/windows/vbar.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Builds a ComMain that answers every prompt from its own ScriptedPrompts queue, then loads it
// with an empty command line and the given program folder. prompts is declared before main, so it
// is constructed before the window and destroyed after it.
struct Started
{
    ScriptedPrompts prompts;
    std::unique_ptr<ComMain> main;
    explicit Started(const QString &folder = QStringLiteral("/opt/vantor"))
        : main(std::make_unique<ComMain>(prompts))
    {
        main->MDIForm_Load(QString(), folder);
    }
};

// Collects each action's menu caption in order, so a whole menu can be compared as one string
// list.
QStringList captions(const QList<QAction *> &items)
{
    QStringList list;
    for (const QAction *a : items)
        list.append(menuCaption(a));
    return list;
}

// Answers from the queue like ScriptedPrompts, but first lets the test act
// while the question is up, as a user can close the program then.
struct PromptsWithAction : ScriptedPrompts
{
    std::function<void(const QString &title)> whileAsked;
    // whileAsked runs with the title before the queued answer is taken, so anything it does
    // happens while the question is still open.
    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override
    {
        if (whileAsked)
            whileAsked(title);
        return ScriptedPrompts::messageBox(text, buttons, icon, title);
    }
};

// The first serial port of the program is a fresh pseudo-terminal for as long
// as this lives, so a test sees every byte a download would send.
struct PortWatch
{
    Pty pty;
    // Holds the previous VANTOR_COM1 value for the destructor to restore; a null value means the
    // variable was unset, so it is removed again.
    QByteArray before = qgetenv("VANTOR_COM1");
    PortWatch() { qputenv("VANTOR_COM1", pty.slavePath().toLocal8Bit()); }
    ~PortWatch()
    {
        if (before.isNull())
            qunsetenv("VANTOR_COM1");
        else
            qputenv("VANTOR_COM1", before);
    }
};

} // namespace

// Tests of the main window: menus, start-up state, the script tick counter and every path through
// a close request, including one made during start-up.
class TestComMain : public QObject
{
    Q_OBJECT
private slots:
    void windowAndMenuBar();
    void boardMenu();
    void editMenuCaptions();
    void startUpState();
    void appFolder_data();
    void appFolder();
    void childWindowsHideOnClose();
    void consoleStatusLineFollowsSettings();
    void timerTick_data();
    void timerTick();
    void waitTicksZeroRunsNoEvents();
    void waitTicksWithTimerStoppedRunsOnePass();
    void waitTicksNear30000LastsItsCount();
    void waitTicksEndsOnAbort();
    void closeRequest_data();
    void closeRequest();
    void closeSavesChangedScript();
    void unloadDestroysInOrder();
    void exitClosesProgram();
    void closeDuringStartUp_data();
    void closeDuringStartUp();
};

// The menu bar captions keep their trailing spaces exactly. F4/F5 are the two send items and
// F1/Ctrl+F1 the two help items. CR is checked by default, and the board and print file items
// start hidden.
void TestComMain::windowAndMenuBar()
{
    Started s;
    QCOMPARE(s.main->windowTitle(), QStringLiteral("Vantor - Quellith"));
    QStringList titles;
    for (QAction *a : s.main->menuBar()->actions())
        titles.append(a->text());
    QCOMPARE(titles, QStringList({" &File    ", "&Edit    ", "&Board/Chip    ", "&Settings    ", "&View    ",
                                  "&Help"}));
    QCOMPARE(s.main->menus().MenuFileSend[0]->shortcut(), QKeySequence(Qt::Key_F4));
    QCOMPARE(s.main->menus().MenuFileSend[1]->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(s.main->menus().MenuHelpFile[0]->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(s.main->menus().MenuHelpFile[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
    QVERIFY(s.main->menus().MenuSettingsCR->isChecked());
    QVERIFY(!s.main->menus().MenuFileBoard->isVisible());
    QVERIFY(!s.main->menus().MenuFilePrint->isVisible());
}

// The board menu mirrors the globals' Catalogue entry by entry: caption, tag in data(), and only
// entry 0 (Custom) checked. LastBoardIndex is 19, the index of the last of the 20 items.
void TestComMain::boardMenu()
{
    Started s;
    const QList<QAction *> &items = s.main->menus().MenuBoardType;
    QCOMPARE(items.size(), 20);
    QCOMPARE(s.main->menus().MenuBoard->actions(), items);
    QList<int> separators;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isSeparator())
            separators.append(i);
        QCOMPARE(menuCaption(items[i]), s.main->globals().Catalogue[i].Caption);
        QCOMPARE(items[i]->data().toString(), s.main->globals().Catalogue[i].Tag);
        QCOMPARE(items[i]->isChecked(), i == 0);
    }
    QCOMPARE(separators, QList<int>({1, 6, 9, 11, 15}));
    QCOMPARE(items[0]->text(), QStringLiteral("Custom"));
    QCOMPARE(s.main->globals().LastBoardIndex, 19);
}

// The expected captions keep their uneven dot spacing character for character. InsertItemCount is
// 24, the index of the last of the 25 entries.
void TestComMain::editMenuCaptions()
{
    Started s;
    const QStringList expected = {
        "Insert any of these Program Controls in Script File : ",
        "-",
        "<Notes>   .. not transmitted. ",
        "<Prompt> .. prompt user to continue.",
        "<Input>    .. prompt user for script variable.",
        "-",
        "<Branch> .. prompt user for Y/N branch or cancel download.",
        "<Jump>    .. Jump to marker location.",
        "<Loop>    .. Loop to marker location for count.",
        "<Marker> .. target location for Jump, Loop, or Yes/No branch.",
        "-",
        "<Ascii>     .. <Dec> or [Hex] codes embedded in line.",
        "<Delay>   .. value x 1/10 Second between all subsequent lines.",
        "-",
        "<Board>   .. Set board to be opened (inserts current board).",
        "<Setup>   .. Com port setup parameters (inserts current values).",
        "<End>      .. Optional.  Download will terminate at this statement.",
        "-",
        "<Wait>      .. wait for a reply holding the text, up to the seconds.",
        "<IfReply>  .. Jump to marker when the last reply holds the text.",
        "<OnTimeout> .. marker to Jump to when a Wait runs out.",
        "<SendReply> .. send the line, <REPLY> standing for the last reply.",
        "<ShowReply> .. prompt user with the line and the last reply.",
        "-",
        "<Lines>    .. DTR or RTS line, or a break (inserts a reset pulse).",
    };
    QCOMPARE(captions(s.main->menus().MenuInsertText), expected);
    QCOMPARE(s.main->menus().MenuInsert->actions(), s.main->menus().MenuInsertText);
    // A caption of exactly "-" marks a separator, and every other entry is a normal item.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(s.main->menus().MenuInsertText[i]->isSeparator(), expected[i] == QLatin1String("-"));
    QCOMPARE(s.main->globals().InsertItemCount, 24);
}

void TestComMain::startUpState()
{
    Started s;
    const Globals &g = s.main->globals();
    QCOMPARE(g.LineEnd, QStringLiteral("\r\n"));
    QVERIFY(g.AtLineStart);
    QVERIFY(!g.AbortFlag);
    QVERIFY(!g.ScriptChanged);
    QVERIFY(!g.AppClosing);
    QCOMPARE(g.MinFolderWidth, 870);
    QCOMPARE(g.MinConsoleWidth, 870);
    // MinConsoleHeight is the console's frame (Height minus ScaleHeight) plus 1305. The next
    // check, that it exceeds 1305, therefore needs a frame larger than zero.
    QCOMPARE(g.MinConsoleHeight, qint16(s.main->console()->Height() - s.main->console()->ScaleHeight() + 1305));
    QVERIFY(g.MinConsoleHeight > 1305);
    QCOMPARE(g.StartBoard, 0);
    QCOMPARE(g.CurrentImageIndex, 0);
    QVERIFY(g.CurrentBoardTag.isEmpty());
    QVERIFY(s.main->folder()->isHelpTabUp());
    QVERIFY(!s.main->menus().MenuViewTips->isEnabled());
    QVERIFY(s.main->menus().MenuViewScript->isEnabled());
    QVERIFY(!s.main->scriptTicker()->isEnabled());
    QVERIFY(!s.main->scriptTicker()->isWaiting());
    QCOMPARE(s.main->console()->session().portState(), PortSession::PortState::Closed);
    // Both splitter bars are 90 twips thick after start-up.
    QCOMPARE(s.main->hbar()->Height(), 90.0);
    QCOMPARE(s.main->vbar()->Width(), 90.0);

    QCOMPARE(s.main->dialog()->windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(s.main->dialog()->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!s.main->dialog()->isVisible());
    QCOMPARE(s.main->folder()->windowTitle(), QStringLiteral("Board Folder"));
    QCOMPARE(s.main->boards()->windowTitle(), QStringLiteral("Quellith Proto Board"));
    QCOMPARE(s.main->console()->windowTitle(), QStringLiteral("Com Port Console"));
    // The restored layout shows the three content windows and both bars.
    for (QWidget *w : std::initializer_list<QWidget *>{s.main->folder(), s.main->boards(), s.main->console(),
                                                       s.main->hbar(), s.main->vbar()})
        QVERIFY2(w->isVisible(), qPrintable(w->windowTitle()));
}

// In each row, AppFolder gains a trailing slash only when the program folder lacks one, so "/"
// stays "/".
void TestComMain::appFolder_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("appFolder");
    QTest::newRow("no separator") << "/opt/vantor" << "/opt/vantor/";
    QTest::newRow("already ends in one") << "/opt/vantor/" << "/opt/vantor/";
    QTest::newRow("root") << "/" << "/";
}

void TestComMain::appFolder()
{
    QFETCH(QString, programFolder);
    Started s(programFolder);
    QTEST(s.main->globals().AppFolder, "appFolder");
}

// Each child's close() returns false: the window is only hidden and its View item unchecked, so
// the pointer from the main window stays valid.
void TestComMain::childWindowsHideOnClose()
{
    Started s;
    QVERIFY(s.main->console()->close() == false);
    QVERIFY(!s.main->console()->isVisible());
    QVERIFY(!s.main->menus().MenuViewConsole->isChecked());
    QVERIFY(s.main->console()); // still alive

    QVERIFY(!s.main->folder()->close());
    QVERIFY(!s.main->menus().MenuViewFolder->isChecked());
    QVERIFY(!s.main->boards()->close());
    QVERIFY(!s.main->menus().MenuViewBoard->isChecked());

    QVERIFY(!s.main->dialog()->close());
}

// The console's status line (its caption and the input line's tool tip)
// shows the settings, and is brought up to date when the settings dialog is
// left with OK.
void TestComMain::consoleStatusLineFollowsSettings()
{
    ProgramRig r;
    Console *console = r.console();
    auto *input = control<QLineEdit>(console, "inputLine");
    // Settings changed, then confirmed in the Com Port frame with OK.
    auto confirmSettings = [&r] {
        const qsizetype shown = r.answerer->shown.size();
        QVERIFY(chooseMenuItem(r.main->menus().MenuSettingsCom));
        QTRY_COMPARE(r.answerer->shown.size(), shown + 1);
        QTRY_VERIFY(!r.dialog()->isVisible());
    };
    // The start-up text writes the parity as lower-case n; once OK rebuilds it, the parity shows
    // as N.
    QCOMPARE(control<QLabel>(console, "statusLine")->text(), QStringLiteral(" Custom - Com1@9600,n,8,1 "));
    QCOMPARE(input->toolTip(), QStringLiteral(" Custom - Com1@9600,n,8,1 "));
    QCOMPARE(console->session().portState(), PortSession::PortState::Closed);
    QCOMPARE(console->sendLightColor(), StatusLight::Closed);

    r.main->globals().CurrentBoardTag = QStringLiteral("370/140");
    // baudIndex 3 shows as 2400 and addrIndex 1 as Addr:00. The tag 370/140 is shown with a VQ
    // prefix, while Custom later appears unchanged.
    changeSettings(r.cs(), [](ComSettingsValues &v) {
        v.baudIndex = 3;
        v.addrIndex = 1;
    });
    confirmSettings();
    QCOMPARE(control<QLabel>(console, "statusLine")->text(), QStringLiteral(" VQ370/140 - Com1@2400,N,8,1 Addr:00"));

    r.main->globals().CurrentBoardTag = QStringLiteral("Custom");
    r.main->globals().AdaptiveBaud = true;
    // With AdaptiveBaud set and CTS and DTR at 1, the text gains Adaptive, CTS/RTS and DTR/DSR.
    // addrIndex 0 drops the Addr part.
    changeSettings(r.cs(), [](ComSettingsValues &v) {
        v.ctsValue = 1;
        v.dtrValue = 1;
        v.addrIndex = 0;
    });
    confirmSettings();
    QCOMPARE(input->toolTip(), QStringLiteral(" Custom - Com1@2400,N,8,1 Adaptive CTS/RTS DTR/DSR "));
    changeSettings(r.cs(), [](ComSettingsValues &v) { v.ctsValue = 2; }); // greyed is off
    confirmSettings();
    QVERIFY(!control<QLabel>(console, "statusLine")->text().contains(QLatin1String("CTS")));
}

// The counter passes 30000 and 30001 normally, and only a tick that finds it above 30000 resets it
// to 1. During a wait it keeps counting instead, so 30001 becomes 30002.
void TestComMain::timerTick_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("after");
    QTest::newRow("counts up") << 41 << false << 42;
    QTest::newRow("at 30000 no reset yet") << 30000 << false << 30001;
    QTest::newRow("above 30000 wraps") << 30001 << false << 1;
    QTest::newRow("above 30000 while waiting keeps counting") << 30001 << true << 30002;
}

void TestComMain::timerTick()
{
    QFETCH(int, before);
    QFETCH(bool, busy);
    Started s;
    TickTimer *ticker = s.main->scriptTicker();
    ticker->setCount(before);
    int counted = -1;
    if (busy) {
        // The tick comes while a wait of one tick runs.
        QTimer::singleShot(0, s.main.get(), [&] {
            ticker->tick();
            counted = ticker->count();
        });
        ticker->wait(1);
    } else {
        ticker->tick();
        counted = ticker->count();
    }
    QTEST(counted, "after");
}

// A wait of zero ticks returns without processing events, so the queued zero-delay timer never
// runs.
void TestComMain::waitTicksZeroRunsNoEvents()
{
    Started s;
    s.main->scriptTicker()->setEnabled(true);
    bool ran = false;
    QTimer::singleShot(0, s.main.get(), [&] { ran = true; });
    s.main->scriptTicker()->waitUnlessAborted(0, s.main->globals().AbortFlag);
    QVERIFY(!ran);
    QVERIFY(!s.main->scriptTicker()->isWaiting());
}

// The ticker is never enabled here, so the 50-tick wait makes a single pass of events. That pass
// runs the queued timer while isWaiting is true, and the wait returns in well under a second with
// the count still 0.
void TestComMain::waitTicksWithTimerStoppedRunsOnePass()
{
    Started s;
    bool ran = false;
    bool waitingDuringWait = false;
    QTimer::singleShot(0, s.main.get(), [&] {
        ran = true;
        waitingDuringWait = s.main->scriptTicker()->isWaiting();
    });
    QElapsedTimer clock;
    clock.start();
    s.main->scriptTicker()->waitUnlessAborted(50, s.main->globals().AbortFlag);
    QVERIFY(ran);
    QVERIFY(waitingDuringWait);
    QVERIFY(!s.main->scriptTicker()->isWaiting());
    QCOMPARE(s.main->scriptTicker()->count(), 0);
    QVERIFY(clock.elapsed() < 1000);
}

void TestComMain::waitTicksNear30000LastsItsCount()
{
    Started s;
    // A guard ends a wait that would otherwise never finish because the
    // counter was reset under it.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, s.main.get(), [&] { s.main->globals().AbortFlag = true; });
    guard.start(5000);

    // Starting at 29999, a wait of 4 ticks crosses 30000. The count must reach 30003 with the
    // abort flag still clear, showing no reset to 1 happened while the wait ran.
    s.main->scriptTicker()->setCount(29999);
    s.main->scriptTicker()->setEnabled(true);
    s.main->scriptTicker()->waitUnlessAborted(4, s.main->globals().AbortFlag);
    s.main->scriptTicker()->setEnabled(false);
    QVERIFY(!s.main->globals().AbortFlag);
    QCOMPARE(s.main->scriptTicker()->count(), 30003);
}

void TestComMain::waitTicksEndsOnAbort()
{
    Started s;
    s.main->scriptTicker()->setEnabled(true);
    // AbortFlag set after 150 ms must end a 1000-tick wait early: within 5 s and with fewer than
    // 100 ticks counted.
    QTimer::singleShot(150, s.main.get(), [&] { s.main->globals().AbortFlag = true; });
    QElapsedTimer clock;
    clock.start();
    s.main->scriptTicker()->waitUnlessAborted(1000, s.main->globals().AbortFlag);
    s.main->scriptTicker()->setEnabled(false);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(s.main->scriptTicker()->count() < 100);
}

// Each row lists the queued answers and the titles expected, in order. The script question comes
// before the busy question. OK on the busy question sets AbortFlag but still cancels this close.
void TestComMain::closeRequest_data()
{
    QTest::addColumn<bool>("scriptChanged");
    QTest::addColumn<QString>("busyBy");
    QTest::addColumn<QList<int>>("answers"); // Prompts::Answer values, in order
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("abortFlag");
    QTest::addColumn<QStringList>("titles");

    // Answers are kept as ints in the table and turned back into Prompts::Answer when queued.
    const int ok = int(Prompts::Answer::OK), cancel = int(Prompts::Answer::Cancel), no = int(Prompts::Answer::No);
    QTest::newRow("idle closes") << false << "" << QList<int>{} << false << false << QStringList{};
    QTest::newRow("changed script, Cancel keeps running")
        << true << "" << QList<int>{cancel} << true << false << QStringList{"Script File"};
    QTest::newRow("changed script, No closes") << true << "" << QList<int>{no} << false << false
                                               << QStringList{"Script File"};
    QTest::newRow("download, OK stops it") << false << "download" << QList<int>{ok} << true << true
                                           << QStringList{"Close Error"};
    QTest::newRow("download, Cancel lets it run") << false << "download" << QList<int>{cancel} << true << false
                                                  << QStringList{"Close Error"};
    QTest::newRow("write in progress") << false << "write" << QList<int>{ok} << true << true
                                       << QStringList{"Close Error"};
    QTest::newRow("file loading") << false << "load" << QList<int>{cancel} << true << false
                                  << QStringList{"Close Error"};
    // No declines saving, then OK stops the download; the close is still refused for this request.
    QTest::newRow("changed and busy: both questions") << true << "download" << QList<int>{no, ok} << true << true
                                                      << QStringList{"Script File", "Close Error"};
}

void TestComMain::closeRequest()
{
    QFETCH(bool, scriptChanged);
    QFETCH(QString, busyBy);
    QFETCH(QList<int>, answers);
    QFETCH(bool, cancel);

    Started s;
    Globals &g = s.main->globals();
    g.ScriptChanged = scriptChanged;
    if (busyBy == QLatin1String("download"))
        s.main->downloads()->setBusy(true);
    else if (busyBy == QLatin1String("write"))
        s.main->console()->session().setPortState(PortSession::PortState::Writing);
    for (int a : answers)
        s.prompts.answers.enqueue(Prompts::Answer(a));

    bool cancelled = false;
    if (busyBy == QLatin1String("load")) {
        // The close request comes while a dropped file is being read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("loading.scp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("A\r\n") == 3);
        file.close();
        // The close is queued with zero delay, so it runs from the event processing inside
        // FileDrop while the dropped file is being read.
        QTimer::singleShot(0, s.main.get(), [&] { cancelled = !s.main->close(); });
        QVERIFY(s.main->FileDrop(path));
    } else {
        cancelled = !s.main->close();
    }
    QCOMPARE(cancelled, cancel);
    // AppClosing ends true exactly when the close went ahead.
    QCOMPARE(g.AppClosing, !cancel);
    QTEST(g.AbortFlag, "abortFlag");
    QTEST(s.prompts.titles(), "titles");

    for (const ScriptedPrompts::Asked &a : s.prompts.asked) {
        if (a.title == QLatin1String("Script File")) {
            QCOMPARE(a.text, QStringLiteral("The Script has changed. \r\nSave the changes?"));
            QCOMPARE(a.buttons, Prompts::Buttons::YesNoCancel);
        } else {
            QCOMPARE(a.text,
                     QStringLiteral("Can Not close application \r\nwhile Downloading.\r\n\r\nStop the Download now?"));
            QCOMPARE(a.buttons, Prompts::Buttons::OKCancel);
        }
        QCOMPARE(a.icon, Prompts::Icon::Warning);
    }
    // The busy states are cleared when their objects still exist, so Started's window is destroyed
    // with both idle.
    if (s.main->downloads()) // still running
        s.main->downloads()->setBusy(false);
    if (s.main->console())
        s.main->console()->session().setPortState(PortSession::PortState::Idle);
}

void TestComMain::closeSavesChangedScript()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Started s(dir.path());
    Globals &g = s.main->globals();
    // The script is given in CR LF form; the saved file must hold these same bytes, so saving
    // converts the box's LF lines back.
    s.main->folder()->setScriptText(QStringLiteral("W00AB\r\n--<END>\r\n"));
    g.ScriptChanged = true;

    // Yes, then the save dialog is cancelled: the program keeps running.
    s.prompts.answers.enqueue(Prompts::Answer::Yes);
    bool cancelled = false;
    cancelled = !s.main->close();
    QVERIFY(cancelled);
    QVERIFY(!g.AppClosing);
    QCOMPARE(s.prompts.asked.last().kind, QStringLiteral("file"));
    QCOMPARE(s.prompts.asked.last().title, QStringLiteral("SAVE Vantor Script File"));

    // Yes, then a name without a dot: saved with ".scp" and the close goes on.
    s.prompts.answers.enqueue(Prompts::Answer::Yes);
    // The file answer names "demo" with no extension; the check below expects demo.scp on disk.
    s.prompts.files.enqueue({true, dir.filePath(QStringLiteral("demo")), 0});
    cancelled = false;
    cancelled = !s.main->close();
    QVERIFY(!cancelled);
    QVERIFY(g.AppClosing);
    QVERIFY(!g.ScriptChanged);
    QFile saved(dir.filePath(QStringLiteral("demo.scp")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("W00AB\r\n--<END>\r\n"));
}

void TestComMain::unloadDestroysInOrder()
{
    Started s;
    QStringList order;
    auto watch = [&](QObject *window, const QString &name) {
        // Each window's destroyed signal appends its name, so the list records the order in which
        // the close deletes the children: Boards first, Vbar last.
        connect(window, &QObject::destroyed, window, [&order, name] { order.append(name); });
    };
    watch(s.main->boards(), QStringLiteral("Boards"));
    watch(s.main->folder(), QStringLiteral("Folder"));
    watch(s.main->dialog(), QStringLiteral("Dialog"));
    watch(s.main->console(), QStringLiteral("Console"));
    watch(s.main->hbar(), QStringLiteral("Hbar"));
    watch(s.main->vbar(), QStringLiteral("Vbar"));
    QVERIFY(s.main->close());
    QCOMPARE(order, QStringList({"Boards", "Folder", "Dialog", "Console", "Hbar", "Vbar"}));
    QVERIFY(!s.main->console());
}

void TestComMain::exitClosesProgram()
{
    Started s;
    QVERIFY(s.main->isVisible());
    // Exit hides the main window, sets AppClosing and leaves dialog() null.
    QVERIFY(chooseMenuItem(s.main->menus().MenuExit));
    QVERIFY(!s.main->isVisible());
    QVERIFY(s.main->globals().AppClosing);
    QVERIFY(!s.main->dialog());
}

void TestComMain::closeDuringStartUp_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("closed at the first pass of events") << "first";
    QTest::newRow("closed once the script was read") << "loaded";
    QTest::newRow("closed while asked to run it, then Yes") << "asked";
}

// A script named on the command line is read, then the user is asked whether
// to run it; events run in between, and a close there takes the windows down
// under the start-up. It must end without touching them and run nothing.
void TestComMain::closeDuringStartUp()
{
    QFETCH(QString, when);
    // The first serial port is pointed at a pseudo-terminal before ComMain is built, so any bytes
    // a run sends can be collected at the end.
    PortWatch port;
    QVERIFY(port.pty.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("start.scp"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("W00AB\r\n") == 7);
    }
    PromptsWithAction prompts;
    prompts.answers.enqueue(Prompts::Answer::Yes); // run it
    ComMain main(prompts);

    // Checked at every pass of events: the first pass that finds the script
    // in the box is the one between reading it and asking about it.
    QTimer poll;
    poll.setInterval(0);
    bool closed = false;
    if (when == QLatin1String("first")) {
        // Queued before MDIForm_Load, so it fires at the first event pass that start-up runs.
        QTimer::singleShot(0, &main, [&] { closed = main.close(); });
    } else if (when == QLatin1String("loaded")) {
        connect(&poll, &QTimer::timeout, &main, [&] {
            if (main.folder() && !main.folder()->scriptText().isEmpty()) {
                poll.stop();
                closed = main.close();
            }
        });
        poll.start();
    } else {
        // The close happens during the "Script File Loaded" question, before the queued Yes is
        // returned to start-up.
        prompts.whileAsked = [&](const QString &title) {
            if (title == QLatin1String("Script File Loaded"))
                closed = main.close();
        };
    }

    // The quoted path is the command line; MDIForm_Load processes events itself, so each close
    // above happens inside this call.
    main.MDIForm_Load(QLatin1Char('"') + path + QLatin1Char('"'), dir.path());
    poll.stop();

    QVERIFY(closed);
    QVERIFY(main.isUnloaded());
    QVERIFY(!main.folder() && !main.console());
    QVERIFY(!main.isVisible());
    QVERIFY(main.globals().AppClosing);
    QCOMPARE(prompts.titles(),
             when == QLatin1String("asked") ? QStringList{"Script File Loaded"} : QStringList());
    // Whatever drain(200) collects must be empty: the Yes answer must not have sent any of the
    // script.
    QCOMPARE(port.pty.drain(200), QByteArray()); // nothing was run
}

QTEST_MAIN(TestComMain)
#include "tst_commain.moc"
