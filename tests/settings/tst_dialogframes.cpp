// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "ui/main/mainmenus.h"
#include "ui/settings/dialog.h"
#include "common/controls.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/whenshown.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>

namespace {

struct Rig : ProgramRig
{
    Rig()
        : ProgramRig(Dialogs::LeftAlone)
    {
    }
};

// One display as the user brings it up, and the button that leaves it.
struct Step
{
    QAction *item;
    const char *button;
};

Step step(const Rig &r, const QString &name, bool ok)
{
    const MainMenus &m = r.main->menus();
    if (name == QLatin1String("com"))
        return {m.MenuSettingsCom, ok ? "comPortOkButton" : "comPortCancelButton"};
    if (name == QLatin1String("address"))
        return {m.MenuSettings140, ok ? "addressOkButton" : "addressCancelButton"};
    if (name == QLatin1String("buffers"))
        return {m.MenuSettingsXfer, ok ? "bufferOkButton" : "bufferCancelButton"};
    if (name == QLatin1String("about"))
        return {m.MenuHelpAbout, "messageOkButton"};
    qFatal("no display named %s", qPrintable(name));
}

// Brings the display up through its menu item, runs seen while it is on
// screen and active (drawn as the user sees it, with the keyboard in it),
// and leaves it by its button.
void visit(const Rig &r, const Step &s, const std::function<void()> &seen = {})
{
    Dialog *d = r.dialog();
    bool shown = false;
    bool active = false;
    whenShown(d, [&] {
        shown = true;
        if (seen) {
            active = QTest::qWaitForWindowActive(d);
            if (active)
                seen();
        }
        control<QPushButton>(d, s.button)->click();
    });
    QVERIFY(chooseMenuItem(s.item));
    QVERIFY(shown);
    QVERIFY(active || !seen);
    QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 10000);
}

// How many pixels of two pictures differ in colour (all of them for two
// sizes): the window system's pixel format and unused alpha bits may differ
// from one display to the next.
qsizetype differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qMax<qsizetype>(1, qsizetype(a.width()) * a.height());
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                ++count;
    return count;
}

// Where two pictures of one size differ: the smallest rectangle around it.
QRect differingArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                area |= QRect(x, y, 1, 1);
    return area;
}

// The dialog as drawn, and the names of its frames that are shown.
struct Seen
{
    QImage picture;
    QStringList frames;
};

// Once it is drawn alike twice in a row: views lay out their items and
// scroll bars a moment after they first show.
Seen seen(Dialog *d)
{
    // The keyboard's place first: its frame and selection are drawn.
    if (!QTest::qWaitFor([d] { return d->focusWidget() && d->focusWidget()->hasFocus(); }, 5000))
        qWarning("no control of the dialog has the keyboard");
    const auto picture = [d] { return d->grab().toImage(); };
    Seen s{picture(), {}};
    QImage last;
    // Alike three times running, the last two 30 ms apart each.
    for (int alike = 0, i = 0; i < 100 && alike < 2; ++i) {
        QTest::qWait(30);
        last = std::exchange(s.picture, picture());
        alike = differingPixels(s.picture, last) == 0 ? alike + 1 : 0;
    }
    for (const char *name : {"messageFrame", "comPortFrame", "addressFrame", "bufferFrame"})
        if (control<QFrame>(d, name)->isVisible())
            s.frames << QString::fromLatin1(name);
    return s;
}

} // namespace

class TestDialogFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frameShowsAlone_data();
    void frameShowsAlone();
};

void TestDialogFrames::initTestCase()
{
    // A caret that blinks would make two pictures of one frame differ.
    QApplication::setCursorFlashTime(0);
}

void TestDialogFrames::frameShowsAlone_data()
{
    QTest::addColumn<QString>("frame");
    // The displays shown before, in order: each left with OK, or with Cancel
    // where the name ends in "-".
    QTest::addColumn<QStringList>("before");
    QTest::newRow("buffers after address") << "buffers" << QStringList{"address"};
    QTest::newRow("buffers after address-") << "buffers" << QStringList{"address-"};
    QTest::newRow("com after buffers") << "com" << QStringList{"buffers"};
    QTest::newRow("com after address, buffers") << "com" << QStringList{"address", "buffers"};
    QTest::newRow("address after com") << "address" << QStringList{"com"};
    QTest::newRow("address after about") << "address" << QStringList{"about"};
    QTest::newRow("buffers after com-, about") << "buffers" << QStringList{"com-", "about"};
    QTest::newRow("about after buffers, address") << "about" << QStringList{"buffers", "address"};
}

void TestDialogFrames::frameShowsAlone()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, before);
    Rig r;
    Dialog *d = r.dialog();
    // The frame as a fresh dialog shows it: its port device, lists and
    // captions are those of this program run, so the same run compares.
    Seen first, later;
    visit(r, step(r, frame, false), [&] { first = seen(d); });
    for (const QString &name : before) {
        const bool cancel = name.endsWith(QLatin1Char('-'));
        visit(r, step(r, cancel ? name.chopped(1) : name, !cancel));
    }
    visit(r, step(r, frame, false), [&] { later = seen(d); });
    QCOMPARE(first.frames.size(), 1);
    QCOMPARE(later.frames, first.frames);
    QCOMPARE(later.picture.size(), first.picture.size());
    const qsizetype differing = differingPixels(later.picture, first.picture);
    const QRect area = differingArea(later.picture, first.picture);
    const QWidget *at = area.isValid() ? d->childAt(area.center()) : nullptr;
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels drawn otherwise than when the frame showed first, "
                                                       "in %2,%3 %4x%5 (%6 %7)")
                                            .arg(differing)
                                            .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                                            .arg(at ? QString::fromLatin1(at->metaObject()->className()) : QString(),
                                                 at ? at->objectName() : QString())));
}

QTEST_MAIN(TestDialogFrames)
#include "tst_dialogframes.moc"
