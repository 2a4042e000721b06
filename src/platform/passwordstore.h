#pragma once
// The user's protected secret store, holding the one password of the automatic
// login under a fixed entry name. Only processes of the same user can read it
// back; it is never written to a file of ours.
//
// On Linux the desktop's key ring (through qtkeychain, its plain-file fallback
// off). Where no key ring answers, storing and reading fail and the layer logs
// that once. Tests put an in-memory store in its place.

#include <QString>

class PasswordStore
{
public:
    virtual ~PasswordStore();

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
