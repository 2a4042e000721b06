/*
 * Sleeps on the wake-up and a cached doorbell together, tying the doorbell to the handle the map
 * holds at each call.
 */
#include "thread/inputwait.h"

InputWait::Result InputWait::waitForInput(const QString &name, HidSlot slot, int timeoutMs)
{
    if (m_wake.fd() < 0)
        return NoDoorbell; // nothing could cut the wait short
    {
        HidBorrow handle = handleMap.borrow(name, slot);
        if (!handle)
            return Failed;
        if (handle.handle() != m_bellHandle) {
            m_bell = HidDoorbell::open(handle.handle());
            // Kept even when open gave null, so later calls with this handle answer NoDoorbell
            // without trying again.
            m_bellHandle = handle.handle();
            return m_bell ? Input : NoDoorbell;
        }
    }
    if (!m_bell)
        return NoDoorbell; // not to be had for this handle
    switch (m_bell->wait(m_wake.fd(), timeoutMs)) {
    case HidDoorbell::Rang:
        return Input;
    case HidDoorbell::Woken:
        m_wake.consume();
        return Woken;
    case HidDoorbell::TimedOut:
        return TimedOut;
    case HidDoorbell::Broken:
        break;
    }
    m_bell.reset();
    // Without this, the same handle would match next time and the null bell would read as
    // NoDoorbell instead of being reopened.
    m_bellHandle = nullptr;
    return Failed;
}
