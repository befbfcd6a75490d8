#include "ui/main/commain.h"
#include "ui/main/mainmenus.h"
#include "ui/settings/dialog.h"
#include "common/controls.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/whenshown.h"

#include <QAction>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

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
// screen, and leaves it by its button.
void visit(const Rig &r, const Step &s, const std::function<void()> &seen = {})
{
    Dialog *d = r.dialog();
    bool shown = false;
    whenShown(d, [&] {
        shown = true;
        if (seen)
            seen();
        control<QPushButton>(d, s.button)->click();
    });
    QVERIFY(chooseMenuItem(s.item));
    QVERIFY(shown);
    QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 10000);
}

// The dialog as drawn, and the names of its frames that are shown.
struct Seen
{
    QImage picture;
    QStringList frames;
};

Seen seen(Dialog *d)
{
    Seen s{d->grab().toImage(), {}};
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
    void frameShowsAlone_data();
    void frameShowsAlone();
};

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
    QVERIFY2(later.picture == first.picture, "the frame is drawn otherwise than when it showed first");
}

QTEST_MAIN(TestDialogFrames)
#include "tst_dialogframes.moc"
