// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: options first, then the script's name.

#include "core/program/startoptions.h"

#include <QTest>

// Tests that parseStartOptions reads options only until the first other word, joins the rest into
// the script name, and reports a missing value or a clash as error text.
class TestStartOptions : public QObject
{
    Q_OBJECT
private slots:
    // One row per command line, giving the port, board, new-window flag, script name and error
    // expected; an empty error means the line parses.
    void parse_data();
    void parse();
};

void TestStartOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("board");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QStringList{} << "" << "" << false << "" << "";
    // Words with no leading option are joined with single blanks, so three words give one script
    // name.
    QTest::newRow("a script name with blanks, as before")
        << QStringList{"my", "board", "test.scp"} << "" << "" << false << "my board test.scp" << "";
    QTest::newRow("a device and a board before the script")
        << QStringList{"--port", "/dev/ttyUSB1", "--board", "380", "demo.scp"} << "/dev/ttyUSB1" << "380" << false
        << "demo.scp" << "";
    QTest::newRow("with equals signs") << QStringList{"--board=890", "--port=rfc2217://bench:3001"}
                                       << "rfc2217://bench:3001" << "890" << false << "" << "";
    // Once the script name has begun, a later "--port x" is read as more of the name, not as an
    // option.
    QTest::newRow("options after the script are its name")
        << QStringList{"demo.scp", "--port", "x"} << "" << "" << false << "demo.scp --port x" << "";
    QTest::newRow("new window") << QStringList{"--new-window"} << "" << "" << true << "" << "";
    QTest::newRow("port without its value") << QStringList{"--port"} << "" << "" << false << ""
                                            << "--port needs a value";
    // "--port=" with nothing after it gets the same error as "--port" at the end of the line.
    QTest::newRow("empty port") << QStringList{"--port="} << "" << "" << false << "" << "--port needs a value";
    QTest::newRow("board without its value") << QStringList{"--port", "/dev/ttyUSB0", "--board", ""} << "/dev/ttyUSB0"
                                             << "" << false << "" << "--board needs a value";
    // The port is still read here, but the row expects the clash error, so only the error is
    // compared.
    QTest::newRow("new window and a port")
        << QStringList{"--new-window", "--port", "/dev/ttyUSB0"} << "/dev/ttyUSB0" << "" << true << ""
        << "--new-window asks for the device: give it or --port, not both";
}

void TestStartOptions::parse()
{
    QFETCH(QStringList, arguments);
    const StartOptions o = parseStartOptions(arguments);
    QTEST(o.error, "error");
    // When an error is expected the other fields are not compared, so error rows need not say what
    // a half-parsed line leaves in them.
    if (!o.error.isEmpty())
        return;
    QTEST(o.port, "port");
    QTEST(o.board, "board");
    QTEST(o.newWindow, "newWindow");
    QTEST(o.script, "script");
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
