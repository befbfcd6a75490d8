// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/dialoganswerer.h"
#include "common/menus.h"
#include "common/scriptedprompts.h"
#include "ui/settings/dialog.h"
#include "core/help/helptexts.h"
#include "ui/windows/manualviewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

// Answers the PDF route as told, and notes whether the wait notice was up.
class FakeViewer : public ManualViewer
{
public:
    FakeViewer(ManualOpenResult result, int code, Dialog **dialog)
        : m_result(result), m_code(code), m_dialog(dialog) {}
    ManualOpenResult openPdf(const QString &path, int &code) override
    {
        opened = path;
        noticeShown = (*m_dialog)->isVisible() && (*m_dialog)->messageTag() == MessageTag::HelpFile;
        code = m_code;
        return m_result;
    }
    bool openText(const QString &path, QString &what) override
    {
        opened = path;
        what = QStringLiteral("fake-editor");
        return m_result == ManualOpenResult::Opened;
    }
    QString opened;
    bool noticeShown = false;

private:
    ManualOpenResult m_result;
    int m_code;
    Dialog **m_dialog;
};

// A stand-in for xdg-open that records its arguments and exits with a code.
QString fakeOpener(const QTemporaryDir &dir, int exitCode)
{
    const QString script = dir.filePath(QStringLiteral("xdg-open"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.filePath(QStringLiteral("args")).toLocal8Bit()
            + "\"\nexit " + QByteArray::number(exitCode) + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.filePath(QStringLiteral("args"));
}

// How a stand-in for xdg-open behaves.
enum class Opener {
    StaysOpen,   // like xdg-open running the viewer in the foreground until the user closes it
    CannotStart, // found on the path but cannot be run
    Absent,      // nothing called xdg-open on the path
};

// Puts a stand-in for xdg-open into dir. The one that stays open writes its
// process id to dir/pid and its arguments (count, then the first) to dir/args,
// then becomes a long sleep with the same process id.
void writeOpener(const QTemporaryDir &dir, Opener kind)
{
    QByteArray text;
    switch (kind) {
    case Opener::StaysOpen:
        text = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.filePath(QStringLiteral("args")).toLocal8Bit()
            + "\"\necho $$ > \"" + dir.filePath(QStringLiteral("pid")).toLocal8Bit() + "\"\nexec /bin/sleep 120\n";
        break;
    case Opener::CannotStart:
        text = "#!/nonexistent/interpreter\n";
        break;
    case Opener::Absent:
        return;
    }
    QFile f(dir.filePath(QStringLiteral("xdg-open")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The search path holds only the folder given, for the guard's lifetime.
class OnlyOnPath
{
public:
    explicit OnlyOnPath(const QString &folder) : m_saved(qgetenv("PATH")) { qputenv("PATH", folder.toLocal8Bit()); }
    ~OnlyOnPath() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

// The process with this id is running (not ended, not a zombie).
bool running(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

// What the stand-in viewer was given: its argument count, then each argument,
// a line each.
QString viewerArguments(const QTemporaryDir &dir)
{
    QFile args(dir.filePath(QStringLiteral("args")));
    return args.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(args.readAll()) : QString();
}

// The id that the stand-in viewer wrote, once it has written it; 0 if it never does.
qint64 viewerPid(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("pid")));
    for (int i = 0; i < 250; ++i) {
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 pid = file.readAll().trimmed().toLongLong();
            file.close();
            if (pid > 0)
                return pid;
        }
        QTest::qWait(20);
    }
    return 0;
}

// Ends the stand-in viewer that this test started, by its id.
struct ViewerReaper
{
    qint64 pid = 0;
    ~ViewerReaper()
    {
        if (pid > 0 && running(pid))
            ::kill(pid_t(pid), SIGTERM);
    }
};

// A PDF manual where the program looks for it, for the guard's lifetime
// (left alone when one is there already).
class ManualBesideProgram
{
public:
    ManualBesideProgram()
        : m_path(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vantor.pdf")))
    {
        if (QFile::exists(m_path))
            return;
        QFile f(m_path);
        m_made = f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n") > 0;
    }
    ~ManualBesideProgram()
    {
        if (m_made)
            QFile::remove(m_path);
    }
    QString path() const { return m_path; }

private:
    QString m_path;
    bool m_made = false;
};

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void aboutMessage();
    void aboutClosesByKey_data();
    void aboutClosesByKey();
    void pdfFailures_data();
    void pdfFailures();
    void textRouteFailureNamesWhatFailed();
    void systemViewerStart_data();
    void systemViewerStart();
    void manualFromMenu_data();
    void manualFromMenu();
    void systemViewerPassesPathAsOneArgument();
    void manualFoundAfterInstall();
};

void TestHelp::aboutMessage()
{
    QCOMPARE(aboutText(2, 0, QStringLiteral("\r\n")),
             QStringLiteral("\r\n--------------------------\r\nVantor\r\nCom Port Console\r\n"
                            "Version 02.00\r\n--------------------------\r\n"));
    QCOMPARE(aboutText(12, 345, QStringLiteral("\r\n")).split(QStringLiteral("\r\n")).at(4),
             QStringLiteral("Version 12.45"));

    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    auto *answerer = new DialogAnswerer(main.dialog());
    main.menus().MenuHelpAbout->trigger();
    QCOMPARE(answerer->shown, QStringList{"About"});
    QCOMPARE(main.dialog()->messageText(), aboutText(VANTOR_VERSION_MAJOR, VANTOR_VERSION_MINOR, QStringLiteral("\r\n")));
    QCOMPARE(VANTOR_VERSION_MAJOR, 2);
    QCOMPARE(VANTOR_VERSION_MINOR, 0);
    // The maker is named once, by the frame's heading.
    QCOMPARE(control<QLabel>(main.dialog(), "messageTitle")->text(), QStringLiteral("Quellith"));
    int named = 0;
    for (const QLabel *label : control<QFrame>(main.dialog(), "messageFrame")->findChildren<QLabel *>())
        named += label->text().count(QStringLiteral("Quellith"));
    QCOMPARE(named, 1);
}

void TestHelp::aboutClosesByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// The About note closes with its OK button from the keyboard: the key goes
// where a user's key goes, to the widget with the focus in the note.
void TestHelp::aboutClosesByKey()
{
    QFETCH(int, key);
    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    Dialog *dialog = main.dialog();
    QString focused;
    bool closedByKey = false;
    auto *poll = new QTimer(&main);
    QObject::connect(poll, &QTimer::timeout, &main, [&] {
        QWidget *note = QApplication::activeModalWidget();
        if (note != dialog)
            return;
        poll->stop();
        if (!QTest::qWaitFor([note] { return QApplication::activeWindow() == note; }))
            return;
        QWidget *focus = QApplication::focusWidget();
        if (auto *button = qobject_cast<QPushButton *>(focus))
            focused = button->text();
        QTest::keyClick(focus ? focus : note, Qt::Key(key));
        closedByKey = !note->isVisible();
    });
    poll->start(10);
    // Should the key not close it, the test still ends.
    QTimer::singleShot(5000, &main, [dialog] {
        if (dialog->isVisible())
            control<QPushButton>(dialog, "messageOkButton")->click();
    });
    main.menus().MenuHelpAbout->trigger();
    QCOMPARE(focused, QStringLiteral("OK"));
    QVERIFY(closedByKey);
    QVERIFY(!dialog->isVisible());
}

void TestHelp::pdfFailures_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // %1: the manual's path
    QTest::newRow("opened") << int(ManualOpenResult::Opened) << 0 << "";
    QTest::newRow("manual missing") << int(ManualOpenResult::Missing) << 0 << "The User Manual is missing.\r\n%1";
    QTest::newRow("viewer not found") << int(ManualOpenResult::NoViewer) << 0 << "Can not find Acrobat Reader.";
    QTest::newRow("viewer failed") << int(ManualOpenResult::ViewerFailed) << 0
                                   << "Failed to open Acrobat Reader.\r\nIf it exists on your system, \r\nPlease try again.";
    QTest::newRow("other") << int(ManualOpenResult::Other) << 7
                           << "Error 7 - Either Acrobat Reader or\r\nthe User Manual is missing.";
}

void TestHelp::pdfFailures()
{
    QFETCH(int, result);
    QFETCH(int, code);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    Dialog *dialog = main.dialog();
    auto *viewer = new FakeViewer(ManualOpenResult(result), code, &dialog);
    main.setManualViewer(std::unique_ptr<ManualViewer>(viewer));

    chooseMenuItem(main.menus().MenuHelpFile[0]);
    QVERIFY(viewer->noticeShown);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(viewer->opened, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vantor.pdf")));
    if (message.isEmpty()) {
        QVERIFY(prompts.asked.isEmpty());
    } else {
        QCOMPARE(prompts.titles(), QStringList{"Help File Error"});
        QCOMPARE(prompts.asked.first().text, message.arg(viewer->opened));
        QCOMPARE(prompts.asked.first().icon, Prompts::Icon::Warning);
    }
    // Afterwards the settings frames show as usual, not the old notice.
    auto *answerer = new DialogAnswerer(dialog);
    chooseMenuItem(main.menus().MenuSettingsCom);
    QCOMPARE(answerer->shown, QStringList{"ComFrame"});
}

void TestHelp::textRouteFailureNamesWhatFailed()
{
    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    Dialog *dialog = main.dialog();
    main.setManualViewer(std::make_unique<FakeViewer>(ManualOpenResult::Missing, 0, &dialog));
    chooseMenuItem(main.menus().MenuHelpFile[1]);
    QCOMPARE(prompts.titles(), QStringList{"Help File Error"});
    QVERIFY(prompts.asked.first().text.startsWith(QLatin1String("Can't start fake-editor to show the manual\r\n")));
    QVERIFY(prompts.asked.first().text.endsWith(QLatin1String("Vantor.txt")));
}

void TestHelp::systemViewerStart_data()
{
    QTest::addColumn<int>("opener");
    QTest::addColumn<int>("result");
    QTest::newRow("viewer stays open") << int(Opener::StaysOpen) << int(ManualOpenResult::Opened);
    QTest::newRow("opener cannot be started") << int(Opener::CannotStart) << int(ManualOpenResult::ViewerFailed);
    QTest::newRow("no opener") << int(Opener::Absent) << int(ManualOpenResult::NoViewer);
}

// The PDF route returns as soon as the viewer has been started, however long
// the viewer runs, and leaves it running.
void TestHelp::systemViewerStart()
{
    QFETCH(int, opener);
    QTemporaryDir dir;
    writeOpener(dir, Opener(opener));
    QFile manual(dir.filePath(QStringLiteral("my manual; $(touch x)/Vantor.pdf")));
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(manual).path()));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    ViewerReaper reaper;
    SystemManualViewer viewer;
    int code = 0;
    ManualOpenResult result;
    QElapsedTimer clock;
    {
        OnlyOnPath onPath(dir.path());
        clock.start();
        result = viewer.openPdf(manual.fileName(), code);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // A missing manual is reported without starting anything.
        QCOMPARE(viewer.openPdf(dir.filePath(QStringLiteral("none.pdf")), code), ManualOpenResult::Missing);
    }
    QTEST(int(result), "result");
    if (Opener(opener) != Opener::StaysOpen)
        return;
    reaper.pid = viewerPid(dir);
    QVERIFY(running(reaper.pid));
    QCOMPARE(viewerArguments(dir), QStringLiteral("1\n") + manual.fileName() + QLatin1Char('\n'));
    QTest::qWait(300);
    QVERIFY(running(reaper.pid));
}

void TestHelp::manualFromMenu_data()
{
    QTest::addColumn<int>("opener");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("viewer stays open") << int(Opener::StaysOpen) << QString();
    QTest::newRow("opener cannot be started")
        << int(Opener::CannotStart) << "Failed to open Acrobat Reader.\r\nIf it exists on your system, \r\nPlease try again.";
    QTest::newRow("no opener") << int(Opener::Absent) << "Can not find Acrobat Reader.";
}

// F1's menu item with the system's viewer: the wait notice goes as soon as the
// viewer has been started (not when it ends), failures are reported, and the
// viewer the user reads is left running, even after the program has gone.
void TestHelp::manualFromMenu()
{
    QFETCH(int, opener);
    QFETCH(QString, message);
    QTemporaryDir dir;
    writeOpener(dir, Opener(opener));
    const ManualBesideProgram manual;
    QVERIFY(QFile::exists(manual.path()));
    ViewerReaper reaper;
    {
        OnlyOnPath onPath(dir.path());
        ScriptedPrompts prompts;
        auto main = std::make_unique<ComMain>(prompts);
        main->MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
        main->show();
        Dialog *dialog = main->dialog();
        bool noticeUp = false;
        auto *watch = new QTimer(main.get());
        QObject::connect(watch, &QTimer::timeout, main.get(), [&] {
            noticeUp = noticeUp || (dialog->isVisible() && dialog->messageTag() == MessageTag::HelpFile);
        });
        watch->start(0);

        QElapsedTimer clock;
        clock.start();
        main->menus().MenuHelpFile[0]->trigger();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(noticeUp);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!control<QFrame>(dialog, "messageFrame")->isVisible());
        if (message.isEmpty()) {
            QVERIFY(prompts.asked.isEmpty());
        } else {
            QCOMPARE(prompts.titles(), QStringList{"Help File Error"});
            QCOMPARE(prompts.asked.first().text, message);
            return;
        }
        reaper.pid = viewerPid(dir);
        QVERIFY(running(reaper.pid));
        QCOMPARE(viewerArguments(dir), QStringLiteral("1\n") + manual.path() + QLatin1Char('\n'));
        QTest::qWait(300);
        QVERIFY(!dialog->isVisible());
        QVERIFY(running(reaper.pid));
        main.reset();
    }
    QVERIFY(running(reaper.pid));
}

void TestHelp::systemViewerPassesPathAsOneArgument()
{
    QTemporaryDir dir;
    const QString args = fakeOpener(dir, 0);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);
    const QString manual = dir.filePath(QStringLiteral("my \"manual\" folder; $(rm -rf x)/Vantor.txt"));
    SystemManualViewer viewer;
    QString what;
    QVERIFY(viewer.openText(manual, what));
    qputenv("PATH", path);
    QCOMPARE(what, QStringLiteral("xdg-open"));
    QFile recorded(args);
    for (int i = 0; i < 200 && !(recorded.exists() && recorded.size() > 0); ++i)
        QTest::qWait(20);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(recorded.readAll()), QStringLiteral("1\n") + manual + QLatin1Char('\n'));
}

void TestHelp::manualFoundAfterInstall()
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VANTOR_BUILD_DIR),
                                             QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(60000));
    QCOMPARE(install.exitCode(), 0);
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QFile::exists(bin + QStringLiteral("/vantor")));
    QVERIFY(QFile::exists(bin + QStringLiteral("/vantor-sim")));
    for (const char *name : {"Vantor.pdf", "Vantor.txt"}) {
        const QString found = manualPath(bin, QString::fromLatin1(name));
        QCOMPARE(found, prefix.filePath(QStringLiteral("share/doc/vantor/") + QString::fromLatin1(name)));
        QVERIFY(QFile::exists(found));
    }
    QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("share/applications/vantor.desktop"))));
    QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/vantor.svg"))));
    QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("share/man/man1/vantor.1"))));
    // In the build, the manual lies beside the program.
    QVERIFY(QFile::exists(manualPath(QStringLiteral(VANTOR_BUILD_DIR "/src"), QStringLiteral("Vantor.pdf"))));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
