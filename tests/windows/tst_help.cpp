#include "app/commain.h"
#include "common/dialoganswerer.h"
#include "common/scriptedprompts.h"
#include "settings/dialog.h"
#include "windows/helptexts.h"
#include "windows/manualviewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
        noticeShown = (*m_dialog)->isVisible() && (*m_dialog)->MsgFrameTag == QLatin1String("HelpFile");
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

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void aboutMessage();
    void pdfFailures_data();
    void pdfFailures();
    void textRouteFailureNamesWhatFailed();
    void systemViewerExitCodes_data();
    void systemViewerExitCodes();
    void systemViewerPassesPathAsOneArgument();
    void manualFoundAfterInstall();
};

void TestHelp::aboutMessage()
{
    QCOMPARE(aboutText(2, 0, QStringLiteral("\r\n")),
             QStringLiteral(".        Quellith\r\n--------------------------\r\nVantor\r\nCom Port Console\r\n"
                            "Version 02.00\r\n--------------------------\r\n"));
    QCOMPARE(aboutText(12, 345, QStringLiteral("\r\n")).split(QStringLiteral("\r\n")).at(4),
             QStringLiteral("Version 12.45"));

    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    auto *answerer = new DialogAnswerer(main.dialog());
    main.MenuHelpAbout_Click();
    QCOMPARE(answerer->shown, QStringList{"About"});
    QCOMPARE(main.dialog()->messageText(), aboutText(VANTOR_VERSION_MAJOR, VANTOR_VERSION_MINOR, QStringLiteral("\r\n")));
    QCOMPARE(VANTOR_VERSION_MAJOR, 2);
    QCOMPARE(VANTOR_VERSION_MINOR, 0);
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

    main.MenuHelpFile_Click(0);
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
    main.MenuSettingsCom_Click();
    QCOMPARE(answerer->shown, QStringList{"ComFrame"});
}

void TestHelp::textRouteFailureNamesWhatFailed()
{
    ScriptedPrompts prompts;
    ComMain main(prompts);
    main.MDIForm_Load(QString(), QStringLiteral("/opt/vantor"));
    Dialog *dialog = main.dialog();
    main.setManualViewer(std::make_unique<FakeViewer>(ManualOpenResult::Missing, 0, &dialog));
    main.MenuHelpFile_Click(1);
    QCOMPARE(prompts.titles(), QStringList{"Help File Error"});
    QVERIFY(prompts.asked.first().text.startsWith(QLatin1String("Can't start fake-editor to show the manual\r\n")));
    QVERIFY(prompts.asked.first().text.endsWith(QLatin1String("Vantor.txt")));
}

void TestHelp::systemViewerExitCodes_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("result");
    QTest::newRow("opened") << 0 << int(ManualOpenResult::Opened);
    QTest::newRow("no tool for PDF files") << 3 << int(ManualOpenResult::NoViewer);
    QTest::newRow("the viewer failed") << 4 << int(ManualOpenResult::ViewerFailed);
    QTest::newRow("anything else") << 9 << int(ManualOpenResult::Other);
}

void TestHelp::systemViewerExitCodes()
{
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    fakeOpener(dir, exitCode);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);
    QFile manual(dir.filePath(QStringLiteral("Vantor.pdf")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    SystemManualViewer viewer;
    int code = 0;
    const ManualOpenResult result = viewer.openPdf(manual.fileName(), code);
    qputenv("PATH", path);
    QTEST(int(result), "result");
    if (result == ManualOpenResult::Other)
        QCOMPARE(code, exitCode);
    // A missing manual is reported without starting anything.
    QCOMPARE(viewer.openPdf(dir.filePath(QStringLiteral("none.pdf")), code), ManualOpenResult::Missing);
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
