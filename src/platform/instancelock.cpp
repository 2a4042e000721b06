#include "platform/instancelock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

InstanceLock::InstanceLock(const QString &name)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // Never treat a live holder's lock as stale because of its age; a dead
    // holder's lock is recognised by its process id.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        m_heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::runtimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

QString InstanceLock::socketPath(const QString &serverName)
{
    return runtimeFolder() + QLatin1Char('/') + serverName;
}
