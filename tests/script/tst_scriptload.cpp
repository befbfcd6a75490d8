// SPDX-License-Identifier: GPL-3.0-or-later
// A large script file loaded as the user loads it (dropped on the program):
// the window answers while the box fills, a progress shows, and Cancel or
// a close request answered with Stop ends the load with nothing half kept.

#include "ui/main/commain.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "ui/main/mainmenus.h"
#include "ui/windows/scriptbox.h"
#include "ui/windows/folder.h"
#include "core/program/globals.h"
#include "core/script/scriptdisplay.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Lines of a script (CR LF), about mebibytes of them.
QByteArray largeScript(int mebibytes)
{
    QByteArray text;
    text.reserve(mebibytes * 1024 * 1024 + 64);
    for (int i = 0; text.size() < mebibytes * 1024 * 1024; ++i)
        text += "W00line " + QByteArray::number(i).rightJustified(7, '0') + ": the quick brown fox jumps\r\n";
    return text;
}

QProgressDialog *shownProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TestScriptLoad : public QObject
{
    Q_OBJECT
public:
    enum class Stop { None, Cancel, CloseRequest };
    Q_ENUM(Stop)

private slots:
    void piecesMakeTheWholeText_data();
    void piecesMakeTheWholeText();
    void largeScriptLoadAnswers_data();
    void largeScriptLoadAnswers();
};

// Filled piece by piece, the box holds what the whole file shown at once
// gives, whatever the line ends where the pieces are cut.
void TestScriptLoad::piecesMakeTheWholeText_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("lfEndsLines");
    QTest::newRow("CR LF") << QByteArray("W00AB --<WAIT>100\r\n") << false;
    QTest::newRow("LF only") << QByteArray("W00AB lf\n") << true;
    QTest::newRow("lone CR and LF, control bytes") << QByteArray("a\rb\n\x01\x7f\xff\t\r\r\n\n") << false;
}

void TestScriptLoad::piecesMakeTheWholeText()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, lfEndsLines);
    QByteArray bytes;
    while (bytes.size() < 3 * ScriptBox::PieceBytes + 17)
        bytes += line + QByteArray::number(bytes.size());
    ScriptBox whole;
    whole.setPlainText(scriptFileToDisplay(bytes, lfEndsLines));
    ScriptBox pieces;
    pieces.setPlainText(QStringLiteral("before"));
    int between = 0;
    QVERIFY(pieces.setScriptFile(bytes, lfEndsLines, [&between](qsizetype) { return ++between, true; }));
    QVERIFY(between >= 2);
    QVERIFY(pieces.document()->toRawText() == whole.document()->toRawText());
    QCOMPARE(pieces.document()->blockCount(), whole.document()->blockCount());
    QVERIFY(!pieces.document()->isUndoAvailable());
    QCOMPARE(pieces.textCursor().position(), 0);
}

void TestScriptLoad::largeScriptLoadAnswers_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::newRow("completed") << Stop::None;
    QTest::newRow("Cancel") << Stop::Cancel;
    QTest::newRow("close request, Stop") << Stop::CloseRequest;
}

void TestScriptLoad::largeScriptLoadAnswers()
{
    QFETCH(Stop, stop);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.scp"));
    const QByteArray script = largeScript(48);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(script), script.size());
    }

    ProgramRig r;
    Folder *f = r.folder();
    QAction *fileMenu = r.main->menus().MenuFile->menuAction();
    // A timer of the window's: it runs only when the window answers. Counted
    // while the box fills (the load under way and part of the file in).
    int ticksWhileFilling = 0;
    bool progressShown = false;
    bool stopAsked = false;
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (fileMenu->isEnabled() || f->scriptBox()->isScriptEmpty())
            return;
        ++ticksWhileFilling;
        QProgressDialog *progress = shownProgress();
        if (!progress)
            return;
        progressShown = true;
        if (stopAsked)
            return;
        if (stop == Stop::Cancel) {
            stopAsked = true;
            QPushButton *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (stop == Stop::CloseRequest) {
            // Refused while the file loads, with the offer to stop: OK.
            stopAsked = true;
            r.prompts.answers.enqueue(Prompts::Answer::OK);
            r.main->close();
        }
    });
    tick.start();

    const bool opened = r.main->FileDrop(path);
    tick.stop();
    QVERIFY(fileMenu->isEnabled());
    QVERIFY2(ticksWhileFilling > 0, "the window did not answer while the box filled");
    QVERIFY2(progressShown, "no progress was shown");
    QCOMPARE(r.prompts.titles(), stop == Stop::CloseRequest ? QStringList{"Close Error"} : QStringList());
    QVERIFY(!r.main->isUnloaded());
    QVERIFY(!r.g().ScriptChanged);
    QVERIFY(!r.g().AbortFlag);
    if (stop == Stop::None) {
        QVERIFY(opened);
        QCOMPARE(f->scriptFileCaption(), path);
        QVERIFY(f->scriptText().toLatin1() == script);
        QVERIFY(!f->scriptBox()->document()->isUndoAvailable());
    } else {
        QVERIFY(!opened);
        QVERIFY(f->scriptBox()->isScriptEmpty());
        // No file is named: a save asks for a name instead of writing the
        // empty box over the file.
        QCOMPARE(f->scriptFileCaption(), QString());
    }
    QVERIFY(!shownProgress());
}

QTEST_MAIN(TestScriptLoad)
#include "tst_scriptload.moc"
