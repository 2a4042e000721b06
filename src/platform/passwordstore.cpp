#include "platform/passwordstore.h"

#include "platform/module.h"

#include <memory>

namespace {

// Stands for the key ring's store until it is first used, then loads it.
class ModulePasswordStore : public PasswordStore
{
public:
    bool write(const QString &password) override
    {
        PasswordStore *keyRing = loaded();
        return keyRing && keyRing->write(password);
    }

    bool read(QString &password) override
    {
        PasswordStore *keyRing = loaded();
        return keyRing && keyRing->read(password);
    }

private:
    // The loader remembers a missing module, so asking again costs nothing.
    PasswordStore *loaded()
    {
        if (!m_store) {
            auto factory = reinterpret_cast<PasswordStoreFactory>(
                Module::resolve(QStringLiteral("quor_keyring"), QUOR_PASSWORD_STORE_FACTORY));
            if (factory)
                m_store.reset(factory());
        }
        return m_store.get();
    }

    std::unique_ptr<PasswordStore> m_store;
};

PasswordStore *current = nullptr;

} // namespace

PasswordStore &PasswordStore::instance()
{
    static ModulePasswordStore system;
    return current ? *current : system;
}

void PasswordStore::setInstance(PasswordStore *store)
{
    current = store;
}

PasswordStore *PasswordStore::replacement()
{
    return current;
}
