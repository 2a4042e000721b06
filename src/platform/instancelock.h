#pragma once
// Per-user single-instance services: a lock that only one running copy can
// hold, and the path of the local socket through which a later copy wakes the
// running one. Both live in the user's runtime folder, which other users
// cannot enter, so another user can neither take nor answer them.

#include <QString>

#include <memory>

class QLockFile;

class InstanceLock
{
public:
    // Tries to take the lock `name` at once. A lock left behind by a copy that
    // ended without cleaning up (its process is gone) is taken over.
    explicit InstanceLock(const QString &name);
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when a running copy holds the lock. Any other failure (no runtime
    // folder, no permission) counts as free: that copy runs as the first.
    bool heldElsewhere() const { return m_heldElsewhere; }

    // The user's private runtime folder, created when missing.
    static QString runtimeFolder();
    // Full path of the local socket named `serverName` in that folder.
    static QString socketPath(const QString &serverName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldElsewhere = false;
};
