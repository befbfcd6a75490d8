#include "app/singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/vantor.lock"));
    // The lock is held for the whole run, so it never grows stale by age;
    // only a dead owner (checked by its process id) makes it stale.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
