// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scriptedprompts.h"
#include "common/menus.h"
#include "core/program/globals.h"
#include "ui/main/commain.h"
#include "ui/main/helpmenu.h"
#include "ui/settings/dialog.h"
#include "ui/windows/manualviewer.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTest>

namespace {

// Counts the manuals asked for and notes whether the wait notice was up.
class CountingViewer : public ManualViewer
{
public:
    explicit CountingViewer(const Dialog *dialog)
        : m_dialog(dialog)
    {
    }
    ManualOpenResult openPdf(const QString &, int &code) override
    {
        ++pdfs;
        noticeShown = m_dialog && m_dialog->isVisible() && m_dialog->messageTag() == MessageTag::HelpFile;
        code = 0;
        return ManualOpenResult::Opened;
    }
    bool openText(const QString &, QString &what) override
    {
        ++texts;
        what = QStringLiteral("fake-editor");
        return false;
    }
    int pdfs = 0;
    int texts = 0;
    bool noticeShown = false;

private:
    const Dialog *m_dialog;
};

// The Help menu with only what it works with: a dialog and a viewer that counts.
struct HelpRig
{
    QWidget main;
    Globals globals;
    ScriptedPrompts prompts;
    Dialog dialog{&main, globals};
    CountingViewer *counts = new CountingViewer(&dialog);
    HelpMenu help{dialog, prompts, globals, std::unique_ptr<ManualViewer>(counts)};
};

} // namespace

class TestHelpMenu : public QObject
{
    Q_OBJECT
private slots:
    void pdfManualShowsNoticeWhileViewerStarts();
    void textManualFailureIsTold();
    void pdfManualAfterProgramClosed();
};

void TestHelpMenu::pdfManualShowsNoticeWhileViewerStarts()
{
    HelpRig r;
    r.help.openManual(HelpMenu::ManualFormat::Pdf);
    QCOMPARE(r.counts->pdfs, 1);
    QVERIFY(r.counts->noticeShown);
    QVERIFY(!r.dialog.isVisible());
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestHelpMenu::textManualFailureIsTold()
{
    HelpRig r;
    r.help.openManual(HelpMenu::ManualFormat::Text);
    QCOMPARE(r.counts->texts, 1);
    QCOMPARE(r.prompts.titles(), QStringList{"Help File Error"});
    QVERIFY(r.prompts.asked.first().text.startsWith(QStringLiteral("Can't start fake-editor to show the manual\r\n")));
    QVERIFY(r.prompts.asked.first().text.endsWith(QStringLiteral("Vantor.txt")));
}

// The program closes while the wait notice goes up (a close request waiting
// in the queue): the manual is then left alone, and nothing is touched that
// has gone with the windows.
void TestHelpMenu::pdfManualAfterProgramClosed()
{
    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    auto viewer = std::make_unique<CountingViewer>(nullptr);
    CountingViewer *counts = viewer.get();
    main.setManualViewer(std::move(viewer));
    // The close request is queued as the menu closes on the click, so that
    // it comes while the manual is being opened.
    connect(main.menus().MenuHelp, &QMenu::aboutToHide, &main,
            [&main] { QCoreApplication::postEvent(&main, new QCloseEvent); }, Qt::SingleShotConnection);
    QVERIFY(chooseMenuItem(main.menus().MenuHelpFile[0]));
    QVERIFY(main.isUnloaded());
    QCOMPARE(counts->pdfs, 0);
    QVERIFY(prompts.asked.isEmpty());
}

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
