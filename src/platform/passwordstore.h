#pragma once
// The user's protected secret store, holding the one password of the automatic
// login under a fixed entry name. Only processes of the same user can read it
// back; it is never written to a file of ours.
//
// On Linux the desktop's key ring (through qtkeychain, its plain-file fallback
// off), in a module loaded the first time a password is stored or read, so
// that the key ring's libraries stay out of a start. Where no key ring (or no
// module) answers, storing and reading fail and the layer logs that once.
// Tests put an in-memory store in its place.

#include <QString>

class PasswordStore
{
public:
    // Inline: the key-ring module derives its store from this class too.
    virtual ~PasswordStore() = default;

    // Replaces the entry. False when the store cannot be used.
    virtual bool write(const QString &password) = 0;
    // True with the entry's text in `password` when an entry exists.
    virtual bool read(QString &password) = 0;

    // The store in use: the system's unless another was set.
    static PasswordStore &instance();
    // Puts `store` (kept by the caller) in place; null brings back the system's.
    static void setInstance(PasswordStore *store);
    // The store set by setInstance, or null while the system's is in use.
    static PasswordStore *replacement();
};

// Exported by the key-ring module under this name; the caller owns the store.
#define QUOR_PASSWORD_STORE_FACTORY "quorCreatePasswordStore"
using PasswordStoreFactory = PasswordStore *(*)();
