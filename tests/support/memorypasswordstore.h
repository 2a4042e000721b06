#pragma once
// A password store in memory, put in place of the system's for as long as it
// lives, so that no test ever reaches a real key ring. `usable` false makes it
// behave like a key ring that does not answer.

#include "platform/passwordstore.h"

namespace QuorTest {

class MemoryPasswordStore : public PasswordStore
{
public:
    MemoryPasswordStore() : m_previous(PasswordStore::replacement()) { PasswordStore::setInstance(this); }
    ~MemoryPasswordStore() override { PasswordStore::setInstance(m_previous); }
    MemoryPasswordStore(const MemoryPasswordStore &) = delete;
    MemoryPasswordStore &operator=(const MemoryPasswordStore &) = delete;

    bool usable = true;
    bool hasEntry = false;
    QString entry;
    int writes = 0;

    bool write(const QString &password) override
    {
        if (!usable)
            return false;
        ++writes;
        hasEntry = true;
        entry = password;
        return true;
    }
    bool read(QString &password) override
    {
        if (!usable || !hasEntry)
            return false;
        password = entry;
        return true;
    }

private:
    PasswordStore *m_previous;
};

} // namespace QuorTest
