// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser of the device for a new window, driven as a user drives it: a
// device taken from the list gives its stable name, one typed in is taken
// only in a form that can name a device, and Esc gives nothing.

#include "common/controls.h"
#include "serial/devices.h"
#include "ui/settings/devicechooser.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

class TestDeviceChooser : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void formThatCannotBeADevice_data();
    void formThatCannotBeADevice();
};

namespace {

// Two adapters, each known by a link that outlives its kernel name.
const QList<SerialDevice> bench = {
    {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K7XQ2-if00-port0"),
     QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI")},
    {QStringLiteral("/dev/ttyUSB1"),
     QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_0001-if00-port0"),
     QStringLiteral("CP2102 USB to UART Bridge Controller"), QStringLiteral("Silicon Labs")},
};

// An answer as a failure shows it.
QString shown(const std::optional<QString> &answer)
{
    return answer ? QLatin1Char('"') + *answer + QLatin1Char('"') : QStringLiteral("nothing");
}

struct Outcome
{
    std::optional<QString> answer;
    bool leftOpen = false; // the user's steps did not close it
};

// Asks as the program asks, and runs user in the chooser once it is up and
// has the keyboard. A chooser the steps leave open is cancelled, so that the
// test ends either way.
Outcome ask(const QList<SerialDevice> &present, const std::function<void(DeviceChooser *)> &user)
{
    Outcome outcome;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &user, &outcome] {
        auto *chooser = qobject_cast<DeviceChooser *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        poll->stop();
        poll->deleteLater();
        if (QTest::qWaitFor([chooser] { return QApplication::activeWindow() == chooser; }))
            user(chooser);
        outcome.leftOpen = chooser->isVisible();
        if (chooser->isVisible())
            chooser->reject();
    });
    poll->start(10);
    outcome.answer = DeviceChooser::ask(nullptr, present);
    return outcome;
}

QListWidget *list(DeviceChooser *chooser)
{
    return control<QListWidget>(chooser, "chooserList");
}

void clickRow(DeviceChooser *chooser, int row, bool twice)
{
    QListWidget *l = list(chooser);
    const QPoint at = l->visualItemRect(l->item(row)).center();
    if (!twice)
        return QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
    // As the window system delivers it (press, release, press, release), for
    // the application to see the double-click.
    QTest::mouseDClick(chooser->windowHandle(), Qt::LeftButton, {}, l->viewport()->mapTo(chooser, at));
}

// A key where a user's key goes: to the control with the focus.
void press(DeviceChooser *chooser, Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : chooser, key);
}

// Clicks into the field and types there.
void type(DeviceChooser *chooser, const QString &text)
{
    QTest::mouseClick(control<QLineEdit>(chooser, "chooserField"), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Steps of a user, one a line: "click N" or "dclick N" (the list's row N),
// "type TEXT", "Return", "Escape", "OK" (the button). Only the last may close
// the chooser.
void act(DeviceChooser *chooser, const QStringList &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (!chooser->isVisible())
            QFAIL(qPrintable(QStringLiteral("closed before \"%1\"").arg(step)));
        const QString word = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("click") || word == QLatin1String("dclick"))
            clickRow(chooser, rest.toInt(), word == QLatin1String("dclick"));
        else if (word == QLatin1String("type"))
            type(chooser, rest);
        else if (step == QLatin1String("Return"))
            press(chooser, Qt::Key_Return);
        else if (step == QLatin1String("Escape"))
            press(chooser, Qt::Key_Escape);
        else if (step == QLatin1String("OK"))
            QTest::mouseClick(control<QPushButton>(chooser, "chooserOkButton"), Qt::LeftButton);
        else
            QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
    }
}

} // namespace

void TestDeviceChooser::answers_data()
{
    QTest::addColumn<QList<SerialDevice>>("present");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<std::optional<QString>>("answer");

    const QString first = bench.at(0).stableName;
    const QString second = bench.at(1).stableName;
    const std::optional<QString> none;
    QTest::newRow("first device, as offered") << bench << QStringList{"Return"} << std::optional(first);
    QTest::newRow("clicked, OK") << bench << QStringList{"click 1", "OK"} << std::optional(second);
    QTest::newRow("clicked, Return") << bench << QStringList{"click 1", "Return"} << std::optional(second);
    QTest::newRow("double-clicked") << bench << QStringList{"dclick 1"} << std::optional(second);
    QTest::newRow("typed address over the offered device")
        << bench << QStringList{"type rfc2217://bench-pi:2217", "Return"}
        << std::optional(QStringLiteral("rfc2217://bench-pi:2217"));
    QTest::newRow("typed address, blanks around") << bench << QStringList{"type  tcp://[::1]:7000 ", "OK"}
                                                  << std::optional(QStringLiteral("tcp://[::1]:7000"));
    QTest::newRow("typed, then clicked") << bench << QStringList{"type /dev/ttyUSB7", "click 1", "Return"}
                                         << std::optional(second);
    QTest::newRow("Escape") << bench << QStringList{"click 1", "Escape"} << none;
    QTest::newRow("Escape in the field") << bench << QStringList{"type /dev/ttyUSB7", "Escape"} << none;
    QTest::newRow("none present, typed path")
        << QList<SerialDevice>() << QStringList{"type /dev/ttyUSB7", "Return"}
        << std::optional(QStringLiteral("/dev/ttyUSB7"));
    QTest::newRow("none present, the list's line is no choice")
        << QList<SerialDevice>() << QStringList{"click 0", "dclick 0", "Return", "Escape"} << none;
}

void TestDeviceChooser::answers()
{
    QFETCH(QList<SerialDevice>, present);
    QFETCH(QStringList, steps);
    QFETCH(std::optional<QString>, answer);

    const Outcome outcome = ask(present, [&](DeviceChooser *chooser) { act(chooser, steps); });
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(shown(outcome.answer), shown(answer));
}

void TestDeviceChooser::formThatCannotBeADevice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why"); // a part of the note

    const QString forms = QStringLiteral("rfc2217://host:port or tcp://host:port");
    QTest::newRow("no port") << "rfc2217://bench-pi" << forms;
    QTest::newRow("port out of range") << "tcp://bench-pi:65536" << forms;
    QTest::newRow("another scheme") << "telnet://bench-pi:23" << forms;
    QTest::newRow("brackets without an IPv6 address") << "tcp://[bench-pi]:23" << forms;
    QTest::newRow("not a whole path") << "ttyUSB0" << "whole path";
}

// OK cannot be had, neither by Return nor by its button, and the note says
// why; the device offered from the list is not taken instead.
void TestDeviceChooser::formThatCannotBeADevice()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);

    const Outcome outcome = ask(bench, [&](DeviceChooser *chooser) {
        auto *ok = control<QPushButton>(chooser, "chooserOkButton");
        act(chooser, {QStringLiteral("type ") + typed, "Return", "OK"});
        QVERIFY(!ok->isEnabled());
        QVERIFY2(control<QLabel>(chooser, "chooserNote")->text().contains(why),
                 qPrintable(control<QLabel>(chooser, "chooserNote")->text()));
        press(chooser, Qt::Key_Escape);
    });
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(shown(outcome.answer), shown(std::nullopt));
}

QTEST_MAIN(TestDeviceChooser)
#include "tst_devicechooser.moc"
