// SPDX-License-Identifier: GPL-3.0-or-later
// What the buffer frame's OK leaves in the user's settings file: a
// remembered choice is written only when the user changed it.

#include "ui/main/commain.h"
#include "ui/main/mainmenus.h"
#include "common/controls.h"
#include "common/menus.h"
#include "common/programrig.h"
#include "common/settingsfolder.h"
#include "common/whenshown.h"
#include "ui/console/console.h"
#include "ui/settings/dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

namespace {

const QString HistoryKey = QStringLiteral("Console/longHistory");

// The settings file as the test found it: its bytes, and whether it was there.
struct FileState
{
    bool exists = false;
    QByteArray bytes;
};

FileState fileState()
{
    QFile f(settingsFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return {true, f.readAll()};
}

// Every key of the file on disk with its value.
QVariantMap keysOnDisk()
{
    const QSettings onDisk(settingsFilePath(), QSettings::IniFormat);
    QVariantMap all;
    for (const QString &key : onDisk.allKeys())
        all.insert(key, onDisk.value(key));
    return all;
}

} // namespace

class TestBufferSettings : public QObject
{
    Q_OBJECT
private slots:
    void okWritesOnlyWhatChanged_data();
    void okWritesOnlyWhatChanged();
};

void TestBufferSettings::okWritesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("stored");  // the history choice in the file at the start; empty: none
    QTest::addColumn<QString>("action");  // what the user does in the frame before OK
    QTest::addColumn<QString>("written"); // the history choice OK writes; empty: the file is left alone

    QTest::newRow("nothing stored, OK") << "" << "none" << "";
    QTest::newRow("long history stored, OK") << "true" << "none" << "";
    QTest::newRow("box ticked") << "" << "tick" << "true";
    QTest::newRow("box ticked and unticked") << "" << "tick twice" << "";
    QTest::newRow("long history stored, box unticked") << "true" << "tick" << "false";
    // The buffer sizes are not remembered from one run to the next.
    QTest::newRow("receive buffer changed") << "" << "bar" << "";
}

void TestBufferSettings::okWritesOnlyWhatChanged()
{
    QFETCH(QString, stored);
    QFETCH(QString, action);
    QFETCH(QString, written);

    useOwnSettingsFolder();
    {
        QSettings s;
        s.clear();
        if (!stored.isEmpty())
            s.setValue(HistoryKey, stored == QLatin1String("true"));
    }
    ProgramRig r(ProgramRig::Dialogs::LeftAlone);
    Dialog *d = r.dialog();
    QCOMPARE(r.console()->longHistory(), stored == QLatin1String("true"));

    // An old time on the file shows any rewrite, even of the same bytes.
    const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    if (QFile f(settingsFilePath()); f.open(QIODevice::ReadWrite))
        QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    const FileState before = fileState();
    const QVariantMap keysBefore = keysOnDisk();

    auto *box = control<QCheckBox>(d, "longHistoryBox");
    auto *receiveBar = control<QScrollBar>(d, "receiveBufferBar");
    whenShown(d, [&] {
        if (action == QLatin1String("tick")) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (action == QLatin1String("tick twice")) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_Space);
        } else if (action == QLatin1String("bar")) {
            const int was = receiveBar->value();
            receiveBar->setFocus();
            QTest::keyClick(receiveBar, Qt::Key_PageUp);
            QVERIFY(receiveBar->value() != was);
        }
        QTest::mouseClick(control<QPushButton>(d, "bufferOkButton"), Qt::LeftButton);
    });
    QVERIFY(chooseMenuItem(r.main->menus().MenuSettingsXfer));
    QTRY_VERIFY(!d->isVisible());

    const FileState after = fileState();
    if (written.isEmpty()) {
        QCOMPARE(after.exists, before.exists);
        QCOMPARE(after.bytes, before.bytes);
        if (after.exists)
            QCOMPARE(QFileInfo(settingsFilePath()).lastModified().toUTC(), longAgo);
        return;
    }
    QVariantMap expected = keysBefore;
    expected.insert(HistoryKey, written);
    QCOMPARE(keysOnDisk(), expected);
}

QTEST_MAIN(TestBufferSettings)
#include "tst_buffersettings.moc"
