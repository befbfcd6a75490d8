// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "ui/script/downloadcontroller.h"
#include "common/controls.h"
#include "common/programrig.h"
#include "common/menus.h"
#include "common/sendscript.h"
#include "common/settingsedit.h"
#include "ui/console/console.h"
#include "ui/windows/scriptbox.h"
#include "ui/script/scriptfiles.h"
#include "ui/windows/clicklabel.h"
#include "ui/settings/comsettings.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// The folder's script (whole, or its selection) dragged onto the input line
// and dropped there, the data made as the folder makes it when its drag
// starts. Returns whether the line took the drag as it entered.
bool dropScript(QWidget *input, Folder::ScriptDrag kind)
{
    QMimeData data;
    data.setData(Folder::ScriptDragType, kind == Folder::ScriptDrag::Selection ? "SelText" : "AllText");
    if (Folder::scriptDragKind(&data) != kind)
        qFatal("the folder no longer makes script drags this way");
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &enter);
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &drop);
    return enter.isAccepted();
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

// Breaks things under a script file so that the next save of it fails the
// way a real system makes it fail. What stays broken is mended when this
// goes, also when a check fails half way, so later tests can write again.
class SaveBreaker
{
public:
    explicit SaveBreaker(const QString &path)
        : m_path(path)
        , m_folder(QFileInfo(path).path())
    {
        getrlimit(RLIMIT_FSIZE, &m_sizeLimit);
    }
    ~SaveBreaker() { mend(); }
    SaveBreaker(const SaveBreaker &) = delete;
    SaveBreaker &operator=(const SaveBreaker &) = delete;

    // "readonly": the file's folder may not be written; "vanished": the
    // folder is renamed away to <folder>.gone; "folder": a folder stands
    // where the file was; "full": no file may grow past sizeLimit bytes, which
    // is what a full disk does to a write.
    bool breakBy(const QString &how, rlim_t sizeLimit = 4)
    {
        if (how == QLatin1String("readonly")) {
            m_readOnly = true;
            return QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        if (how == QLatin1String("vanished"))
            return QFile::rename(m_folder, m_folder + QStringLiteral(".gone"));
        if (how == QLatin1String("folder"))
            return QFile::remove(m_path) && QDir().mkpath(m_path);
        if (how == QLatin1String("full")) {
            // As the program itself does: past the limit a write fails
            // instead of the signal ending the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit small{sizeLimit, m_sizeLimit.rlim_max};
            return setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
        return false;
    }

    void mend()
    {
        setrlimit(RLIMIT_FSIZE, &m_sizeLimit);
        if (m_readOnly)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_readOnly = false;
    }

    // The superuser writes into read-only folders.
    static bool cannotBreak(const QString &how) { return how == QLatin1String("readonly") && geteuid() == 0; }

private:
    QString m_path;
    QString m_folder;
    rlimit m_sizeLimit{};
    bool m_readOnly = false;
};

// The memory the process has for data now, in bytes.
rlim_t dataInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    }
    return 0;
}

// Keeps a read of a file that goes wrong from hanging the test or eating the
// machine. The process may take only so much more memory meanwhile (reading
// an endless device then fails instead of swallowing gigabytes), and if the
// read is still waiting after a few seconds, a writer comes and goes on the
// FIFO, so that an open waiting for one returns and reads an empty file.
class ReadGuard
{
public:
    explicit ReadGuard(const QString &fifo)
    {
        getrlimit(RLIMIT_DATA, &m_dataLimit);
        const rlim_t inUse = dataInUse();
        const rlim_t cap = inUse + (rlim_t(1) << 30);
        if (inUse > 0 && (m_dataLimit.rlim_cur == RLIM_INFINITY || cap < m_dataLimit.rlim_cur)) {
            const rlimit capped{cap, m_dataLimit.rlim_max};
            setrlimit(RLIMIT_DATA, &capped);
        }
        if (fifo.isEmpty())
            return;
        m_watch = std::thread([this, name = QFile::encodeName(fifo)] {
            if (m_done.tryAcquire(1, 5000))
                return;
            do {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    break;
                }
            } while (!m_done.tryAcquire(1, 50));
            m_done.acquire();
        });
    }
    ~ReadGuard()
    {
        if (m_watch.joinable()) {
            m_done.release();
            m_watch.join();
        }
        setrlimit(RLIMIT_DATA, &m_dataLimit);
    }
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;

private:
    rlimit m_dataLimit{};
    QSemaphore m_done;
    std::thread m_watch;
};

// The note over the script is on screen, above the text (not over it).
bool noteShown(Folder *f)
{
    const auto *label = f->scriptBox()->findChild<QLabel *>();
    return label && label->isVisible() && !label->text().isEmpty()
        && label->geometry().bottom() < f->scriptBox()->viewport()->geometry().top();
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
    void failedSaveStopsTheCommand_data();
    void failedSaveStopsTheCommand();
    void saveAsAsksBeforeReplacingTheSuffixedName_data();
    void saveAsAsksBeforeReplacingTheSuffixedName();
    void lineEnds_data();
    void lineEnds();
    void openWithChangesCancelled();
    void closeDuringLoadNeverSavesTheEmptyBox();
    void newWithChangesAndCancelledSave();
    void badFiles_data();
    void badFiles();
    void fileDropNames_data();
    void fileDropNames();
    void dragAndDrop();
    void droppedScriptNotOpenedRunsNothing_data();
    void droppedScriptNotOpenedRunsNothing();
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
    QCOMPARE(r.f->scriptFileCaption(), path);
    QVERIFY(!r.g().ScriptChanged);
    QVERIFY(r.f->scriptBox()->isVisibleTo(r.f));

    QVERIFY(writeFile(path, "overwritten"));
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSave[0])); // a current file saves without a dialog
    QVERIFY(r.prompts.asked.isEmpty());
    QCOMPARE(readFile(path), everyByte());
}

void TestScriptFiles::typedLinesEndInCrLf()
{
    Rig r;
    chooseMenuItem(r.main->menus().MenuFileNew);
    QTest::keyClicks(r.f->scriptBox(), QStringLiteral("W00AB"));
    QTest::keyClick(r.f->scriptBox(), Qt::Key_Return);
    QTest::keyClicks(r.f->scriptBox(), QStringLiteral("--<end>"));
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
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSave[1]));
    const QString expected = base + QLatin1Char('/') + (base.contains(QLatin1Char('.')) ? typed : saved);
    QCOMPARE(r.f->scriptFileCaption(), expected);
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
    QTest::addColumn<int>("sizeLimit"); // for "full": the bytes a file may hold
    QTest::addColumn<int>("scriptLines");
    QTest::newRow("read-only folder") << "readonly" << 0 << 1;
    QTest::newRow("folder vanished") << "vanished" << 0 << 1;
    QTest::newRow("a folder where the file was") << "folder" << 0 << 1;
    QTest::newRow("file system full") << "full" << 4 << 1;
    // Many blocks are written before one is refused: the new copy is cut off
    // in the middle of the script, past the size of the old file.
    QTest::newRow("file size limit reached mid-script") << "full" << 100000 << 30000;
}

void TestScriptFiles::failedSaveKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(int, sizeLimit);
    QFETCH(int, scriptLines);
    if (SaveBreaker::cannotBreak(how))
        QSKIP("the superuser writes into read-only folders");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("scripts"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/kept.scp");
    QVERIFY(writeFile(path, "old bytes\r\n"));
    Rig r;
    r.main->FileDrop(path);
    const QString script = QStringLiteral("new text\r\n").repeated(scriptLines);
    r.f->setScriptText(script);
    QVERIFY(r.g().ScriptChanged);

    SaveBreaker broken(path);
    QVERIFY(broken.breakBy(how, rlim_t(sizeLimit)));
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSave[0])); // and the save fails
    broken.mend();

    QCOMPARE(r.prompts.titles(), QStringList{"File Error"});
    QCOMPARE(r.prompts.asked.last().icon, Prompts::Icon::Warning);
    // The message names the reason on a last line.
    const QStringList lines = r.prompts.asked.last().text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("File Save Error. "));
    QVERIFY(!lines.last().isEmpty() && lines.last() != QFile().errorString());
    QVERIFY(r.g().ScriptChanged);
    QCOMPARE(r.f->scriptText(), script);
    if (how == QLatin1String("readonly") || how == QLatin1String("full"))
        QCOMPARE(readFile(path), QByteArray("old bytes\r\n"));
    else if (how == QLatin1String("vanished"))
        QCOMPARE(readFile(folder + QStringLiteral(".gone/kept.scp")), QByteArray("old bytes\r\n"));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept.scp.")),
             QStringList()); // no temporary file left behind
}

void TestScriptFiles::failedSaveStopsTheCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("how");
    const QList<std::pair<const char *, const char *>> commands = {
        {"close", "closing the program"}, {"new", "File > New"}, {"open", "File > Open"}};
    const QList<std::pair<const char *, const char *>> failures = {
        {"vanished", "folder vanished"}, {"full", "disk full"}, {"folder", "a folder where the file was"}};
    for (const auto &[command, commandName] : commands) {
        for (const auto &[how, howName] : failures)
            QTest::addRow("%s, %s", commandName, howName) << command << how;
    }
}

// Yes to "save changes?" and the save fails: the command stops there, so the
// edits are neither thrown away nor replaced by another file.
void TestScriptFiles::failedSaveStopsTheCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("scripts"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/kept.scp");
    QVERIFY(writeFile(path, "old bytes\r\n"));
    const QString other = dir.filePath(QStringLiteral("other.scp"));
    QVERIFY(writeFile(other, "OTHER\r\n"));
    Rig r;
    r.main->FileDrop(path);
    r.f->setScriptText(QStringLiteral("edited\r\n"));
    QVERIFY(r.g().ScriptChanged);
    r.prompts.answers.enqueue(Prompts::Answer::Yes);
    r.prompts.files.enqueue({true, other, 0}); // what File > Open would open next

    SaveBreaker broken(path);
    QVERIFY(broken.breakBy(how));
    bool wentOn = false;
    if (command == QLatin1String("close"))
        wentOn = r.main->close();
    else if (command == QLatin1String("new"))
        chooseMenuItem(r.main->menus().MenuFileNew);
    else
        QVERIFY(chooseMenuItem(r.main->menus().MenuFileOpen)); // and nothing is opened
    broken.mend();

    QVERIFY(!wentOn);
    QVERIFY(!r.main->isUnloaded()); // before anything looks at the windows
    QVERIFY(r.main->isVisible());
    QVERIFY(!r.g().AppClosing);
    QCOMPARE(r.prompts.titles(), QStringList({"Script File", "File Error"}));
    QVERIFY(r.prompts.asked.last().text.startsWith(QStringLiteral("File Save Error. ")));
    QCOMPARE(r.prompts.files.size(), 1); // no file dialog was shown
    QCOMPARE(r.f->scriptText(), QStringLiteral("edited\r\n"));
    QVERIFY(r.g().ScriptChanged);
    QCOMPARE(r.f->scriptFileCaption(), path);
    QCOMPARE(r.g().ScriptFileName, path);

    // Once the save can succeed, the same command goes through.
    if (how == QLatin1String("vanished"))
        QVERIFY(QFile::rename(folder + QStringLiteral(".gone"), folder));
    else if (how == QLatin1String("folder"))
        QVERIFY(QDir(path).removeRecursively());
    r.prompts.answers.enqueue(Prompts::Answer::Yes);
    if (command == QLatin1String("close")) {
        QVERIFY(r.main->close());
        QVERIFY(r.main->isUnloaded());
    } else if (command == QLatin1String("new")) {
        chooseMenuItem(r.main->menus().MenuFileNew);
        QVERIFY(r.f->scriptText().isEmpty());
    } else {
        QVERIFY(chooseMenuItem(r.main->menus().MenuFileOpen));
        QCOMPARE(r.f->scriptText(), QStringLiteral("OTHER\r\n"));
    }
    QCOMPARE(readFile(path), QByteArray("edited\r\n"));
}

void TestScriptFiles::saveAsAsksBeforeReplacingTheSuffixedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");  // e2e.scp, before the save
    QTest::addColumn<int>("answer");   // to the question about replacing it; -1: none queued
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    const int yes = int(Prompts::Answer::Yes), no = int(Prompts::Answer::No);
    QTest::newRow("suffix added, the file exists, No keeps it") << "e2e" << true << no << true << false;
    QTest::newRow("suffix added, the file exists, Yes replaces it") << "e2e" << true << yes << true << true;
    QTest::newRow("suffix added, no such file yet") << "e2e" << false << -1 << false << true;
    // The file dialog has asked about the name typed: not asked twice.
    QTest::newRow("typed with its suffix") << "e2e.scp" << true << -1 << false << true;
}

// The file dialog asks before a typed name is replaced, but Save As then
// adds the filter's suffix, and that name may be another existing file.
void TestScriptFiles::saveAsAsksBeforeReplacingTheSuffixedName()
{
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    if (dir.path().contains(QLatin1Char('.')))
        QSKIP("a dot in the temporary folder's path keeps the suffix from being added");
    const QString target = dir.filePath(QStringLiteral("e2e.scp"));
    if (exists)
        QVERIFY(writeFile(target, "the file already there\r\n"));
    Rig r;
    chooseMenuItem(r.main->menus().MenuFileNew);
    r.f->setScriptText(QStringLiteral("NEW\r\n"));
    r.prompts.files.enqueue({true, dir.filePath(typed), 0});
    if (answer >= 0)
        r.prompts.answers.enqueue(Prompts::Answer(answer));

    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSave[1]));

    QCOMPARE(r.prompts.asked.size(), asked ? 2 : 1);
    QCOMPARE(r.prompts.asked.first().kind, QStringLiteral("file"));
    if (asked) {
        const ScriptedPrompts::Asked &q = r.prompts.asked.last();
        QCOMPARE(q.kind, QStringLiteral("message"));
        QCOMPARE(q.text, target + QStringLiteral("\r\nalready exists. Do you want to replace it?"));
        QCOMPARE(q.buttons, Prompts::Buttons::YesNo);
        QCOMPARE(q.title, QStringLiteral("SAVE Vantor Script File"));
    }
    QCOMPARE(readFile(target), saved ? QByteArray("NEW\r\n") : QByteArray("the file already there\r\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("e2e"))));
    QCOMPARE(r.g().ScriptChanged, !saved);
    QCOMPARE(r.f->scriptFileCaption(), saved ? target : QStringLiteral(" Script File"));
    QCOMPARE(r.g().ScriptFileName, saved ? target : QString());
}

void TestScriptFiles::lineEnds_data()
{
    QTest::addColumn<QString>("openedBy");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("read");      // the script in the box, one byte a character
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QByteArray>("sent");      // by a download; empty: not tried
    QTest::newRow("LF only") << "drop" << QByteArray("A\nB\n") << QByteArray("A\r\nB\r\n") << true
                             << QByteArray("A\rB\r");
    QTest::newRow("LF only, no line end at the end")
        << "drop" << QByteArray("A\nB") << QByteArray("A\r\nB") << true << QByteArray();
    QTest::newRow("LF only, named on the command line")
        << "command line" << QByteArray("A\nB\n") << QByteArray("A\r\nB\r\n") << true << QByteArray("A\rB\r");
    QTest::newRow("CR LF") << "drop" << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\n") << false
                           << QByteArray("A\rB\r");
    QTest::newRow("CR LF and a lone LF")
        << "drop" << QByteArray("A\r\nB\nC\r\n") << QByteArray("A\r\nB\nC\r\n") << false << QByteArray();
    QTest::newRow("binary: CRs and lone LFs") << "drop" << everyByte() << everyByte() << false << QByteArray();
}

// Only a file with LF line ends and no CR at all is read with CR LF; the
// note over the script says so until the script is saved, and the script counts
// as changed, because saving changes the file.
void TestScriptFiles::lineEnds()
{
    QFETCH(QString, openedBy);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, read);
    QFETCH(bool, converted);
    QFETCH(QByteArray, sent);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.scp"));
    QVERIFY(writeFile(path, file));
    Rig r(ProgramRig::Start::Later);
    if (openedBy == QLatin1String("command line")) {
        r.prompts.answers.enqueue(Prompts::Answer::No); // not run yet
        r.start(QLatin1Char('"') + path + QLatin1Char('"'));
        QCOMPARE(r.prompts.titles(), QStringList{"Script File Loaded"});
    } else {
        r.start();
        QVERIFY(r.main->FileDrop(path));
        QVERIFY(r.prompts.asked.isEmpty());
    }
    Folder *f = r.folder();
    QCOMPARE(f->scriptText().toLatin1(), read);
    QCOMPARE(r.g().ScriptChanged, converted);
    QCOMPARE(f->scriptBox()->note(),
             converted ? QStringLiteral("LF line ends read as CR LF") : QString());
    QCOMPARE(noteShown(f), converted);

    if (!sent.isEmpty()) {
        QVERIFY(sendScript(*r.main, 0));
        QCOMPARE(r.pty->read(int(sent.size())), sent);
    }

    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSave[0]));
    QCOMPARE(readFile(path), read);
    QVERIFY(!r.g().ScriptChanged);
    QVERIFY(!noteShown(f));
}

// The box is empty while a file loads. A close request then is refused as
// during any load, and must not offer to save that empty box: Yes would
// write it over the very file being opened.
void TestScriptFiles::closeDuringLoadNeverSavesTheEmptyBox()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opened.scp"));
    QVERIFY(writeFile(path, "W00keep me\r\n"));
    Rig r;
    r.f->setScriptText(QStringLiteral("edited\r\n"));
    r.prompts.answers.enqueue(Prompts::Answer::No);     // don't save "edited"
    r.prompts.answers.enqueue(Prompts::Answer::Cancel); // don't stop the load
    QTimer::singleShot(0, r.main.get(), [&] { r.main->close(); });
    QVERIFY(r.main->FileDrop(path));
    QCOMPARE(r.prompts.titles(), (QStringList{"Script File", "Close Error"}));
    QCOMPARE(readFile(path), QByteArray("W00keep me\r\n"));
    QCOMPARE(r.f->scriptText(), QStringLiteral("W00keep me\r\n"));
    QVERIFY(!r.main->isUnloaded());
}

void TestScriptFiles::openWithChangesCancelled()
{
    Rig r;
    r.f->setScriptText(QStringLiteral("unsaved\r\n"));
    QTemporaryDir dir;
    const QString dropped = dir.filePath(QStringLiteral("dropped.scp"));
    QVERIFY(writeFile(dropped, "W00dropped\r\n"));
    r.prompts.answers.enqueue(Prompts::Answer::Cancel);
    QVERIFY(!r.main->FileDrop(dropped));
    QCOMPARE(r.prompts.titles(), QStringList{"Script File"});
    QCOMPARE(r.prompts.asked.first().text, QStringLiteral("Save changes to script file\r\nbefore opening another file?"));
    QCOMPARE(r.f->scriptText(), QStringLiteral("unsaved\r\n"));
    QVERIFY(r.g().ScriptChanged);
    // The cancelled drop does not linger: File > Open asks for a file.
    r.prompts.answers.enqueue(Prompts::Answer::No);
    r.prompts.files.enqueue({false, QString(), 0});
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileOpen)); // and nothing is opened
    QCOMPARE(r.prompts.asked.last().kind, QStringLiteral("file"));
    QCOMPARE(r.f->scriptText(), QStringLiteral("unsaved\r\n"));
}

void TestScriptFiles::newWithChangesAndCancelledSave()
{
    Rig r;
    r.f->setScriptText(QStringLiteral("unsaved\r\n"));
    r.prompts.answers.enqueue(Prompts::Answer::Yes); // then the save dialog is cancelled
    chooseMenuItem(r.main->menus().MenuFileNew);
    QCOMPARE(r.f->scriptText(), QStringLiteral("unsaved\r\n"));
    QCOMPARE(r.prompts.asked.first().text, QStringLiteral("Save changes to script file\r\nbefore starting a new Script?"));

    QTemporaryDir dir;
    r.prompts.answers.enqueue(Prompts::Answer::Yes);
    r.prompts.files.enqueue({true, dir.filePath(QStringLiteral("kept")), 0});
    chooseMenuItem(r.main->menus().MenuFileNew);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("kept.scp"))), QByteArray("unsaved\r\n"));
    QVERIFY(r.f->scriptText().isEmpty());
    QCOMPARE(r.f->scriptFileCaption(), QStringLiteral(" Script File"));
    QVERIFY(r.g().ScriptFileName.isEmpty());
    QVERIFY(!r.g().ScriptChanged);
}

void TestScriptFiles::badFiles_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("reason"); // in the message's last line; empty: not checked
    const QString cap = QString::number(ScriptFiles::MaxScriptFileSize / (1024 * 1024)) + QStringLiteral(" MB");
    QTest::newRow("binary file") << "binary" << true << QString();
    QTest::newRow("file beyond the size cap") << "huge" << false << cap;
    QTest::newRow("missing file") << "missing" << false << QString();
    QTest::newRow("folder given as a file") << "folder" << false << "It is a folder, not a file.";
    QTest::newRow("no read permission") << "unreadable" << false << QString();
    // Neither may be opened the usual way: a FIFO without a writer blocks the
    // open, and /dev/zero never ends.
    QTest::newRow("FIFO without a writer") << "fifo" << false << "It is not a regular file.";
    QTest::newRow("script name linked to /dev/zero") << "zero" << false << "It is not a regular file.";
}

void TestScriptFiles::badFiles()
{
    QFETCH(QString, what);
    QFETCH(bool, loads);
    QFETCH(QString, reason);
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
        QVERIFY(f.resize(ScriptFiles::MaxScriptFileSize + 1));
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what == QLatin1String("unreadable")) {
        if (geteuid() == 0)
            QSKIP("the superuser reads any file");
        QVERIFY(writeFile(path, "secret"));
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
    Rig r;
    {
        ReadGuard guard(what == QLatin1String("fifo") ? path : QString());
        r.main->FileDrop(path);
    }
    QVERIFY(!r.g().ScriptChanged);
    QVERIFY(r.main->menus().MenuInsert->menuAction()->isEnabled()); // the load is over
    QVERIFY(r.main->menus().MenuFile->menuAction()->isEnabled());
    if (loads) {
        QVERIFY(r.prompts.asked.isEmpty());
        QCOMPARE(r.f->scriptText().toLatin1(), readFile(path));
    } else {
        QCOMPARE(r.prompts.titles(), QStringList{"File Error"});
        QVERIFY(r.prompts.asked.first().text.startsWith(QStringLiteral("There was a problem reading file: \r\n\r\n") + path));
        QCOMPARE(r.prompts.asked.first().icon, Prompts::Icon::Critical);
        if (!reason.isEmpty()) {
            const QString lastLine = r.prompts.asked.first().text.split(QStringLiteral("\r\n")).last();
            QVERIFY2(lastLine.contains(reason), qPrintable(lastLine));
        }
        QVERIFY(r.f->scriptText().isEmpty());
        QVERIFY(r.f->scriptFileCaption().isEmpty());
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
    r.f->DragDropFile(doc.get(), effect, Folder::DropSource::Over);
    QCOMPARE(effect, Qt::IgnoreAction);
    std::unique_ptr<QMimeData> both(files({first, second}));
    effect = Qt::MoveAction;
    r.f->DragDropFile(both.get(), effect, Folder::DropSource::Over);
    QCOMPARE(effect, Qt::CopyAction);
    auto *text = new QMimeData;
    text->setText(QStringLiteral("just text"));
    effect = Qt::CopyAction;
    r.f->DragDropFile(text, effect, Folder::DropSource::Over);
    QCOMPARE(effect, Qt::IgnoreAction);
    delete text;

    // Two files dropped: only the first opens.
    effect = Qt::CopyAction;
    r.f->DragDropFile(both.get(), effect, Folder::DropSource::Drop);
    QCOMPARE(r.f->scriptText(), QStringLiteral("ONE\r\n"));
    QCOMPARE(r.g().AppFolder, dir.path() + QLatin1Char('/'));

    // Dropped on the input line: opened and run.
    std::unique_ptr<QMimeData> run(files({second}));
    r.f->DragDropFile(run.get(), effect, Folder::DropSource::Run);
    QCOMPARE(r.pty->read(4), QByteArray("TWO\r"));

    // During a download every file drag is refused.
    r.main->downloads()->setBusy(true);
    effect = Qt::CopyAction;
    r.f->DragDropFile(run.get(), effect, Folder::DropSource::Over);
    QCOMPARE(effect, Qt::IgnoreAction);
    auto *input = control<QLineEdit>(r.console(), "inputLine");
    QVERIFY(!dropScript(input, Folder::ScriptDrag::WholeScript));
    QCOMPARE(r.pty->drain(100), QByteArray());
    r.main->downloads()->setBusy(false);

    // The script dragged onto the input line: whole or selection.
    r.f->setScriptText(QStringLiteral("A\r\nB\r\n"));
    QVERIFY(dropScript(input, Folder::ScriptDrag::WholeScript));
    QCOMPARE(r.pty->read(4), QByteArray("A\rB\r"));
    r.f->scriptBox()->selectScript(3, 3);
    QVERIFY(dropScript(input, Folder::ScriptDrag::Selection));
    QCOMPARE(r.pty->read(2), QByteArray("B\r"));
}

void TestScriptFiles::droppedScriptNotOpenedRunsNothing_data()
{
    QTest::addColumn<QString>("droppedOn");
    QTest::addColumn<QString>("outcome");
    for (const char *on : {"input line", "folder's drop handler"}) {
        QTest::addRow("%s, save question cancelled", on) << on << "cancelled";
        QTest::addRow("%s, file cannot be read", on) << on << "unreadable";
        // The way it should go, to show the drop is seen through to the end.
        QTest::addRow("%s, opened: runs", on) << on << "opened";
    }
}

// A script file dropped on the input line is opened and run; when it was not
// opened, what the box still holds is not what was dropped and must not run.
void TestScriptFiles::droppedScriptNotOpenedRunsNothing()
{
    QFETCH(QString, droppedOn);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const QString dropped = dir.filePath(QStringLiteral("new.scp"));
    if (outcome == QLatin1String("unreadable"))
        QVERIFY(QDir().mkpath(dropped)); // a folder named like a script
    else
        QVERIFY(writeFile(dropped, "NEW\r\n"));
    Rig r;
    r.f->setScriptText(QStringLiteral("OLD\r\n"));
    QVERIFY(r.g().ScriptChanged);
    // Cancel keeps the unsaved script; No lets it go for the dropped file.
    r.prompts.answers.enqueue(outcome == QLatin1String("cancelled") ? Prompts::Answer::Cancel : Prompts::Answer::No);

    std::unique_ptr<QMimeData> data(files({dropped}));
    if (droppedOn == QLatin1String("input line")) {
        // As a drag from a file manager arrives: it enters, then drops.
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control<QLineEdit>(r.console(), "inputLine"), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control<QLineEdit>(r.console(), "inputLine"), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        Qt::DropAction effect = Qt::CopyAction;
        r.f->DragDropFile(data.get(), effect, Folder::DropSource::Run);
    }
    // The input line opens the file once the drop is over: events run here.
    if (outcome == QLatin1String("opened")) {
        QCOMPARE(r.pty->read(4), QByteArray("NEW\r"));
        QCOMPARE(r.f->scriptText(), QStringLiteral("NEW\r\n"));
        return;
    }
    QCOMPARE(r.pty->drain(200), QByteArray());
    QVERIFY(!r.console()->isPortOpen());

    if (outcome == QLatin1String("cancelled")) {
        QCOMPARE(r.prompts.titles(), QStringList{"Script File"});
        QCOMPARE(r.f->scriptText(), QStringLiteral("OLD\r\n"));
        QVERIFY(r.g().ScriptChanged);
    } else {
        QCOMPARE(r.prompts.titles(), QStringList({"Script File", "File Error"}));
        QVERIFY(r.f->scriptText().isEmpty());
    }
    QVERIFY(!r.main->downloads()->isBusy());
    QVERIFY(r.main->menus().MenuFile->menuAction()->isEnabled());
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
    chooseMenuItem(r.main->menus().MenuFileNew);
    r.f->setScriptText(QStringLiteral("AB\r\n"));
    r.f->scriptBox()->selectScript(1, 0);
    r.main->menus().MenuInsertText[7]->trigger();
    QCOMPARE(r.f->scriptText(), QStringLiteral("A\r\n--<jump><Loc> ...insert target\r\nB\r\n"));
    // Mid-line, the control stands on a line of its own; only its sample is selected.
    QCOMPARE(r.f->scriptBox()->selectedScript(), QStringLiteral(" ...insert target"));
    QVERIFY(r.g().ScriptChanged);

    // The setup block: nineteen lines of the settings in force; run, it puts
    // them back after they were changed.
    r.prompts.answers.enqueue(Prompts::Answer::No);
    chooseMenuItem(r.main->menus().MenuFileNew);
    changeSettings(r.main->comSettings(), [](ComSettingsValues &v) {
        v.baudIndex = 7;
        v.addrIndex = 3;
    });
    r.main->menus().MenuInsertText[15]->trigger();
    // Nineteen lines, and the line end added at the very end of a script.
    QCOMPARE(r.f->scriptText().count(QStringLiteral("\r\n")), 20);
    QVERIFY(r.f->scriptText().endsWith(QLatin1String("===\r\n\r\n")));
    changeSettings(r.main->comSettings(), [](ComSettingsValues &v) {
        v.baudIndex = 0;
        v.addrIndex = 0;
    });
    QVERIFY(sendScript(*r.main, 0));
    QCOMPARE(r.main->comSettings().values().baudText(), QStringLiteral("19200"));
    QCOMPARE(r.main->comSettings().values().addrText(), QStringLiteral("02"));
    QCOMPARE(r.g().Catalogue[0].Baud, QStringLiteral("19200"));
}

QTEST_MAIN(TestScriptFiles)
#include "tst_scriptfiles.moc"
