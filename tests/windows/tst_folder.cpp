// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "common/controls.h"
#include "common/programrig.h"
#include "common/controls.h"
#include "common/menus.h"
#include "ui/console/console.h"
#include "ui/windows/scriptbox.h"
#include "ui/windows/boardpicture.h"
#include "ui/boards/boards.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"
#include "ui/windows/pixels.h"
#include "ui/windows/vbar.h"
#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUrl>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

// The setup tips as the Help tab shows them.
QString tipsText(const Folder *folder)
{
    return control<QPlainTextEdit>(folder, "tipsText")->toPlainText();
}

struct Rig : ProgramRig
{
    Folder *f = folder();
    // The folder's own controls, as a user finds them.
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        T *w = f->findChild<T *>(name);
        if (!w)
            qFatal("no control %s in the folder", qPrintable(name));
        return w;
    }
    ClickLabel *tab(int i) const { return control<ClickLabel>(QStringLiteral("tabCaption%1").arg(i)); }
    QWidget *tabPage(int i) const { return control(QStringLiteral("tabPage%1").arg(i)); }
    QWidget *scriptCaption() const { return control(QStringLiteral("scriptFileCaption")); }
    QPlainTextEdit *tipsText() const { return control<QPlainTextEdit>(QStringLiteral("tipsText")); }
    // A board's thumbnail and name, by catalogue row.
    BoardPicture *thumbnail(int row) const { return control<BoardPicture>(QStringLiteral("boardThumbnail%1").arg(row)); }
    QLabel *boardName(int row) const { return control<QLabel>(QStringLiteral("boardName%1").arg(row)); }
    bool showingScript() const { return f->scriptBox()->isVisibleTo(f) && !tipsText()->isVisibleTo(f); }
    bool showingTips() const { return tipsText()->isVisibleTo(f) && !f->scriptBox()->isVisibleTo(f); }
    // A click on the Help tab's content: on the tips title, or on the script's
    // caption when the script shows.
    void clickHelpContent() const
    {
        QTest::mouseClick(showingScript() ? scriptCaption() : control(QStringLiteral("tipsTitle")), Qt::LeftButton);
    }
};

} // namespace

class TestFolder : public QObject
{
    Q_OBJECT
private slots:
    void tabs();
    void opensOnHelpWithGeneralTips();
    void helpTabToggles();
    void oneClickOneSwitch_data();
    void oneClickOneSwitch();
    void customCyclesThroughThreeStates();
    void thumbnailsSpreadAndScale();
    void minimumHeight();
    void escSetsAbort();
    void tipsNeverKeepFocus();
    void selectionDragFocusesInputLine_data();
    void selectionDragFocusesInputLine();
    void closingOnlyHides();
    void scriptBoxRefusesWhatAFileCannotHold_data();
    void scriptBoxRefusesWhatAFileCannotHold();
    void speaksThroughSignalsWithoutAMainWindow();
};

void TestFolder::tabs()
{
    Rig r;
    QStringList captions;
    for (int i = 0; i < 6; ++i)
        captions.append(r.tab(i)->text());
    QCOMPARE(captions, QStringList({"Step", "Stp2", "LCD", "LED", "Misc", "Help"}));
    const QColor colours[] = {{254, 162, 126}, {219, 168, 189}, {165, 245, 150},
                              {255, 255, 192}, {146, 198, 207}, {224, 224, 224}};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(r.control(QStringLiteral("tabShape%1").arg(i))->palette().color(QPalette::Window), colours[i]);
        QTest::mouseClick(r.tab(i), Qt::LeftButton);
        QCOMPARE(r.f->isHelpTabUp(), i == 5);
        QCOMPARE(r.control(QStringLiteral("tabUnderline"))->palette().color(QPalette::Window), colours[i]);
        for (int j = 0; j < 6; ++j)
            QCOMPARE(r.tabPage(j)->isVisibleTo(r.f), i == j);
    }
    // Each board sits on the tab of its family.
    QCOMPARE(r.thumbnail(16)->parentWidget(), r.tabPage(0));
    QCOMPARE(r.thumbnail(12)->parentWidget(), r.tabPage(1));
    QCOMPARE(r.thumbnail(2)->parentWidget(), r.tabPage(2));
    QCOMPARE(r.thumbnail(7)->parentWidget(), r.tabPage(3));
    QCOMPARE(r.thumbnail(0)->parentWidget(), r.tabPage(4));
    QCOMPARE(r.thumbnail(10)->parentWidget(), r.tabPage(4));
    // separators have no thumbnail
    QVERIFY(!r.f->findChild<BoardPicture *>(QStringLiteral("boardThumbnail1")));
    QCOMPARE(r.boardName(10)->text(), QStringLiteral("VQB140 with VQ140"));
}

void TestFolder::opensOnHelpWithGeneralTips()
{
    Rig r;
    QVERIFY(r.f->isHelpTabUp());
    QVERIFY(r.showingTips());
    QCOMPARE(r.f->tipsTitle(), QStringLiteral("Vantor Utility"));
    QVERIFY(tipsText(r.main->folder()).startsWith(QLatin1String("\nNo Board is selected.")));
}

void TestFolder::helpTabToggles()
{
    Rig r;
    r.f->TabTop_Click(2);
    r.f->TabTop_Click(5); // from another tab: only shows the Help frame
    QVERIFY(r.showingTips());
    r.f->TabTop_Click(5); // again: switches to the script
    QVERIFY(r.showingScript());
    QVERIFY(!r.main->menus().MenuViewScript->isEnabled());
    QVERIFY(r.main->menus().MenuViewTips->isEnabled());
    r.f->TabTop_Click(5);
    QVERIFY(r.showingTips());

    // A click in the tips area does the same.
    QTest::mouseClick(r.tipsText()->viewport(), Qt::LeftButton);
    QVERIFY(r.showingScript());
    QTest::mouseClick(r.scriptCaption(), Qt::LeftButton);
    QVERIFY(r.showingTips());
    // A double click counts as click and double click: two switches. The
    // events come as the window system sends them.
    QWidget *area = r.tipsText()->viewport();
    const QPointF at = QPointF(area->rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, area->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &e);
    }
    QVERIFY(r.showingTips());
}

// A click on the tips title, the script caption or the tips text switches
// the Help tab once: the label and the frame behind it must not both take
// the release. Only the left button clicks.
void TestFolder::oneClickOneSwitch_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fromScript");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("switches");
    for (const auto &[target, fromScript] : {std::pair{"tips title", false}, std::pair{"tips text", false},
                                             std::pair{"script caption", true}}) {
        QTest::addRow("%s, left", target) << QString::fromLatin1(target) << fromScript << Qt::LeftButton << true;
        QTest::addRow("%s, right", target) << QString::fromLatin1(target) << fromScript << Qt::RightButton << false;
        QTest::addRow("%s, middle", target) << QString::fromLatin1(target) << fromScript << Qt::MiddleButton << false;
    }
}

void TestFolder::oneClickOneSwitch()
{
    QFETCH(QString, target);
    QFETCH(bool, fromScript);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, switches);
    Rig r;
    QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
    if (fromScript)
        r.main->menus().MenuViewScript->trigger();
    QCOMPARE(r.showingScript(), fromScript);
    QWidget *widget = target == QLatin1String("tips title") ? r.control(QStringLiteral("tipsTitle"))
        : target == QLatin1String("tips text")              ? r.tipsText()->viewport()
                                                            : r.scriptCaption();
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, button, {}, widget->rect().center());
    QCOMPARE(r.showingScript(), fromScript != switches);
    QVERIFY(r.f->isVisible());
}

void TestFolder::customCyclesThroughThreeStates()
{
    Rig r;
    chooseMenuItem(r.main->menus().MenuBoardType[2]);
    chooseMenuItem(r.main->menus().MenuBoardType[0]);
    QCOMPARE(r.f->tipsTitle(), QStringLiteral("Custom Board"));
    QVERIFY(r.showingTips());
    r.clickHelpContent();
    QCOMPARE(r.f->tipsTitle(), QStringLiteral("VQB021 with VQ370"));
    QVERIFY(r.showingTips());
    r.clickHelpContent();
    QVERIFY(r.showingScript());
    r.clickHelpContent();
    QVERIFY(r.showingTips());
    QCOMPARE(r.f->tipsTitle(), QStringLiteral("Custom Board"));
}

void TestFolder::thumbnailsSpreadAndScale()
{
    Rig r;
    r.f->TabTop_Click(0);
    const double W = twWidth(r.control(QStringLiteral("tabStrip")));
    QVERIFY(W > 0);
    // The widest picture fills 85 % of the width; the others keep their share.
    QCOMPARE(r.main->globals().MaxImageWidth, 495);
    QCOMPARE(qRound(twWidth(r.thumbnail(7)) / 15), qRound(0.85 * W / 15));
    QCOMPARE(qRound(twWidth(r.thumbnail(2)) / 15), qRound(477.0 / 495 * 0.85 * W / 15));
    QCOMPARE(qRound(twHeight(r.thumbnail(2)) / 15), qRound(477.0 / 495 * 0.85 * W * 171 / 477 / 15));
    // The four boards of the Step tab are spread evenly from top to bottom.
    const int rows[] = {16, 17, 18, 19};
    QList<double> gaps;
    double y = 0;
    for (int row : rows) {
        gaps.append(twTop(r.boardName(row)) - y);
        QCOMPARE(qRound(twTop(r.thumbnail(row))), qRound(twTop(r.boardName(row)) + twHeight(r.boardName(row)) + 30));
        y = twTop(r.thumbnail(row)) + twHeight(r.thumbnail(row));
    }
    for (double gap : gaps)
        QVERIFY2(qAbs(gap - gaps.first()) <= 30, qPrintable(QString::number(gap)));
}

void TestFolder::minimumHeight()
{
    Rig r;
    r.f->setHeight(r.f->Height() - r.f->ScaleHeight() + 60);
    QTRY_VERIFY(r.f->ScaleHeight() >= 250);
}

void TestFolder::escSetsAbort()
{
    Rig r;
    QTest::keyClick(r.f->scriptBox(), Qt::Key_Escape);
    QVERIFY(r.main->globals().AbortFlag);
}

void TestFolder::tipsNeverKeepFocus()
{
    Rig r;
    r.main->activateWindow();
    r.tipsText()->setFocus();
    QTRY_VERIFY(control<QLineEdit>(r.main->console(), "inputLine")->hasFocus());
}

// Ctrl with the right button drags the script's selection to the console's
// input line, which takes the keyboard focus for the drop. Ctrl with the left
// button drags the whole script and moves no focus; with nothing selected,
// the right button starts no drag.
void TestFolder::selectionDragFocusesInputLine_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("inputFocused");
    QTest::newRow("selection, right button") << Qt::RightButton << true << true;
    QTest::newRow("nothing selected, right button") << Qt::RightButton << false << false;
    QTest::newRow("whole script, left button") << Qt::LeftButton << true << false;
}

void TestFolder::selectionDragFocusesInputLine()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, selected);
    QFETCH(bool, inputFocused);
    Rig r;
    QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
    r.main->activateWindow();
    r.f->setScriptText(QStringLiteral("W00AB\r\nW00CD\r\n"));
    r.main->menus().MenuViewScript->trigger();
    QVERIFY(r.showingScript());
    ScriptBox *box = r.f->scriptBox();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    if (selected) {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    }
    QCOMPARE(box->textCursor().hasSelection(), selected);

    QWidget *area = box->viewport();
    QTest::mousePress(area, button, Qt::ControlModifier, area->rect().center());
    QTest::mouseRelease(area, button, Qt::ControlModifier, area->rect().center());
    auto *input = control<QLineEdit>(r.main->console(), "inputLine");
    if (inputFocused) {
        QTRY_VERIFY(input->hasFocus());
    } else {
        QTest::qWait(50);
        QVERIFY(!input->hasFocus());
        QVERIFY(box->hasFocus());
    }
}

void TestFolder::closingOnlyHides()
{
    Rig r;
    QVERIFY(!r.f->close());
    QVERIFY(!r.f->isVisible());
    QVERIFY(!r.main->menus().MenuViewFolder->isChecked());
    QCOMPARE(r.main->vbar()->Left(), 0.0);
    QCOMPARE(r.main->console()->Left(), r.main->vbar()->Width());
    r.main->menus().MenuViewFolder->trigger();
    QVERIFY(r.f->isVisible());
    QVERIFY(r.main->menus().MenuViewFolder->isChecked());
}

// A script file holds one byte a character: what it cannot hold never gets
// into the box, so nothing is saved as "?". The control pictures the box
// shows for lone control bytes are kept (they map back to bytes).
void TestFolder::scriptBoxRefusesWhatAFileCannotHold_data()
{
    QTest::addColumn<QString>("how"); // "typed" or "pasted"
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("script");
    QTest::newRow("typed euro sign") << "typed" << QString::fromUtf8("a\u20acb") << "ab";
    QTest::newRow("typed Latin-1 accent") << "typed" << QString::fromUtf8("\u00e9") << QString::fromUtf8("\u00e9");
    QTest::newRow("pasted curly quotes") << "pasted" << QString::fromUtf8("\u201cW00\u201d") << "";
    QTest::newRow("pasted en dash among text") << "pasted" << QString::fromUtf8("A \u2013 B") << "";
    QTest::newRow("pasted control picture") << "pasted" << QString::fromUtf8("A\u240dB") << "A\rB";
}

void TestFolder::scriptBoxRefusesWhatAFileCannotHold()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    Rig r;
    chooseMenuItem(r.main->menus().MenuFileNew);
    ScriptBox *box = r.f->scriptBox();
    if (how == QLatin1String("typed")) {
        for (const QChar ch : input)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    } else {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QTEST(r.f->scriptText(), "script");
}

// The folder needs no main window: what it wants done, it asks for.
void TestFolder::speaksThroughSignalsWithoutAMainWindow()
{
    Globals globals;
    globals.LineEnd = QStringLiteral("\r\n");
    globals.Catalogue = buildBoardCatalogue();
    QString pictured;
    QMdiArea area;
    area.resize(800, 600);
    Folder folder(nullptr, globals, [&] { return pictured; }, [] { return false; });
    area.addSubWindow(&folder);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    folder.show();
    folder.resize(400, 500);

    QSignalSpy board(&folder, &Folder::boardClicked);
    folder.TabTop_Click(3);
    QTest::mouseClick(control<BoardPicture>(&folder, "boardThumbnail7"), Qt::LeftButton);
    QCOMPARE(board.count(), 1);
    QCOMPARE(board.first().first().toInt(), 7);

    // The Help tab switches only when told to.
    QSignalSpy scriptView(&folder, &Folder::scriptViewWanted);
    QSignalSpy tipsView(&folder, &Folder::tipsViewWanted);
    auto *tipsText = control<QPlainTextEdit>(&folder, "tipsText");
    folder.TabTop_Click(5);
    QTest::mouseClick(control<ClickLabel>(&folder, "tipsTitle"), Qt::LeftButton);
    QCOMPARE(scriptView.count(), 1);
    QCOMPARE(tipsView.count(), 0);
    QVERIFY(tipsText->isVisibleTo(&folder));
    folder.showScript();
    QVERIFY(folder.scriptBox()->isVisibleTo(&folder) && !tipsText->isVisibleTo(&folder));
    QTest::mouseClick(control<ClickLabel>(&folder, "scriptFileCaption"), Qt::LeftButton);
    QCOMPARE(tipsView.count(), 1);
    folder.setTips(QStringLiteral("Title"), QStringLiteral("one\r\ntwo"));
    QCOMPARE(folder.tipsTitle(), QStringLiteral("Title"));
    QCOMPARE(tipsText->toPlainText(), QStringLiteral("one\ntwo"));

    // A Custom board with a picture on show asks for that board's tips.
    QSignalSpy tips(&folder, &Folder::tipsWanted);
    globals.CurrentBoardTag = QStringLiteral("Custom");
    pictured = QStringLiteral("VQB021");
    folder.showTips();
    folder.setTips(QStringLiteral("Custom Board"), QString());
    QTest::mouseClick(control<ClickLabel>(&folder, "tipsTitle"), Qt::LeftButton);
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.first().first().toString(), pictured);

    // While a download runs, dropped script files are refused.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.scp"))});
    Qt::DropAction effect = Qt::CopyAction;
    folder.DragDropFile(&data, effect, Folder::DropSource::Over);
    QCOMPARE(effect, Qt::CopyAction);
    folder.setDownloadRunning(true);
    folder.DragDropFile(&data, effect, Folder::DropSource::Over);
    QCOMPARE(effect, Qt::IgnoreAction);

    // Closing hides it and says so; only at the program's end does it close.
    QSignalSpy closed(&folder, &Folder::closed);
    QVERIFY(!folder.close());
    QVERIFY(folder.isHidden());
    QCOMPARE(closed.count(), 1);
    globals.AppClosing = true;
    folder.show();
    QVERIFY(folder.close());
}

QTEST_MAIN(TestFolder)
#include "tst_folder.moc"
