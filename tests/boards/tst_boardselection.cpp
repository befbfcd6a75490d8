// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "ui/script/downloadcontroller.h"
#include "common/controls.h"
#include "common/menus.h"
#include "common/dialoganswerer.h"
#include "common/programrig.h"
#include "common/settingsedit.h"
#include "ui/console/console.h"
#include "ui/console/consolebox.h"
#include "ui/windows/scriptbox.h"
#include "ui/settings/comsettings.h"
#include "ui/settings/dialog.h"
#include "ui/windows/boardpicture.h"
#include "ui/boards/boardselection.h"
#include "ui/boards/boards.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The setup tips as the Help tab shows them.
QString tipsText(const Folder *folder)
{
    // Gives the Help tab's tips text so that a test can check it is unchanged after a cancelled
    // choice.
    return control<QPlainTextEdit>(folder, "tipsText")->toPlainText();
}

// ProgramRig plus a shortcut to the settings dialog and two probes of the window's state.
struct Rig : ProgramRig
{
    Dialog *d() const { return dialog(); }

    // Everything the settings hold, for "nothing changed" checks.
    QStringList settings()
    {
        // Collects every settings index, both handshake values and whether the baud and address
        // lists are enabled, so that one comparison shows whether any of them moved.
        const ComSettingsValues v = cs().values();
        return {QString::number(v.comIndex),    QString::number(v.baudIndex),
                QString::number(v.ctsValue),    QString::number(v.dtrValue),
                QString::number(v.parityIndex), QString::number(v.dataIndex),
                QString::number(v.stopIndex),   QString::number(v.addrIndex),
                QString::number(control<QListWidget>(d(), "baudList")->isEnabled()),
                QString::number(control<QListWidget>(d(), "addressList")->isEnabled())};
    }
    // Returns the index of the only checked board menu item, -1 if none is checked, or -2 if
    // several are; with items 2 and 7 checked it sets 2, then -2.
    int checkedItem()
    {
        int checked = -1;
        for (int i = 0; i < main->menus().MenuBoardType.size(); ++i)
            if (main->menus().MenuBoardType[i]->isChecked())
                checked = checked == -1 ? i : -2;
        return checked;
    }
};

} // namespace

class TestBoardSelection : public QObject
{
    Q_OBJECT
private slots:
    void applyRow_data();
    void applyRow();
    void customKeepsUserChoicesAndPicture();
    void duringDownload_data();
    void duringDownload();
    void revertWhilePortOpen();
    void revertBeforeAnyBoardGoesToCustom();
    void cancelKeepsPreviousBoardShown_data();
    void cancelKeepsPreviousBoardShown();
    void okWhilePortOpenAppliesAndCloses();
    void folderThumbnailChoosesBoard();
    void startInstructionsWrap_data();
    void startInstructionsWrap();
};

void TestBoardSelection::applyRow_data()
{
    QTest::addColumn<int>("row");
    // Answers are queued in order for the dialogs the choice raises; "shown" lists, in order, the
    // dialogs expected to appear.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("locks"); // B baud, P parity, D data bits, S stop bits, A address: upper case = enabled
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("boxes"); // CTS and DTR: value and e(nabled)/d(isabled), e.g. "1d0d"
    QTest::addColumn<QString>("saved"); // SavedCtsValue, SavedDtrValue
    QTest::addColumn<bool>("adaptive");
    // The bytes expected on the pseudo-terminal after the choice; an empty array means nothing is
    // sent.
    QTest::addColumn<QByteArray>("wire");

    // No answers are queued because row 2 raises only the com frame notice and no question.
    QTest::newRow("2 VQ370: fixed rate and format, CTS on")
        << 2 << QStringList{} << QStringList{"ComFrame!"} << "9600" << "bpdsa" << "None" << "1d0d" << "10" << false
        << QByteArray();
    QTest::newRow("3 VQ370+VQ140: address frame, then com frame")
        << 3 << QStringList{} << QStringList{"VQ140AddrFrame!", "ComFrame!"} << "2400" << "bpdsA" << "00" << "0d0d"
        << "00" << false << QByteArray();
    // No answers are queued, yet the row expects three dialogs and two carriage returns on the
    // wire for the adaptive rate.
    QTest::newRow("8 VQ260+VQ140: adaptive baud, carriage returns sent")
        << 8 << QStringList{} << QStringList{"VQ140AddrFrame!", "ComFrame!", "AutoBaud"} << "2400" << "BpdsA"
        << "00" << "0d0d" << "00" << true << QByteArray("\r\r");
    // With its third question answered Cancel, row 10 sends nothing, unlike row 8.
    QTest::newRow("10 VQ140: adaptive, format free, stop bits fixed")
        << 10 << QStringList{"OK", "OK", "Cancel"} << QStringList{"VQ140AddrFrame!", "ComFrame!", "AutoBaud"}
        << "9600" << "BPDsA" << "00" << "0d0d" << "00" << true << QByteArray();
    // CTS code 1 is saved as 2, but with the CTS question answered OK the box ends ticked and
    // enabled, and one more line follows the two carriage returns on the wire.
    QTest::newRow("16 VQ870: greyed CTS ends clear and enabled; CTS question")
        << 16 << QStringList{"OK", "OK", "OK"} << QStringList{"ComFrame!", "AutoBaud", "AutoCTS"} << "9600"
        << "Bpdsa" << "None" << "1e0d" << "20" << true << QByteArray("\r\rO 0A0h\r");
    // With the DTR question declined, DTR ends 0 and enabled, and only the two carriage returns
    // are sent.
    QTest::newRow("18 VQ890: ticked CTS fixed, greyed DTR free; DTR question declined")
        << 18 << QStringList{"OK", "OK", "Cancel"} << QStringList{"ComFrame!", "AutoBaud", "AutoDTR"} << "9600"
        << "Bpdsa" << "None" << "1d0e" << "12" << true << QByteArray("\r\r");
    QTest::newRow("19 VQ890+VQ140") << 19 << QStringList{} << QStringList{"VQ140AddrFrame!", "ComFrame!"} << "2400"
                                    << "bpdsA" << "00" << "0d0d" << "00" << false << QByteArray();
}

void TestBoardSelection::applyRow()
{
    QFETCH(int, row);
    QFETCH(QStringList, answers);
    QFETCH(QString, locks);
    QFETCH(QString, boxes);
    QFETCH(QString, saved);
    QFETCH(QByteArray, wire);
    Rig r;
    // Answers must be queued before the menu item is chosen, since the dialogs come up while the
    // choice is handled.
    for (const QString &a : answers)
        r.answerer->answers.enqueue(a);
    chooseMenuItem(r.main->menus().MenuBoardType[row]);

    QTEST(r.answerer->shown, "shown");
    QTEST(r.cs().values().baudText(), "baud");
    QTEST(r.cs().values().addrText(), "address");
    // Every row has port "1", parity "None", 8 data bits and 1 stop bit, so these are checked
    // without a column.
    QCOMPARE(r.cs().values().portText(), QStringLiteral("1"));
    QCOMPARE(r.cs().values().parityText(), QStringLiteral("None"));
    QCOMPARE(r.cs().values().dataText(), QStringLiteral("8"));
    QCOMPARE(r.cs().values().stopText(), QStringLiteral("1"));

    const Dialog *d = r.d();
    const char *lists[] = {"baudList", "parityList", "dataBitsList", "stopBitsList", "addressList"};
    QString gotLocks;
    // Builds the same letter code as the locks column, upper case for an enabled list, from the
    // dialog's five lists in order.
    for (int i = 0; i < 5; ++i)
        gotLocks += control<QListWidget>(d, lists[i])->isEnabled() ? QChar(QLatin1String("BPDSA")[i])
                                                                   : QChar(QLatin1String("bpdsa")[i]);
    QCOMPARE(gotLocks, locks);
    const QString gotBoxes =
        QString::number(r.cs().values().ctsValue) + (control<QCheckBox>(d, "ctsBox")->isEnabled() ? "e" : "d")
        + QString::number(r.cs().values().dtrValue) + (control<QCheckBox>(d, "dtrBox")->isEnabled() ? "e" : "d");
    QCOMPARE(gotBoxes, boxes);
    // The saved CTS and DTR values are joined as two digits, so row 16 expects "20".
    QCOMPARE(QString::number(r.g().SavedCtsValue) + QString::number(r.g().SavedDtrValue), saved);
    QTEST(r.g().AdaptiveBaud, "adaptive");
    // Compares what r.pty->drain(150) returns with the wire column.
    QCOMPARE(r.pty->drain(150), wire);

    // Marks, picture and tips of the chosen board; the port is left closed.
    const QString tag = r.g().Catalogue[row].Tag;
    QCOMPARE(r.g().CurrentBoardTag, tag);
    QCOMPARE(r.checkedItem(), row);
    QVERIFY(r.main->folder()->isBoardMarked(row));
    QCOMPARE(r.main->boards()->tag(), tag);
    QCOMPARE(r.g().CurrentImageIndex, row);
    QCOMPARE(r.main->boardSelection()->openedBoardIndex(), row);
    QVERIFY(!r.main->console()->isPortOpen());
    QVERIFY(r.main->folder()->isHelpTabUp());
    QVERIFY(control<QPlainTextEdit>(r.main->folder(), "tipsText")->isVisibleTo(r.main->folder()));
    // The input line's tooltip begins with " VQ", the tag and " - Com1@"; only that prefix is
    // checked.
    QVERIFY(control<QLineEdit>(r.main->console(), "inputLine")->toolTip().startsWith(QStringLiteral(" VQ") + tag + QStringLiteral(" - Com1@")));
    // A board choice leaves the auto carriage-return menu item checked;
    // customKeepsUserChoicesAndPicture shows Custom leaving it as it was.
    QVERIFY(r.main->menus().MenuSettingsCR->isChecked());
    QVERIFY(r.g().AtLineStart);
}

void TestBoardSelection::customKeepsUserChoicesAndPicture()
{
    Rig r;
    // A pictured board is chosen first so that Custom has a picture to keep.
    chooseMenuItem(r.main->menus().MenuBoardType[2]);
    // The user's own port, parity and stop bits survive "Custom".
    changeSettings(r.cs(), [](ComSettingsValues &v) {
        v.comIndex = 2;
        v.parityIndex = 1;
        v.stopIndex = 1;
    });
    r.answerer->shown.clear();
    r.main->menus().MenuSettingsCR->setChecked(false);
    chooseMenuItem(r.main->menus().MenuBoardType[0]);

    // Custom raises the address frame and com frame notices and no question.
    QCOMPARE(r.answerer->shown, QStringList({"VQ140AddrFrame!", "ComFrame!"}));
    QCOMPARE(r.cs().values().portText(), QStringLiteral("3"));
    QCOMPARE(r.cs().values().parityText(), QStringLiteral("Even"));
    QCOMPARE(r.cs().values().stopText(), QStringLiteral("2"));
    // The baud reads 9600 and CTS 0, while the port, parity and stop bits stay as the user set
    // them.
    QCOMPARE(r.cs().values().baudText(), QStringLiteral("9600"));
    QCOMPARE(r.cs().values().ctsValue, 0);
    for (const char *name :
         {"baudList", "parityList", "dataBitsList", "stopBitsList", "addressList", "ctsBox", "dtrBox"})
        QVERIFY(control<QWidget>(r.d(), name)->isEnabled());
    QVERIFY(!r.main->menus().MenuSettingsCR->isChecked()); // "Custom" keeps the auto CR switch
    QCOMPARE(r.g().CurrentBoardTag, QStringLiteral("Custom"));
    // The picture and image index stay those of board 2, while the current board tag becomes
    // "Custom".
    QCOMPARE(r.main->boards()->tag(), QStringLiteral("370"));
    QCOMPARE(r.g().CurrentImageIndex, 2);
    // The tooltip spells out port, rate, parity letter, data bits and stop bits: " Custom -
    // Com3@9600,E,8,2 ".
    QCOMPARE(control<QLineEdit>(r.main->console(), "inputLine")->toolTip(), QStringLiteral(" Custom - Com3@9600,E,8,2 "));
    QCOMPARE(r.main->folder()->tipsTitle(), QStringLiteral("Custom Board"));
}

void TestBoardSelection::duringDownload_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("network chip: no address frame") << 3 << QStringList{"ComFrame!"};
    QTest::newRow("Custom: no com frame") << 0 << QStringList{};
    QTest::newRow("adaptive baud: com frame and question") << 10 << QStringList{"ComFrame!", "AutoBaud"};
}

void TestBoardSelection::duringDownload()
{
    QFETCH(int, row);
    Rig r;
    // The choice is made while a download is busy, and busy is cleared right after, so the rig is
    // left as before.
    r.main->downloads()->setBusy(true);
    // OK and Cancel are queued for rows that ask a question; the shown column tells which dialogs
    // appear while busy.
    r.answerer->answers.append({QStringLiteral("OK"), QStringLiteral("Cancel")});
    chooseMenuItem(r.main->menus().MenuBoardType[row]);
    r.main->downloads()->setBusy(false);
    QTEST(r.answerer->shown, "shown");
    // The menu mark moves to the chosen row in each case.
    QCOMPARE(r.checkedItem(), row);
}

void TestBoardSelection::revertWhilePortOpen()
{
    Rig r;
    chooseMenuItem(r.main->menus().MenuBoardType[2]);
    // Writing an empty string is what leaves the port open, as the next check requires.
    r.main->console()->WriteComPort(QString());
    QVERIFY(r.main->console()->isPortOpen());
    const QStringList before = r.settings();
    const QString tipsBefore = tipsText(r.main->folder());

    r.answerer->shown.clear();
    // Cancel answers the Revert question, so the choice of row 7 must leave everything as row 2
    // had it.
    r.answerer->answers.append({QStringLiteral("Cancel")});
    chooseMenuItem(r.main->menus().MenuBoardType[7]);

    QCOMPARE(r.answerer->shown, QStringList{"Revert"});
    // The question text uses "\r\n" line breaks, compared exactly.
    QCOMPARE(r.d()->messageText(), QStringLiteral("Com Port settings\r\nmay change.\r\n\r\nClose Com\r\nPort and\r\n"
                                                  "Continue\r\nLoading\r\nBoard?"));
    // Settings, menu mark, folder mark, tag, picture, tips and opened board index all stay those
    // of board 2, and the port stays open.
    QCOMPARE(r.settings(), before);
    QCOMPARE(r.checkedItem(), 2);
    QVERIFY(r.main->folder()->isBoardMarked(2));
    QVERIFY(!r.main->folder()->isBoardMarked(7));
    QCOMPARE(r.g().CurrentBoardTag, QStringLiteral("370"));
    QCOMPARE(r.main->boards()->tag(), QStringLiteral("370"));
    QCOMPARE(r.g().CurrentImageIndex, 2);
    QCOMPARE(tipsText(r.main->folder()), tipsBefore);
    QCOMPARE(r.main->boardSelection()->openedBoardIndex(), 2);
    QVERIFY(r.main->console()->isPortOpen());

    // The question for "Custom" names the port in use.
    r.answerer->shown.clear();
    r.answerer->answers.append({QStringLiteral("Cancel")});
    chooseMenuItem(r.main->menus().MenuBoardType[0]);
    // Choosing Custom raises a different question, naming the open port Com1.
    QCOMPARE(r.d()->messageText(), QStringLiteral("Com Port may be in use, and Continuing\r\nwill close\r\nCom1.\r\n\r\n"
                                                  "Continue\r\nto Custom\r\nSettings?"));
    QCOMPARE(r.checkedItem(), 2);
}

void TestBoardSelection::revertBeforeAnyBoardGoesToCustom()
{
    Rig r;
    // The port is opened before any board has been chosen.
    r.main->console()->WriteComPort(QString());
    r.answerer->answers.append({QStringLiteral("Cancel")});
    chooseMenuItem(r.main->menus().MenuBoardType[7]);
    QCOMPARE(r.answerer->shown, QStringList{"Revert"});
    // Cancelling with no earlier board leaves the menu and folder on Custom, with no picture, the
    // plain window title and the start label shown.
    QCOMPARE(r.checkedItem(), 0);
    QVERIFY(r.main->folder()->isBoardMarked(0));
    QCOMPARE(r.g().CurrentBoardTag, QStringLiteral("Custom"));
    QVERIFY(r.main->boards()->tag().isEmpty());
    QCOMPARE(r.main->boards()->windowTitle(), QStringLiteral("Quellith Proto Board"));
    QVERIFY(control<QLabel>(r.main->boards(), "boardStartLabel")->isVisibleTo(r.main->boards()));
    // No board has been opened, so openedBoardIndex reports -1.
    QCOMPARE(r.main->boardSelection()->openedBoardIndex(), -1);
}

void TestBoardSelection::cancelKeepsPreviousBoardShown_data()
{
    QTest::addColumn<QList<int>>("applied"); // rows chosen from the menu while the port is closed
    QTest::addColumn<int>("cancelled");      // then chosen with the port open, and cancelled
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("boardTag");
    QTest::addColumn<QString>("title");
    // Each row applies its boards with the port closed, then opens the port and cancels one more
    // choice; board 2 is always applied first, so its picture is the one left up.
    QTest::newRow("pictured board, then Custom cancelled")
        << QList<int>{2} << 0 << 2 << QStringLiteral("370") << QStringLiteral("VQB021 with VQ370");
    QTest::newRow("Custom over a picture, then a board cancelled")
        << QList<int>{2, 0} << 7 << 0 << QStringLiteral("Custom") << QStringLiteral("Custom Board");
    QTest::newRow("Custom over a picture, then Custom cancelled")
        << QList<int>{2, 0} << 0 << 0 << QStringLiteral("Custom") << QStringLiteral("Custom Board");
}

// Whichever way the revert goes, the previous board shows as before: its check
// mark, its thumbnail, the picture that was up, and its own tips.
void TestBoardSelection::cancelKeepsPreviousBoardShown()
{
    QFETCH(QList<int>, applied);
    QFETCH(int, cancelled);
    QFETCH(int, checked);
    QFETCH(QString, boardTag);
    QFETCH(QString, title);
    Rig r;
    for (int row : applied)
        r.main->menus().MenuBoardType[row]->trigger();
    QCOMPARE(r.checkedItem(), checked);
    const QString tipsBefore = tipsText(r.main->folder());
    QCOMPARE(r.main->folder()->tipsTitle(), title);
    r.main->console()->WriteComPort(QString());
    QVERIFY(r.main->console()->isPortOpen());
    const QStringList settingsBefore = r.settings();

    r.answerer->shown.clear();
    r.answerer->answers.append({QStringLiteral("Cancel")});
    r.main->menus().MenuBoardType[cancelled]->trigger();

    QCOMPARE(r.answerer->shown, QStringList{"Revert"});
    QCOMPARE(r.checkedItem(), checked);
    QVERIFY(r.main->menus().MenuBoardType[checked]->isChecked());
    QVERIFY(r.main->folder()->isBoardMarked(checked));
    // When the cancelled row is the checked one, its mark must stay, so the negative check is
    // skipped.
    if (cancelled != checked)
        QVERIFY(!r.main->folder()->isBoardMarked(cancelled));
    QCOMPARE(r.g().CurrentBoardTag, boardTag);
    // The picture of the board that was shown stays up.
    QCOMPARE(r.main->boards()->tag(), QStringLiteral("370"));
    QCOMPARE(r.g().CurrentImageIndex, 2);
    // The window title is the caption of catalogue row 2, whose picture stays up even under
    // Custom.
    QCOMPARE(r.main->boards()->windowTitle(), r.g().Catalogue[2].Caption);
    QVERIFY(control<QWidget>(r.main->boards(), "boardPicture2")->isVisibleTo(r.main->boards()));
    QVERIFY(!control<QLabel>(r.main->boards(), "boardStartLabel")->isVisibleTo(r.main->boards()));
    // Its tips, not the script, in the Help tab.
    QCOMPARE(r.main->folder()->tipsTitle(), title);
    QCOMPARE(tipsText(r.main->folder()), tipsBefore);
    QVERIFY(control<QPlainTextEdit>(r.main->folder(), "tipsText")->isVisibleTo(r.main->folder()));
    // The tips, not the script box, stay in view in the Help tab.
    QVERIFY(!r.main->folder()->scriptBox()->isVisibleTo(r.main->folder()));
    QCOMPARE(r.settings(), settingsBefore);
    QVERIFY(r.main->console()->isPortOpen());
}

void TestBoardSelection::okWhilePortOpenAppliesAndCloses()
{
    Rig r;
    // The port is open and no answer is queued, yet the test expects the Revert question to be
    // passed and the board applied.
    r.main->console()->WriteComPort(QString());
    chooseMenuItem(r.main->menus().MenuBoardType[3]);
    QCOMPARE(r.answerer->shown, QStringList({"Revert", "VQ140AddrFrame!", "ComFrame!"}));
    QCOMPARE(r.cs().values().addrText(), QStringLiteral("00"));
    // Applying the board closes the port that was open.
    QVERIFY(!r.main->console()->isPortOpen());
    QCOMPARE(r.checkedItem(), 3);
    QCOMPARE(r.main->boards()->windowTitle(), QStringLiteral("VQB021 with VQ370 and VQ140"));
}

void TestBoardSelection::folderThumbnailChoosesBoard()
{
    Rig r;
    // The board sits on the Stp2 tab: the user brings that up, then clicks it.
    QTest::mouseClick(control<ClickLabel>(r.main->folder(), "tabCaption1"), Qt::LeftButton);
    QTest::mouseClick(control<BoardPicture>(r.main->folder(), "boardThumbnail13"), Qt::LeftButton);
    QCOMPARE(r.checkedItem(), 13);
    QCOMPARE(r.g().CurrentBoardTag, QStringLiteral("630/140"));
    QVERIFY(r.main->folder()->isBoardMarked(13));
    // The chosen board's name turns blue, and the name of the next board on the tab, 12, stays
    // black.
    QCOMPARE(control<QLabel>(r.main->folder(), "boardName13")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(control<QLabel>(r.main->folder(), "boardName12")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

void TestBoardSelection::startInstructionsWrap_data()
{
    // Widths narrower than, near and wider than the 600 used as the wide case below.
    QTest::addColumn<int>("width"); // of the board window, in pixels
    QTest::newRow("narrow") << 160;
    QTest::newRow("half") << 300;
    QTest::newRow("wide") << 900;
}

// The start instructions take the window's width and wrap within it, and the
// label is as tall as its wrapped lines, at any width the user gives the window.
void TestBoardSelection::startInstructionsWrap()
{
    QFETCH(int, width);
    Rig r;
    // The window is shown and exposed so that the label gets a real layout and width.
    r.main->show();
    Boards *boards = r.main->boards();
    QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
    QVERIFY(boards->isVisible());
    QLabel *label = control<QLabel>(boards, "boardStartLabel");
    QVERIFY(label->isVisible());
    const QString lastWords = QStringLiteral("send string out Com port.");
    QVERIFY(label->text().endsWith(lastWords));

    // The width is set, widened to 600, then set again, so that the label must rewrap both ways.
    for (int w : {width, 600, width}) {
        boards->resize(w, 500);
        // QTRY_COMPARE waits until the layout has given the label the client's full width.
        QTRY_COMPARE(label->width(), boards->client()->width());
        QVERIFY(label->x() == 0);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // Wrapped, not cut: every word fits across the label, and all the
        // wrapped lines fit in its height.
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect();
        // Each word must fit across the label's contents, so none is cut at the right edge.
        for (const QString &word : label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            QVERIFY2(fm.horizontalAdvance(word) <= room.width(), qPrintable(word));
        // A height of 100000 keeps the measuring rectangle from limiting the wrapped text, so the
        // height found is what all the lines need.
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(room.height())));
        // The label's bottom must lie inside the client area, so no wrapped line hangs below the
        // window.
        QVERIFY(label->geometry().bottom() < boards->client()->height());
    }
    // Narrower means more lines, so a taller label.
    boards->resize(600, 500);
    QTRY_COMPARE(label->width(), boards->client()->width());
    const int wideHeight = label->height();
    // Going from 600 to 160 pixels wraps into more lines, so the label must grow taller.
    boards->resize(160, 500);
    QTRY_COMPARE(label->width(), boards->client()->width());
    QVERIFY(label->height() > wideHeight);
}

QTEST_MAIN(TestBoardSelection)
#include "tst_boardselection.moc"
