#include "app/commain.h"
#include "common/programrig.h"
#include "console/console.h"
#include "script/scriptbox.h"
#include "windows/clicklabel.h"
#include "settings/comsettings.h"
#include "windows/folder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Rig : ProgramRig
{
    explicit Rig(const QString &folder = QStringLiteral("/opt/vantor"))
        : ProgramRig(Dialogs::Answered, Start::Later)
    {
        start(QString(), folder);
        f = ProgramRig::folder();
    }
    // Started by the test, once it has queued its answers (f stays null).
    explicit Rig(Start)
        : ProgramRig(Dialogs::Answered, Start::Later)
    {
    }
    Folder *f = nullptr;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray everyByte()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b + "\rlone CR\nlone LF\r\n\r\r\n\n\r\nend";
}

QMimeData *files(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

} // namespace

class TestScriptFiles : public QObject
{
    Q_OBJECT
private slots:
    void everyByteSurvivesOpenAndSave();
    void typedLinesEndInCrLf();
    void saveAsExtensions_data();
    void saveAsExtensions();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void openWithChangesCancelled();
    void newWithChangesAndCancelledSave();
    void badFiles_data();
    void badFiles();
    void fileDropNames_data();
    void fileDropNames();
    void dragAndDrop();
    void commandLineOffersToRun();
    void commandLineNamingNothingAsksNothing();
    void insertFromEditMenu();
};

void TestScriptFiles::everyByteSurvivesOpenAndSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.scp"));
    QVERIFY(writeFile(path, everyByte()));
    Rig r;
    r.main->FileDrop(path);
    QCOMPARE(r.f->scriptText().toLatin1(), everyByte());
    QCOMPARE(r.f->FileEntry->text(), path);
    QVERIFY(!r.g().ScriptChanged);
    QVERIFY(r.f->ScriptText->isVisibleTo(r.f));

    QVERIFY(writeFile(path, "overwritten"));
    r.main->MenuFileSave_Click(0); // a current file saves without a dialog
    QVERIFY(r.prompts.asked.isEmpty());
    QCOMPARE(readFile(path), everyByte());
}

void TestScriptFiles::typedLinesEndInCrLf()
{
    Rig r;
    r.main->MenuFileNew_Click();
    QTest::keyClicks(r.f->ScriptText, QStringLiteral("W00AB"));
    QTest::keyClick(r.f->ScriptText, Qt::Key_Return);
    QTest::keyClicks(r.f->ScriptText, QStringLiteral("--<end>"));
    QCOMPARE(r.f->scriptText(), QStringLiteral("W00AB\r\n--<end>"));
    QVERIFY(r.g().ScriptChanged);
}

void TestScriptFiles::saveAsExtensions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("script filter") << "test" << 0 << "test.scp";
    QTest::newRow("text filter") << "test" << 1 << "test.txt";
    QTest::newRow("all files") << "test" << 2 << "test";
    QTest::newRow("name with a dot") << "test.v2" << 0 << "test.v2";
    QTest::newRow("dot in a folder name") << "dir.d/test" << 0 << "dir.d/test";
}

void TestScriptFiles::saveAsExtensions()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("dir.d"));
    // The temporary folder's own name must hold no dot for the plain cases.
    const QString base = dir.path();
    Rig r;
    r.f->setScriptText(QStringLiteral("A\r\n"));
    r.prompts.files.enqueue({true, base + QLatin1Char('/') + typed, filter});
    r.main->MenuFileSave_Click(1);
    const QString expected = base + QLatin1Char('/') + (base.contains(QLatin1Char('.')) ? typed : saved);
    QCOMPARE(r.f->FileEntry->text(), expected);
    QCOMPARE(r.g().ScriptFileName, expected);
    QCOMPARE(readFile(expected), QByteArray("A\r\n"));
    const Prompts::FileRequest &asked = r.prompts.asked.last().file;
    QCOMPARE(asked.title, QStringLiteral("SAVE Vantor Script File"));
    QCOMPARE(asked.filterIndex, 0);
    QVERIFY(asked.confirmOverwrite);
    QCOMPARE(asked.filters.size(), 3);
}

void TestScriptFiles::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("folder vanished") << "vanished";
    QTest::newRow("a folder where the file was") << "folder";
    QTest::newRow("file system full") << "full";
}

void TestScriptFiles::failedSaveKeepsOldFile()
{
    QFETCH(QString, how);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("scripts"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/kept.scp");
    QVERIFY(writeFile(path, "old bytes\r\n"));
    Rig r;
    r.main->FileDrop(path);
    r.f->setScriptText(QStringLiteral("new text\r\n"));
    QVERIFY(r.g().ScriptChanged);

    if (how == QLatin1String("readonly")) {
        if (geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else if (how == QLatin1String("vanished")) {
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".gone")));
    } else if (how == QLatin1String("full")) {
        // No room for more than a few bytes: what a full disk does to a write.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4, original.rlim_max};
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }
    r.main->MenuFileSave_Click(0);
    setrlimit(RLIMIT_FSIZE, &original);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(r.prompts.titles(), QStringList{"File Error"});
    // The message names the reason on a last line.
    const QStringList lines = r.prompts.asked.last().text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("File Save Error. "));
    QVERIFY(!lines.last().isEmpty() && lines.last() != QFile().errorString());
    QVERIFY(r.g().ScriptChanged);
    QCOMPARE(r.f->scriptText(), QStringLiteral("new text\r\n"));
    if (how == QLatin1String("readonly") || how == QLatin1String("full"))
        QCOMPARE(readFile(path), QByteArray("old bytes\r\n"));
    else if (how == QLatin1String("vanished"))
        QCOMPARE(readFile(folder + QStringLiteral(".gone/kept.scp")), QByteArray("old bytes\r\n"));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept.scp.")),
             QStringList()); // no temporary file left behind
}

void TestScriptFiles::openWithChangesCancelled()
{
    Rig r;
    r.f->setScriptText(QStringLiteral("unsaved\r\n"));
    r.f->setFileEntryTag(QStringLiteral("DROP"));
    r.prompts.answers.enqueue(Prompts::Answer::Cancel);
    r.main->MenuFileOpen_Click();
    QCOMPARE(r.prompts.titles(), QStringList{"Script File"});
    QCOMPARE(r.prompts.asked.first().text, QStringLiteral("Save changes to script file\r\nbefore opening another file?"));
    QCOMPARE(r.f->scriptText(), QStringLiteral("unsaved\r\n"));
    QVERIFY(r.g().ScriptChanged);
    QVERIFY(r.f->fileEntryTag().isEmpty());
}

void TestScriptFiles::newWithChangesAndCancelledSave()
{
    Rig r;
    r.f->setScriptText(QStringLiteral("unsaved\r\n"));
    r.prompts.answers.enqueue(Prompts::Answer::Yes); // then the save dialog is cancelled
    r.main->MenuFileNew_Click();
    QCOMPARE(r.f->scriptText(), QStringLiteral("unsaved\r\n"));
    QCOMPARE(r.prompts.asked.first().text, QStringLiteral("Save changes to script file\r\nbefore starting a new Script?"));

    QTemporaryDir dir;
    r.prompts.answers.enqueue(Prompts::Answer::Yes);
    r.prompts.files.enqueue({true, dir.filePath(QStringLiteral("kept")), 0});
    r.main->MenuFileNew_Click();
    QCOMPARE(readFile(dir.filePath(QStringLiteral("kept.scp"))), QByteArray("unsaved\r\n"));
    QVERIFY(r.f->scriptText().isEmpty());
    QCOMPARE(r.f->FileEntry->text(), QStringLiteral(" Script File"));
    QVERIFY(r.g().ScriptFileName.isEmpty());
    QVERIFY(!r.g().ScriptChanged);
}

void TestScriptFiles::badFiles_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("loads");
    QTest::newRow("binary file") << "binary" << true;
    QTest::newRow("file beyond the size cap") << "huge" << false;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("folder given as a file") << "folder" << false;
    QTest::newRow("no read permission") << "unreadable" << false;
}

void TestScriptFiles::badFiles()
{
    QFETCH(QString, what);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QString path = dir.filePath(what + QStringLiteral(".scp"));
    if (what == QLatin1String("binary")) {
        QByteArray bytes(200000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) & 0xff);
        QVERIFY(writeFile(path, bytes));
    } else if (what == QLatin1String("huge")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(ComMain::MaxScriptFileSize + 1));
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what == QLatin1String("unreadable")) {
        if (geteuid() == 0)
            QSKIP("the superuser reads any file");
        QVERIFY(writeFile(path, "secret"));
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    }
    Rig r;
    r.main->FileDrop(path);
    QVERIFY(!r.g().ScriptChanged);
    QVERIFY(r.f->fileEntryTag().isEmpty());
    QVERIFY(r.main->MenuFile->menuAction()->isEnabled());
    if (loads) {
        QVERIFY(r.prompts.asked.isEmpty());
        QCOMPARE(r.f->scriptText().toLatin1(), readFile(path));
    } else {
        QCOMPARE(r.prompts.titles(), QStringList{"File Error"});
        QVERIFY(r.prompts.asked.first().text.startsWith(QStringLiteral("There was a problem reading file: \r\n\r\n") + path));
        QCOMPARE(r.prompts.asked.first().icon, Prompts::Icon::Critical);
        QVERIFY(r.f->scriptText().isEmpty());
        QVERIFY(r.f->FileEntry->text().isEmpty());
    }
}

void TestScriptFiles::fileDropNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::newRow("quoted") << "\"%1\"";
    QTest::newRow("quoted with blanks after the quote") << "\"   %1\"";
    QTest::newRow("bare name in the program's folder") << "a.scp";
}

void TestScriptFiles::fileDropNames()
{
    QFETCH(QString, given);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.scp"));
    QVERIFY(writeFile(path, "A\r\n"));
    Rig r(dir.path());
    r.g().AppFolder = dir.path() + QLatin1Char('/');
    r.main->FileDrop(given.contains(QLatin1String("%1")) ? given.arg(path) : given);
    QCOMPARE(r.f->scriptText(), QStringLiteral("A\r\n"));
    QCOMPARE(r.g().AppFolder, dir.path() + QLatin1Char('/'));
    QCOMPARE(r.g().ScriptFileName, path);
}

void TestScriptFiles::dragAndDrop()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.TXT"));
    const QString second = dir.filePath(QStringLiteral("second.scp"));
    QVERIFY(writeFile(first, "ONE\r\n"));
    QVERIFY(writeFile(second, "TWO\r\n"));
    Rig r;
    Qt::DropAction effect = Qt::MoveAction;
    std::unique_ptr<QMimeData> doc(files({dir.filePath(QStringLiteral("x.doc"))}));
    r.f->DragDropFile(doc.get(), effect, QStringLiteral("OVER"));
    QCOMPARE(effect, Qt::IgnoreAction);
    std::unique_ptr<QMimeData> both(files({first, second}));
    effect = Qt::MoveAction;
    r.f->DragDropFile(both.get(), effect, QStringLiteral("OVER"));
    QCOMPARE(effect, Qt::CopyAction);
    auto *text = new QMimeData;
    text->setText(QStringLiteral("just text"));
    effect = Qt::CopyAction;
    r.f->DragDropFile(text, effect, QStringLiteral("OVER"));
    QCOMPARE(effect, Qt::IgnoreAction);
    delete text;

    // Two files dropped: only the first opens.
    effect = Qt::CopyAction;
    r.f->DragDropFile(both.get(), effect, QStringLiteral("DROP"));
    QCOMPARE(r.f->scriptText(), QStringLiteral("ONE\r\n"));
    QCOMPARE(r.g().AppFolder, dir.path() + QLatin1Char('/'));

    // Dropped on the input line: opened and run.
    std::unique_ptr<QMimeData> run(files({second}));
    r.f->DragDropFile(run.get(), effect, QStringLiteral("RUN"));
    QCOMPARE(r.pty->read(4), QByteArray("TWO\r"));

    // During a download every file drag is refused.
    r.main->setDownloadBusy(true);
    effect = Qt::CopyAction;
    r.f->DragDropFile(run.get(), effect, QStringLiteral("OVER"));
    QCOMPARE(effect, Qt::IgnoreAction);
    r.main->console()->InputBox_DragDrop(QStringLiteral("AllText"));
    QCOMPARE(r.pty->drain(100), QByteArray());
    r.main->setDownloadBusy(false);

    // The script dragged onto the input line: whole or selection.
    r.f->setScriptText(QStringLiteral("A\r\nB\r\n"));
    r.main->console()->InputBox_DragDrop(QStringLiteral("AllText"));
    QCOMPARE(r.pty->read(4), QByteArray("A\rB\r"));
    r.f->ScriptText->selectScript(3, 3);
    r.main->console()->InputBox_DragDrop(QStringLiteral("SelText"));
    QCOMPARE(r.pty->read(2), QByteArray("B\r"));
}

void TestScriptFiles::commandLineOffersToRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.scp"));
    QVERIFY(writeFile(path, "W00AB\r\n"));
    Rig r(ProgramRig::Start::Later);
    r.prompts.answers.enqueue(Prompts::Answer::Yes);
    r.start(QLatin1Char('"') + path + QLatin1Char('"'), QStringLiteral("/opt/vantor"));
    QCOMPARE(r.prompts.titles(), QStringList({"Script File", "Script File Loaded"}).mid(1));
    QCOMPARE(r.prompts.asked.first().text, QLatin1Char('"') + path + QStringLiteral("\"\r\n\r\nFile has been loaded.\r\nDo you want to run it now?"));
    QCOMPARE(r.prompts.asked.first().buttons, Prompts::Buttons::YesNo);
    QCOMPARE(r.pty->read(6), QByteArray("W00AB\r"));
    QVERIFY(!r.g().ScriptChanged);
}

void TestScriptFiles::commandLineNamingNothingAsksNothing()
{
    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QStringLiteral("/nowhere/none.scp"), QStringLiteral("/opt/vantor"));
    QCOMPARE(prompts.titles(), QStringList{"File Error"});
    QVERIFY(!main.globals().ScriptChanged);
}

void TestScriptFiles::insertFromEditMenu()
{
    Rig r;
    r.main->MenuFileNew_Click();
    r.f->setScriptText(QStringLiteral("AB\r\n"));
    r.f->ScriptText->selectScript(1, 0);
    r.main->MenuInsertText[7]->trigger();
    QCOMPARE(r.f->scriptText(), QStringLiteral("A\r\n--<jump><Loc> ...insert target\r\nB\r\n"));
    // Mid-line, the control stands on a line of its own; only its sample is selected.
    QCOMPARE(r.f->ScriptText->selectedScript(), QStringLiteral(" ...insert target"));
    QVERIFY(r.g().ScriptChanged);

    // The setup block: nineteen lines of the settings in force; run, it puts
    // them back after they were changed.
    r.prompts.answers.enqueue(Prompts::Answer::No);
    r.main->MenuFileNew_Click();
    r.main->comSettings().setBaudIndex(7);
    r.main->comSettings().setAddrIndex(3);
    r.main->MenuInsertText[15]->trigger();
    // Nineteen lines, and the line end added at the very end of a script.
    QCOMPARE(r.f->scriptText().count(QStringLiteral("\r\n")), 20);
    QVERIFY(r.f->scriptText().endsWith(QLatin1String("===\r\n\r\n")));
    r.main->comSettings().setBaudIndex(0);
    r.main->comSettings().setAddrIndex(0);
    r.main->MenuFileSend_Click(0);
    QCOMPARE(r.main->comSettings().baudText(), QStringLiteral("19200"));
    QCOMPARE(r.main->comSettings().addrText(), QStringLiteral("02"));
    QCOMPARE(r.g().Catalogue[0].Baud, QStringLiteral("19200"));
}

QTEST_MAIN(TestScriptFiles)
#include "tst_scriptfiles.moc"
