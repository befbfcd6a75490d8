// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic log as a user runs it: from the View menu, from a script, and
// a log that fills the disk while the windows go on.

#include "ui/main/commain.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/controls.h"
#include "common/settingsfolder.h"
#include "core/log/trafficformat.h"
#include "serial/trafficlog.h"
#include "ui/console/console.h"
#include "ui/main/mainmenus.h"
#include "ui/windows/folder.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

// Each test builds its own ProgramRig, answers the file dialog and message boxes through its
// queued prompts, and checks the menu item, the status label and the log file on disk.
class TestLogMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuStartsAndStops();
    void scriptNamesItsLog();
    void fullDiskWhileTheWindowsGoOn();
    void findSearchesTheWholeLog();

private:
    // Serves as the user's documents folder for every test in the case, since initTestCase points
    // XDG_DOCUMENTS_DIR at it. Its files go when the test object is destroyed.
    QTemporaryDir m_documents;
};

namespace {

// What the log holds: the chunks of each direction joined in turn.
QList<QPair<TrafficDirection, QByteArray>> readExchange(const QString &path, int *headers = nullptr)
{
    QList<QPair<TrafficDirection, QByteArray>> turns;
    QFile file(path);
    // A log that cannot be opened reads as no exchange at all, so a missing file compares as an
    // empty list.
    if (!file.open(QIODevice::ReadOnly))
        return turns;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Every header line is counted, so a file opened twice for appending shows two headers.
        if (headers && line.startsWith("# Vantor traffic log"))
            ++*headers;
        const auto e = parseTrafficLine(line);
        if (!e)
            continue;
        // Consecutive chunks in one direction are merged, so the comparison does not depend on how
        // the log split them. For example, Sent "ON", Sent "E\r" and Received "OK" become (Sent,
        // "ONE\r") and (Received, "OK").
        if (!turns.isEmpty() && turns.last().first == e->direction)
            turns.last().second += e->bytes;
        else
            turns.append({e->direction, e->bytes});
    }
    return turns;
}

void typeLine(ProgramRig &r, const QString &text)
{
    auto *input = control<QLineEdit>(r.console(), "inputLine");
    // The input takes focus first, then gets the text and Return, which sends the line with a CR.
    input->setFocus();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

using D = TrafficDirection;

} // namespace

void TestLogMenu::initTestCase()
{
    // As the program's main() has it: a log past the file size limit
    // (fullDiskWhileTheWindowsGoOn) fails its write rather than ending the
    // program.
    std::signal(SIGXFSZ, SIG_IGN);
    useOwnSettingsFolder();
    // The user's documents folder, where logs go by default.
    QFile dirs(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // XDG_DOCUMENTS_DIR names m_documents, so the file dialog's suggested folder and the folder of
    // script logs both lie inside it.
    dirs.write("XDG_DOCUMENTS_DIR=\"" + m_documents.path().toLocal8Bit() + "\"\n");
}

void TestLogMenu::menuStartsAndStops()
{
    ProgramRig r;
    QAction *item = r.main->menus().MenuViewLog;
    QVERIFY(item->isCheckable());
    auto *logState = control<QLabel>(r.main.get(), "logState");
    QVERIFY(!logState->isVisible());

    const QString path = m_documents.filePath(QStringLiteral("mine.log"));
    // The queued answer accepts the file dialog with this path; the dialog's own settings are
    // checked through the recorded prompt.
    r.prompts.files.enqueue({true, path, 0});
    QVERIFY(chooseMenuItem(item));
    const auto &asked = r.prompts.asked.last();
    QCOMPARE(asked.kind, QStringLiteral("file"));
    QCOMPARE(asked.title, QStringLiteral("Traffic Log"));
    QVERIFY(asked.file.save);
    QVERIFY(asked.file.confirmOverwrite);
    QCOMPARE(asked.file.folder, m_documents.path());
    // Only the shape of the suggested name is checked, not its digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^vantor-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.log$"))
                 .match(asked.file.fileName).hasMatch(),
             qPrintable(asked.file.fileName));
    QVERIFY(item->isChecked());
    QVERIFY(logState->isVisible());
    QCOMPARE(logState->text(), QStringLiteral("Log: mine.log"));

    typeLine(r, QStringLiteral("HELLO"));
    QCOMPARE(r.pty->read(6), QByteArray("HELLO\r"));
    QVERIFY(r.pty->write("OK\r\n"));
    // The window shows the CR as "<13>", while the log keeps the raw bytes "OK\r\n".
    QTRY_VERIFY(r.console()->receiveText().contains(QLatin1String("OK<13>")));

    QVERIFY(chooseMenuItem(item));
    QVERIFY(!item->isChecked());
    QVERIFY(!logState->isVisible());
    // The file is read only once waitForStopped returns, so the comparison does not race the log's
    // own writes.
    r.console()->session().trafficLog().waitForStopped();
    const QList<QPair<D, QByteArray>> expected{{D::Sent, "HELLO\r"}, {D::Received, "OK\r\n"}};
    QCOMPARE(readExchange(path), expected);

    // Cancelling the file dialog starts nothing.
    r.prompts.files.enqueue({false, QString(), 0});
    QVERIFY(chooseMenuItem(item));
    QVERIFY(!item->isChecked());
    QVERIFY(!logState->isVisible());
}

// A script names a file, and only a file: it lands in the folder of
// Vantor's logs in the documents folder, a second run adds to it, and a
// name with a folder is refused.
void TestLogMenu::scriptNamesItsLog()
{
    ProgramRig r;
    // The log starts before ONE and stops before TWO, so each run logs only ONE. A second run of
    // the same script adds to run1.log rather than replacing it.
    r.folder()->setScriptText(QStringLiteral("--<SETUP><LOG>run1\r\nONE\r\n--<SETUP><log>off\r\nTWO\r\n"));
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSend[0]));
    QCOMPARE(r.pty->read(8), QByteArray("ONE\rTWO\r"));
    QVERIFY(!r.main->menus().MenuViewLog->isChecked());
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSend[0]));
    QCOMPARE(r.pty->read(8), QByteArray("ONE\rTWO\r"));
    r.console()->session().trafficLog().waitForStopped();
    int headers = 0;
    // readExchange merges the ONE of both runs into one Sent turn, and the two headers show the
    // file was opened twice.
    const QList<QPair<D, QByteArray>> expected{{D::Sent, "ONE\rONE\r"}};
    // The script's name gains ".log" and lands in the "Vantor logs" folder under the documents
    // folder.
    QCOMPARE(readExchange(m_documents.filePath(QStringLiteral("Vantor logs/run1.log")), &headers), expected);
    QCOMPARE(headers, 2);
    QVERIFY(r.prompts.asked.isEmpty());

    r.folder()->setScriptText(QStringLiteral("--<SETUP><LOG>../elsewhere\r\nTHREE\r\n"));
    // OK is queued for the refusal message. The script still sends its line, as the read of
    // "THREE\r" shows.
    r.prompts.answers.enqueue(Prompts::Answer::OK);
    QVERIFY(chooseMenuItem(r.main->menus().MenuFileSend[0]));
    QCOMPARE(r.pty->read(6), QByteArray("THREE\r"));
    QCOMPARE(r.prompts.asked.size(), 1);
    QCOMPARE(r.prompts.asked.first().title, QStringLiteral("Traffic Log"));
    QCOMPARE(r.prompts.asked.first().text,
             QStringLiteral("The script's log \"../elsewhere\" is refused: a script names its log by a file name "
                            "only, without a folder."));
    QVERIFY(!r.console()->session().trafficLog().isRunning());
    QVERIFY(!QFile::exists(QDir(m_documents.path()).filePath(QStringLiteral("../elsewhere.log"))));
}

void TestLogMenu::fullDiskWhileTheWindowsGoOn()
{
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // The scope guard puts the size limit back even when a check fails and returns early, so later
    // tests can write full logs.
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &before); });
    ProgramRig r;
    const QString path = m_documents.filePath(QStringLiteral("full.log"));
    r.prompts.files.enqueue({true, path, 0});
    QVERIFY(chooseMenuItem(r.main->menus().MenuViewLog));
    QVERIFY(r.console()->session().trafficLog().isRunning());
    typeLine(r, QStringLiteral("GO")); // the port opens with the first line sent
    QCOMPARE(r.pty->read(3), QByteArray("GO\r"));
    // The limit is set only after the header and "GO\r" are logged. The 20 lines of 402 bytes that
    // follow (8040 bytes) pass 4096, so a write fails with "File too large" instead of raising the
    // signal that initTestCase ignores.
    rlimit small = before;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);

    r.prompts.answers.enqueue(Prompts::Answer::OK);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(r.pty->write(QByteArray(400, 'a' + i % 26) + "\r\n"));
        QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!r.console()->session().trafficLog().isRunning(), 5000);
    QTRY_COMPARE(r.prompts.asked.size(), 2); // the file dialog, and the message
    QCOMPARE(r.prompts.asked.last().title, QStringLiteral("Traffic Log"));
    QCOMPARE(r.prompts.asked.last().text,
             QStringLiteral("The traffic log %1 stopped: File too large. The windows go on; "
                            "what the log holds so far is kept.").arg(path));
    QVERIFY(!r.main->menus().MenuViewLog->isChecked());
    QVERIFY(!control<QLabel>(r.main.get(), "logState")->isVisible());
    // The windows go on as before.
    QTRY_VERIFY(r.console()->receiveText().contains(QString(400, QLatin1Char('t')) + QStringLiteral("<13>")));
    QVERIFY(r.pty->write("STILL HERE\r"));
    QTRY_VERIFY(r.console()->receiveText().contains(QLatin1String("STILL HERE<13>")));
}

// With a log running, the find bar can search all of it: more than the
// window holds.
void TestLogMenu::findSearchesTheWholeLog()
{
    ProgramRig r;
    const QString path = m_documents.filePath(QStringLiteral("search.log"));
    r.prompts.files.enqueue({true, path, 0});
    QVERIFY(chooseMenuItem(r.main->menus().MenuViewLog));
    typeLine(r, QStringLiteral("GO"));
    QCOMPARE(r.pty->read(3), QByteArray("GO\r"));
    QVERIFY(r.pty->write("needle one\r"));
    // Twelve lines of 1000 'h' push "needle one" out of the receive window, as the check below
    // confirms, so only the log can still find it.
    for (int i = 0; i < 12; ++i)
        QVERIFY(r.pty->write(QByteArray(1000, 'h') + "\r"));
    QVERIFY(r.pty->write("NEEDLE two\r"));
    QTRY_VERIFY(r.console()->receiveText().contains(QLatin1String("NEEDLE two")));
    QVERIFY(!r.console()->receiveText().contains(QLatin1String("needle one")));
    // Once the log has written it out (at least once a second).
    QTRY_VERIFY_WITH_TIMEOUT(readExchange(path).size() >= 2
                                 && readExchange(path).last().second.endsWith("NEEDLE two\r"), 3000);

    auto *box = control<QWidget>(r.console(), "receiveWindow");
    auto *viewport = static_cast<QAbstractScrollArea *>(box)->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(viewport, Qt::Key_F, Qt::ControlModifier);
    auto *inLog = control<QCheckBox>(r.console(), "findInLog");
    QVERIFY(inLog->isEnabled());
    QTest::mouseClick(inLog, Qt::LeftButton);
    auto *field = control<QLineEdit>(r.console(), "findText");
    QTest::keyClicks(field, QStringLiteral("needle"));
    QTest::keyClick(field, Qt::Key_Return);
    auto *matches = control<QListWidget>(r.console(), "logMatches");
    QTRY_VERIFY(matches->isVisible());
    // "needle" matches both "needle one" and "NEEDLE two", so the search ignores case.
    QCOMPARE(matches->count(), 2);
    // Each match shows the direction (RX) and the text around the hit, with CR written as "<13>".
    QVERIFY2(matches->item(0)->text().contains(QLatin1String(" RX needle one<13>hhh")), qPrintable(matches->item(0)->text()));
    QVERIFY2(matches->item(1)->text().contains(QLatin1String("hh<13>NEEDLE two<13>")), qPrintable(matches->item(1)->text()));
    QCOMPARE(control<QLabel>(r.console(), "findResult")->text(), QStringLiteral("2 in the log"));
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!matches->isVisible());
}

// QTEST_MAIN creates a QApplication, which the menus, dialogs and widgets these tests drive need.
QTEST_MAIN(TestLogMenu)
#include "tst_logmenu.moc"
