#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program, started twice with the same runtime folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartEndsAtOnce();
    void lockOfDeadInstanceIsTakenOver();

private:
    QProcessEnvironment environment(const QTemporaryDir &runtime) const;
    bool waitForLock(const QTemporaryDir &runtime) const;
};

QProcessEnvironment TestSingleInstance::environment(const QTemporaryDir &runtime) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool TestSingleInstance::waitForLock(const QTemporaryDir &runtime) const
{
    const QString lock = runtime.filePath(QStringLiteral("vantor.lock"));
    for (int i = 0; i < 200 && !QFileInfo::exists(lock); ++i)
        QTest::qWait(50);
    return QFileInfo::exists(lock);
}

void TestSingleInstance::secondStartEndsAtOnce()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess first;
    first.setProcessEnvironment(environment(runtime));
    first.start(QStringLiteral(VANTOR_EXE), {});
    QVERIFY(first.waitForStarted());
    QVERIFY(waitForLock(runtime));

    QProcess second;
    second.setProcessEnvironment(environment(runtime));
    second.start(QStringLiteral(VANTOR_EXE), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The first one is untouched.
    QTest::qWait(200);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

void TestSingleInstance::lockOfDeadInstanceIsTakenOver()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess crashed;
    crashed.setProcessEnvironment(environment(runtime));
    crashed.start(QStringLiteral(VANTOR_EXE), {});
    QVERIFY(crashed.waitForStarted());
    QVERIFY(waitForLock(runtime));
    crashed.kill();
    QVERIFY(crashed.waitForFinished(10000));

    QProcess next;
    next.setProcessEnvironment(environment(runtime));
    next.start(QStringLiteral(VANTOR_EXE), {});
    QVERIFY(next.waitForStarted());
    QVERIFY(!next.waitForFinished(1500));
    QCOMPARE(next.state(), QProcess::Running);
    next.kill();
    QVERIFY(next.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
