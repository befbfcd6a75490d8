// SPDX-License-Identifier: GPL-3.0-or-later
// A reader who scrolls up in the transmit or receive window keeps their
// place while the port talks: the console on its own, fed by a real
// pseudo-terminal, driven by wheel, key and mouse events on its windows.

#include "common/consolerig.h"
#include "common/controls.h"
#include "common/pty.h"
#include "common/scriptedprompts.h"
#include "common/settingsfolder.h"
#include "core/boards/boardcatalogue.h"
#include "core/console/consoletext.h"
#include "core/program/globals.h"
#include "session/portsession.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

using Rig = ConsoleRig;

// A chip's line: sixteen bytes, so that every line is one row of the hex
// view and stays one as the history drops whole lines.
QByteArray chipLine(int n)
{
    return "L=" + QByteArray::number(n).rightJustified(7, '0') + " tick\r\n";
}

QString lineText(int n)
{
    return QString::fromLatin1(chipLine(n).left(14));
}

// The chip prints a line every 250 ms, numbered on from first.
struct TalkingChip
{
    TalkingChip(Pty &pty, int first)
        : next(first)
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, &pty] { pty.write(chipLine(next++)); });
        timer.start(250);
    }
    QTimer timer;
    int next;
};

void wheelUp(ConsoleBox *box, int notches)
{
    QWidget *viewport = box->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

QString topLine(const ConsoleBox *box)
{
    return box->cursorForPosition(QPoint(1, 1)).block().text();
}

bool atEnd(const ConsoleBox *box)
{
    return box->verticalScrollBar()->value() == box->verticalScrollBar()->maximum();
}

// Whether the newest text is in view: the last block is on screen.
bool newestShown(const ConsoleBox *box)
{
    return box->cursorForPosition(QPoint(1, box->viewport()->height() - 2)).block().next().isValid() == false;
}

// A selection dragged with the mouse over two lines of the view, the button
// left down when hold is set.
void dragSelection(ConsoleBox *box, bool hold)
{
    QWidget *viewport = box->viewport();
    const int line = box->fontMetrics().lineSpacing();
    const QPoint from(4, line + line / 2), to(60, 3 * line + line / 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    if (!hold)
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The receive window filled with lines 1..count (the port opened first).
void fill(Rig &r, int count, const QString &lastShown)
{
    r.console->WriteComPort(QString());
    QByteArray lines;
    for (int i = 1; i <= count; ++i)
        lines += chipLine(i);
    QVERIFY(r.pty->write(lines));
    QTRY_VERIFY_WITH_TIMEOUT(r.receive->toPlainText().contains(lastShown), 30000);
}

} // namespace

class TestConsoleScroll : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useOwnSettingsFolder(); }
    void readerKeepsPlace_data();
    void readerKeepsPlace();
    void followingResumes_data();
    void followingResumes();
    void transmitWindowKeepsPlace();
    void placeKeptThroughARebuild();
};

// 2 s of lines (one every 250 ms) while the reader looks at earlier ones
// with a selection: the first line in view and the selection stay, also
// while the window or the history drops its oldest text; the mark tells
// that text came below.
void TestConsoleScroll::readerKeepsPlace_data()
{
    QTest::addColumn<bool>("times");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("longHistory");
    QTest::addColumn<int>("filled"); // lines before the reader scrolls up
    QTest::addColumn<int>("notches"); // of the wheel, up; 0: the view stays at the end
    QTest::addColumn<bool>("buttonHeld"); // the selection is still being made
    // Each line shows as 24 characters ("...<13>", "<10>..."): the window
    // cuts its oldest text at the 5th line that arrives.
    QTest::newRow("text view, window cut") << false << false << false << 337 << 3 << false;
    QTest::newRow("text view, selection being made at the end") << false << false << false << 337 << 0 << true;
    // The history (8192 bytes) drops its oldest lines from the 3rd on.
    QTest::newRow("times view, history cut") << true << false << false << 510 << 3 << false;
    QTest::newRow("hex view, history cut") << false << true << false << 510 << 3 << false;
    QTest::newRow("1 MB history, cut") << false << false << true << 43686 << 3 << false;
}

void TestConsoleScroll::readerKeepsPlace()
{
    QFETCH(bool, times);
    QFETCH(bool, hex);
    QFETCH(bool, longHistory);
    QFETCH(int, filled);
    QFETCH(int, notches);
    QFETCH(bool, buttonHeld);
    Rig r;
    QVERIFY(QTest::qWaitForWindowExposed(&r.area));
    r.console->setLongHistory(longHistory);
    r.console->setReceiveView(times, hex);
    const auto restore = qScopeGuard([&] {
        r.console->setLongHistory(false);
        r.console->setReceiveView(false, false);
    });
    fill(r, filled, lineText(filled));
    ConsoleBox *box = r.receive;
    QTRY_VERIFY(atEnd(box) && box->verticalScrollBar()->maximum() > 20);

    if (notches > 0) {
        wheelUp(box, notches);
        QVERIFY(!atEnd(box));
    }
    dragSelection(box, buttonHeld);
    const QString top = topLine(box);
    const QString selected = box->textCursor().selectedText();
    QVERIFY(top.contains(QLatin1String("L=")));
    QVERIFY(selected.contains(QLatin1String("L=")));
    auto *mark = control<QLabel>(box, "newTextMark");
    QVERIFY(!mark->isVisible());

    TalkingChip chip(*r.pty, filled + 1);
    QTRY_VERIFY_WITH_TIMEOUT(r.shown().contains(lineText(filled + 8)), 20000);
    chip.timer.stop();
    if (buttonHeld) {
        QTRY_VERIFY(box->toPlainText().contains(lineText(filled + 8)));
    } else {
        // The display has taken the last line (drawn anew, the hex view
        // shows the line's bytes beside their codes).
        QTRY_VERIFY(box->toPlainText().contains(hex ? lineText(filled + 8).left(9) : lineText(filled + 8)));
        QTRY_VERIFY(mark->isVisible());
    }
    // The oldest text went while the reader read.
    QVERIFY(box->toPlainText().startsWith(QLatin1String("... ")));
    QCOMPARE(topLine(box), top);
    QCOMPARE(box->textCursor().selectedText(), selected);
    if (buttonHeld) {
        const int line = box->fontMetrics().lineSpacing();
        QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, QPoint(60, 3 * line + line / 2));
        QCOMPARE(box->textCursor().selectedText(), selected);
    }
}

// Ways back to the newest text: each makes the window follow it again, so
// that a line that comes next is in view, and takes the mark away.
void TestConsoleScroll::followingResumes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("End") << "End";
    QTest::newRow("Ctrl+End") << "Ctrl+End";
    QTest::newRow("scroll bar dragged to the bottom") << "drag";
    QTest::newRow("a click on the mark") << "mark";
    QTest::newRow("a line typed and sent") << "send";
}

void TestConsoleScroll::followingResumes()
{
    QFETCH(QString, how);
    Rig r;
    QVERIFY(QTest::qWaitForWindowExposed(&r.area));
    fill(r, 200, lineText(200));
    ConsoleBox *box = r.receive;
    QTRY_VERIFY(atEnd(box));
    wheelUp(box, 5);
    QVERIFY(!atEnd(box));
    const QString top = topLine(box);
    QVERIFY(r.pty->write(chipLine(201)));
    QTRY_VERIFY(box->toPlainText().contains(lineText(201)));
    auto *mark = control<QLabel>(box, "newTextMark");
    QTRY_VERIFY(mark->isVisible());
    QCOMPARE(topLine(box), top);

    if (how == QLatin1String("End")) {
        QTest::keyClick(box, Qt::Key_End);
    } else if (how == QLatin1String("Ctrl+End")) {
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    } else if (how == QLatin1String("drag")) {
        QScrollBar *bar = box->verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
        QTest::mouseMove(bar, QPoint(handle.center().x(), bar->height() + 50));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), bar->height() + 50));
    } else if (how == QLatin1String("mark")) {
        QTest::mouseClick(mark, Qt::LeftButton);
    } else {
        QTest::keyClicks(r.input, QStringLiteral("hello"));
        QTest::keyClick(r.input, Qt::Key_Return);
        const QByteArray wire = r.pty->read(6);
        QVERIFY2(wire.contains("hello"), wire.constData());
    }
    QVERIFY(!mark->isVisible());
    QVERIFY(r.pty->write(chipLine(202)));
    QTRY_VERIFY(box->toPlainText().contains(lineText(202)));
    QTRY_VERIFY(atEnd(box) && newestShown(box));
    QVERIFY(!mark->isVisible());
}

// The transmit window, scrolled up, keeps its place while a script's lines
// go out.
void TestConsoleScroll::transmitWindowKeepsPlace()
{
    Rig r;
    QVERIFY(QTest::qWaitForWindowExposed(&r.area));
    ConsoleBox *box = r.transmit;
    for (int i = 1; i <= 60; ++i)
        QVERIFY(r.console->sendScriptLine(QStringLiteral("SET %1").arg(i)));
    QTRY_VERIFY(box->toPlainText().contains(QLatin1String("SET 60")) && atEnd(box));
    wheelUp(box, 3);
    QVERIFY(!atEnd(box));
    dragSelection(box, false);
    const QString top = topLine(box);
    const QString selected = box->textCursor().selectedText();
    QVERIFY(top.contains(QLatin1String("SET")));
    QVERIFY(selected.contains(QLatin1String("SET")));
    // An empty script line (a carriage return alone) is a script's line too.
    for (int i = 61; i <= 80; ++i) {
        QVERIFY(r.console->sendScriptLine(i % 5 ? QStringLiteral("SET %1").arg(i) : QString()));
        if (i % 5)
            QTRY_VERIFY(box->toPlainText().contains(QStringLiteral("SET %1").arg(i)));
    }
    QCOMPARE(topLine(box), top);
    QCOMPARE(box->textCursor().selectedText(), selected);
    QVERIFY(control<QLabel>(box, "newTextMark")->isVisible());
}

// Text that comes faster than the display follows is cut and shown by
// building the display anew: the reader's lines are found again there.
void TestConsoleScroll::placeKeptThroughARebuild()
{
    ConsoleBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += lineText(i) + QStringLiteral("\r\n");
    box.appendText(text);
    box.syncDisplay();
    wheelUp(&box, 3);
    dragSelection(&box, false);
    const QString top = topLine(&box);
    const QString selected = box.textCursor().selectedText();
    QVERIFY(top.startsWith(QLatin1String("L=")));
    // More comes than is cut before the display follows (a flood).
    QString more;
    for (int j = 301; j <= 340; ++j)
        more += lineText(j) + QStringLiteral("\r\n");
    box.appendText(more);
    box.keepNewest(box.text().size() - more.size() / 2);
    box.syncDisplay();
    QVERIFY(box.toPlainText().startsWith(QLatin1String("... ")));
    QCOMPARE(topLine(&box), top);
    QCOMPARE(box.textCursor().selectedText(), selected);
}

QTEST_MAIN(TestConsoleScroll)
#include "tst_consolescroll.moc"
