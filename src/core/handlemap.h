#pragma once
// The open HID handles of every product, by device name: two per product, the
// first for feature reports and input reports, the second for output reports
// and replies. A name may hold copies of another entry's handles (a device
// paired through its dongle, an edition keyboard's second name); a handle is
// still closed only once.
//
// Written on the GUI thread, read by the HID workers. Every access takes the
// map's lock and hands out copies; nobody holds the lock while calling hidapi.

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>

#include <hidapi/hidapi.h>

#include <memory>
#include <optional>

struct HidHandles
{
    hid_device *first = nullptr;
    hid_device *second = nullptr;

    bool operator==(const HidHandles &o) const { return first == o.first && second == o.second; }
    bool operator!=(const HidHandles &o) const { return !(*this == o); }
};

enum class HidSlot { First, Second };

// A handle borrowed from the map for one exchange. While any borrow of a
// handle is held it is not closed, and an exclusive borrow keeps every other
// user off the handle: a GUI-thread query holds one from its request until its
// reply has been read, so no worker can take the reply meanwhile.
class HidBorrow
{
public:
    HidBorrow() = default;
    HidBorrow(HidBorrow &&other) noexcept;
    HidBorrow &operator=(HidBorrow &&other) noexcept;
    HidBorrow(const HidBorrow &) = delete;
    HidBorrow &operator=(const HidBorrow &) = delete;
    ~HidBorrow();

    hid_device *handle() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void release();

private:
    friend class HandleMap;
    HidBorrow(hid_device *handle, std::shared_ptr<QReadWriteLock> lock);

    hid_device *m_handle = nullptr;
    std::shared_ptr<QReadWriteLock> m_lock;
};

class HandleMap
{
public:
    enum Access { Shared, Exclusive };

    // A copy of the entry's handles; no value when there is no entry.
    // Never creates an entry.
    std::optional<HidHandles> find(const QString &name) const;
    bool contains(const QString &name) const;
    QStringList names() const;

    // Inserts the name with two null handles when absent.
    void ensure(const QString &name);
    // These create the entry when absent.
    void setFirst(const QString &name, hid_device *handle);
    void setSecond(const QString &name, hid_device *handle);
    void setHandles(const QString &name, const HidHandles &handles);
    // Both handles null; the entry stays. Closes nothing.
    void clearEntry(const QString &name);
    void erase(const QString &name);
    // Forgets every entry and handle; closes nothing.
    void clear();

    // Borrows one handle of an entry for an exchange; an empty borrow when the
    // entry or that handle is missing. Blocks while an exclusive borrow of the
    // handle is held (or, for an exclusive borrow, while any borrow is).
    HidBorrow borrow(const QString &name, HidSlot slot, Access access = Shared);

    // Closes the entry's open handles, each once, after every borrow of them
    // has ended, and clears them from every entry that holds them.
    void closeHandles(const QString &name);
    // The same for one handle, also when no entry holds it any more (its
    // owner closes it through here, once). A handle the map has already
    // closed, or never held, is ignored.
    void closeHandle(hid_device *handle);
    // Before an entry is opened again: closes its handles that no other entry
    // holds (those belong to that entry's owner) and clears them from the
    // entry; only the second one when `secondOnly`.
    void releaseEntry(const QString &name, bool secondOnly = false);
    // True while a handle stored in the map has not been closed by it.
    bool isOpen(hid_device *handle) const;

private:
    void close(const QList<hid_device *> &handles);
    void remember(const HidHandles &handles);

    mutable QMutex m_lock;
    QMap<QString, HidHandles> m_entries;
    // One lock per handle that has been borrowed; dropped when it is closed.
    QHash<hid_device *, std::shared_ptr<QReadWriteLock>> m_useLocks;
    // Every handle stored and not yet closed, also after its entry let go.
    QSet<hid_device *> m_open;
};

extern HandleMap handleMap;
