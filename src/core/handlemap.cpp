/*
 * Keeps a table of HID handles by name and decides when each may be used and closed. Storing a
 * handle also records it in m_open, and close() acts only on handles still recorded there, so
 * copies in several entries lead to one hid_close. borrow() hands out a handle together with its
 * read/write lock, which close() takes for writing before it frees the handle. The map mutex
 * guards the tables alone and is dropped before any wait for a use lock.
 */
#include "core/handlemap.h"

#include <QVector>

HandleMap handleMap;

// --- HidBorrow -----------------------------------------------------------

HidBorrow::HidBorrow(hid_device *handle, std::shared_ptr<QReadWriteLock> lock)
    : m_handle(handle)
    , m_lock(std::move(lock))
{
}

// The moved-from borrow keeps a null handle and an empty lock pointer, so its destructor unlocks
// nothing and the lock is given back once.
HidBorrow::HidBorrow(HidBorrow &&other) noexcept
    : m_handle(other.m_handle)
    , m_lock(std::move(other.m_lock))
{
    other.m_handle = nullptr;
}

HidBorrow &HidBorrow::operator=(HidBorrow &&other) noexcept
{
    if (this != &other) {
        // The lock held so far must be given back first; overwriting m_lock would leave it taken,
        // and close() would wait for ever.
        release();
        m_handle = other.m_handle;
        m_lock = std::move(other.m_lock);
        other.m_handle = nullptr;
    }
    return *this;
}

HidBorrow::~HidBorrow()
{
    release();
}

void HidBorrow::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_handle = nullptr;
}

// --- HandleMap -----------------------------------------------------------

namespace {

hid_device *slotOf(const HidHandles &handles, HidSlot slot)
{
    return slot == HidSlot::First ? handles.first : handles.second;
}

} // namespace

std::optional<HidHandles> HandleMap::find(const QString &name) const
{
    QMutexLocker lock(&m_lock);
    auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return it.value();
}

bool HandleMap::contains(const QString &name) const
{
    QMutexLocker lock(&m_lock);
    return m_entries.contains(name);
}

QStringList HandleMap::names() const
{
    QMutexLocker lock(&m_lock);
    return m_entries.keys();
}

void HandleMap::ensure(const QString &name)
{
    QMutexLocker lock(&m_lock);
    if (!m_entries.contains(name))
        m_entries.insert(name, HidHandles());
}

// The caller holds m_lock. An address hidapi hands out again after a close is entered anew here
// and so counts as open again.
void HandleMap::remember(const HidHandles &handles)
{
    for (hid_device *handle : {handles.first, handles.second}) {
        if (handle)
            m_open.insert(handle);
    }
}

void HandleMap::setFirst(const QString &name, hid_device *handle)
{
    QMutexLocker lock(&m_lock);
    m_entries[name].first = handle;
    remember(HidHandles{handle, nullptr});
}

void HandleMap::setSecond(const QString &name, hid_device *handle)
{
    QMutexLocker lock(&m_lock);
    m_entries[name].second = handle;
    remember(HidHandles{nullptr, handle});
}

void HandleMap::setHandles(const QString &name, const HidHandles &handles)
{
    QMutexLocker lock(&m_lock);
    m_entries[name] = handles;
    remember(handles);
}

bool HandleMap::isOpen(hid_device *handle) const
{
    QMutexLocker lock(&m_lock);
    return handle && m_open.contains(handle);
}

void HandleMap::releaseEntry(const QString &name, bool secondOnly)
{
    QList<hid_device *> own;
    {
        QMutexLocker lock(&m_lock);
        auto it = m_entries.find(name);
        if (it == m_entries.end())
            return;
        const HidHandles handles = it.value();
        // The entry is emptied before the search below, so that it does not count as a sharer of
        // its own handles. With A and B both holding h1 and h2, releasing A closes nothing and B
        // keeps both.
        it.value().second = nullptr;
        if (!secondOnly)
            it.value().first = nullptr;
        for (hid_device *handle : {secondOnly ? nullptr : handles.first, handles.second}) {
            if (!handle || own.contains(handle))
                continue;
            bool shared = false;
            for (const HidHandles &other : qAsConst(m_entries))
                shared = shared || other.first == handle || other.second == handle;
            if (!shared)
                own.append(handle);
        }
    }
    // close() takes m_lock itself and the mutex is not recursive, so the block above has to end
    // first.
    close(own);
}

void HandleMap::clearEntry(const QString &name)
{
    QMutexLocker lock(&m_lock);
    auto it = m_entries.find(name);
    if (it != m_entries.end())
        it.value() = HidHandles();
}

void HandleMap::erase(const QString &name)
{
    QMutexLocker lock(&m_lock);
    m_entries.remove(name);
}

void HandleMap::clear()
{
    QMutexLocker lock(&m_lock);
    m_entries.clear();
    m_open.clear();
}

HidBorrow HandleMap::borrow(const QString &name, HidSlot slot, Access access)
{
    for (;;) {
        hid_device *handle = nullptr;
        std::shared_ptr<QReadWriteLock> useLock;
        {
            QMutexLocker lock(&m_lock);
            auto it = m_entries.constFind(name);
            if (it == m_entries.constEnd() || !slotOf(it.value(), slot))
                return HidBorrow();
            handle = slotOf(it.value(), slot);
            // The reference is good only under the map lock; the copy in useLock keeps the lock
            // object alive even if close() takes it out of the table while this thread waits.
            std::shared_ptr<QReadWriteLock> &stored = m_useLocks[handle];
            if (!stored)
                stored = std::make_shared<QReadWriteLock>();
            useLock = stored;
        }
        // Waited for without the map lock: other names stay usable meanwhile.
        if (access == Exclusive)
            useLock->lockForWrite();
        else
            useLock->lockForRead();
        {
            QMutexLocker lock(&m_lock);
            // The lock is compared as well as the handle: a handle opened later can get the same
            // address, but close() removed the old lock, so the old one no longer protects it.
            auto it = m_entries.constFind(name);
            // Closed or replaced while we waited: look again.
            if (it != m_entries.constEnd() && slotOf(it.value(), slot) == handle
                && m_useLocks.value(handle) == useLock)
                return HidBorrow(handle, useLock);
        }
        useLock->unlock();
    }
}

void HandleMap::closeHandles(const QString &name)
{
    const std::optional<HidHandles> handles = find(name);
    if (!handles)
        return;
    QList<hid_device *> list;
    for (hid_device *handle : {handles->first, handles->second}) {
        if (handle && !list.contains(handle))
            list.append(handle);
    }
    close(list);
}

void HandleMap::closeHandle(hid_device *handle)
{
    if (handle)
        close({handle});
}

// Works in two steps: take the handles out of every table under m_lock, then wait and close
// without it. The calling thread must hold no borrow of them, as it would wait for itself.
void HandleMap::close(const QList<hid_device *> &handles)
{
    struct Closing
    {
        hid_device *handle;
        std::shared_ptr<QReadWriteLock> useLock;
    };
    QVector<Closing> closing;
    {
        QMutexLocker lock(&m_lock);
        for (hid_device *handle : handles) {
            // Closed before, or never ours: a second hid_close would free
            // memory that may already belong to another handle.
            if (!m_open.remove(handle))
                continue;
            closing.append(Closing{handle, m_useLocks.take(handle)});
            for (HidHandles &entry : m_entries) {
                if (entry.first == handle)
                    entry.first = nullptr;
                if (entry.second == handle)
                    entry.second = nullptr;
            }
        }
    }
    for (const Closing &c : qAsConst(closing)) {
        // Waits for an exchange in progress; no new one can start, as the
        // handle is in no entry any more.
        if (c.useLock)
            c.useLock->lockForWrite();
        hid_close(c.handle);
        // A borrow() that was queued on this lock gets it now, fails its second lookup and starts
        // over.
        if (c.useLock)
            c.useLock->unlock();
    }
}
