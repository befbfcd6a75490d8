// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/qtprompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct Seen
{
    QString focus;    // the text of the button with the keyboard focus
    bool closedByKey = false;
};

// Presses key on the message box once it is up and active, where a user's key
// goes: to the widget that has the focus in it. A box the key leaves open is
// closed, so that the test ends either way.
void pressWhenShown(Qt::Key key, Seen &seen)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, key, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }))
            return box->reject();
        QWidget *focus = QApplication::focusWidget();
        if (auto *button = qobject_cast<QPushButton *>(focus))
            seen.focus = button->text();
        QTest::keyClick(focus ? focus : box, key);
        seen.closedByKey = !box->isVisible();
        if (box->isVisible())
            box->reject();
    });
    poll->start(10);
}

} // namespace

class TestPrompts : public QObject
{
    Q_OBJECT
private slots:
    void keyAnswersWithDefault_data();
    void keyAnswersWithDefault();
};

void TestPrompts::keyAnswersWithDefault_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    const int note = int(Prompts::Buttons::OK);
    QTest::newRow("note, Return") << note << int(Qt::Key_Return) << int(Prompts::Answer::OK);
    QTest::newRow("note, Enter") << note << int(Qt::Key_Enter) << int(Prompts::Answer::OK);
    QTest::newRow("note, Space") << note << int(Qt::Key_Space) << int(Prompts::Answer::OK);
    QTest::newRow("OK/Cancel, Return") << int(Prompts::Buttons::OKCancel) << int(Qt::Key_Return)
                                       << int(Prompts::Answer::OK);
    QTest::newRow("Yes/No, Enter") << int(Prompts::Buttons::YesNo) << int(Qt::Key_Enter) << int(Prompts::Answer::Yes);
    QTest::newRow("Yes/No/Cancel, Return") << int(Prompts::Buttons::YesNoCancel) << int(Qt::Key_Return)
                                           << int(Prompts::Answer::Yes);
}

// Enter and Return answer a message box with its first button, the one that
// has the focus, as Space does.
void TestPrompts::keyAnswersWithDefault()
{
    QFETCH(int, buttons);
    QFETCH(int, key);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QtPrompts prompts(&window);
    Seen seen;
    pressWhenShown(Qt::Key(key), seen);
    const Prompts::Answer answer = prompts.messageBox(QStringLiteral("Done.\r\nAll sent."), Prompts::Buttons(buttons),
                                                      Prompts::Icon::Information, QStringLiteral("Note"));
    QVERIFY(!seen.focus.isEmpty());
    QVERIFY(seen.closedByKey);
    QTEST(int(answer), "answer");
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
