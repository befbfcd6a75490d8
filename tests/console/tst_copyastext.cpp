// SPDX-License-Identifier: GPL-3.0-or-later
// "Copy as Text" from the receive window's context menu, on the program
// started as a user starts it, with a chip on a pseudo-terminal.

#include "common/consolerig.h"
#include "common/controls.h"
#include "common/programrig.h"
#include "core/console/consoletext.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/main/commain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace {

// Right-clicks the receive window and chooses an item of its menu, as a
// user does. The names of the menu's items, in order, go to items.
void chooseFromReceiveMenu(Console *console, const char *item, QStringList &items)
{
    QMenu *menu = openReceiveMenu(console);
    QVERIFY(menu);
    items.clear();
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a->objectName();
    QAction *action = menu->findChild<QAction *>(QString::fromLatin1(item));
    QVERIFY(action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// Where the caret stands at a position of the window's text, in the viewport.
QPoint at(ConsoleBox *box, int position)
{
    QTextCursor c(box->document());
    c.setPosition(position);
    return box->cursorRect(c).center();
}

} // namespace

class TestCopyAsText : public QObject
{
    Q_OBJECT
private slots:
    void copiesWhatTheChipSaidAsText_data();
    void copiesWhatTheChipSaidAsText();
};

void TestCopyAsText::copiesWhatTheChipSaidAsText_data()
{
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<int>("from"); // -1: nothing selected
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");
    // "OK<13>" 0..5, its break 6, "<10>" 7..10, "READY" 11..15, ...
    QTest::newRow("all") << QByteArray("OK\r\nREADY\r\n\x1b[0m>") << -1 << -1 << "OK\nREADY\n<27>[0m>";
    QTest::newRow("across a CR LF") << QByteArray("OK\r\nREADY\r\n") << 1 << 13 << "K\nRE";
    QTest::newRow("a line from its start") << QByteArray("OK\r\nREADY\r\n") << 11 << 16 << "READY";
    QTest::newRow("lone CR and LF") << QByteArray("A\rB\nC") << -1 << -1 << "A\nB\nC";
}

void TestCopyAsText::copiesWhatTheChipSaidAsText()
{
    QFETCH(QByteArray, said);
    QFETCH(int, from);
    QFETCH(int, to);
    ProgramRig r;
    Console *console = r.console();
    auto *box = control<ConsoleBox>(console, "receiveWindow");
    console->WriteComPort(QString());
    QVERIFY(r.pty->write(said));
    QString shown;
    appendReceived(shown, said.constData(), said.size());
    QTRY_COMPARE_WITH_TIMEOUT(console->receiveText(), shown, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(box->toPlainText(), shown.replace(QLatin1String("\r\n"), QLatin1String("\n")), 10000);
    if (from >= 0) {
        // Click where the copy starts, Shift+click where it ends.
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at(box, from));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(box, to));
        QCOMPARE(box->textCursor().selectionStart(), from);
        QCOMPARE(box->textCursor().selectionEnd(), to);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList items;
    chooseFromReceiveMenu(console, "copyAsText", items);
    QTEST(QGuiApplication::clipboard()->text(), "copied");
    // The window's own items keep their places; the new one comes last.
    QCOMPARE(items.mid(items.size() - 3), (QStringList{"showTimes", "showHex", "copyAsText"}));
}

QTEST_MAIN(TestCopyAsText)
#include "tst_copyastext.moc"
