// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/scriptfilenames.h"

#include <QTest>

// The names of script files as users give them.
class TestScriptFileNames : public QObject
{
    Q_OBJECT
private slots:
    void location_data();
    void location();
    void extension_data();
    void extension();
};

// Each row pairs a name as a user typed it with the full path and the folder that
// scriptFileLocation yields against the working folder "/home/lab/"; every expected folder ends in
// its separator.
void TestScriptFileNames::location_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    const QString work = QStringLiteral("/home/lab/");
    QTest::newRow("bare name in the working folder") << "a.scp" << "/home/lab/a.scp" << work;
    QTest::newRow("full path names its folder") << "/tmp/s/a.scp" << "/tmp/s/a.scp" << "/tmp/s/";
    QTest::newRow("quoted path with a blank") << "\"/tmp/my s/a.scp\"" << "/tmp/my s/a.scp" << "/tmp/my s/";
    QTest::newRow("blanks before the name") << "   a.scp" << "/home/lab/a.scp" << work;
    QTest::newRow("blanks inside the quotes") << "\"  a.scp\"" << "/home/lab/a.scp" << work;
    // Only leading blanks are dropped, so a trailing blank stays in the path.
    QTest::newRow("blanks after the name stay") << "a.scp " << "/home/lab/a.scp " << work;
    QTest::newRow("only a closing quote") << "a.scp\"" << "/home/lab/a.scp" << work;
    QTest::newRow("only an opening quote") << "\"a.scp" << "/home/lab/a.scp" << work;
    // Just the outer pair of quotes is removed; the inner pair stays part of the name.
    QTest::newRow("one pair of quotes only") << "\"\"a.scp\"\"" << "/home/lab/\"a.scp\"" << work;
    QTest::newRow("backslash separates folders") << "C:\\s\\a.scp" << "C:\\s\\a.scp" << "C:\\s\\";
    // A relative folder is not joined to the working folder: the path stays as given.
    QTest::newRow("relative folder") << "s/a.scp" << "s/a.scp" << "s/";
    // A lone quote leaves an empty name, so the path is the working folder itself.
    QTest::newRow("lone quote") << "\"" << "/home/lab/" << work;
}

void TestScriptFileNames::location()
{
    QFETCH(QString, given);
    // This working folder has to match the "work" value that the rows expect.
    const ScriptFileLocation where = scriptFileLocation(given, QStringLiteral("/home/lab/"));
    QTEST(where.path, "path");
    QTEST(where.folder, "folder");
}

// Filter 0 adds ".scp", 1 adds ".txt" and 2 adds nothing; a dot anywhere in the path, even in a
// folder such as "v1.2", leaves the path as typed.
void TestScriptFileNames::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("script filter") << "/tmp/a" << 0 << "/tmp/a.scp";
    QTest::newRow("text filter") << "/tmp/a" << 1 << "/tmp/a.txt";
    QTest::newRow("all files") << "/tmp/a" << 2 << "/tmp/a";
    QTest::newRow("any dot keeps the name") << "/tmp/a.b" << 0 << "/tmp/a.b";
    QTest::newRow("a dot in the folder keeps it too") << "/tmp/v1.2/a" << 0 << "/tmp/v1.2/a";
    QTest::newRow("other extension as typed") << "/tmp/a.txt" << 0 << "/tmp/a.txt";
}

void TestScriptFileNames::extension()
{
    QFETCH(QString, path);
    QFETCH(int, filter);
    QTEST(withFilterExtension(path, filter), "written");
}

QTEST_GUILESS_MAIN(TestScriptFileNames)
#include "tst_scriptfilenames.moc"
