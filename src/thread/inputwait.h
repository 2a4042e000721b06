#pragma once
// What a HID reader thread sleeps on: its own wake-up, which its owner gives
// (a queued report, a new path, a stop), and the doorbell of the handle it
// reads, made for that handle on first use and made again when the map holds
// another handle under the name. The handle is borrowed only while its
// doorbell is made, so a sleeping reader keeps nobody off the handle.

#include <QString>

#include <memory>

#include "core/handlemap.h"
#include "platform/hiddoorbell.h"
#include "platform/wakeevent.h"

class InputWait
{
public:
    enum Result {
        Input,      // read the handle: something may be in
        Woken,      // wake() was called (taken back)
        TimedOut,
        Failed,     // the handle or its node is gone
        NoDoorbell  // none can be made: read with a time-out instead
    };

    // Any thread.
    void wake() { m_wake.wake(); }
    // Held while a WakeBatch is open on the calling thread.
    void wakeOrHold() { m_wake.wakeOrHold(); }
    // Sleeps until woken or `timeoutMs` passed (-1: no limit); true when woken.
    bool sleep(int timeoutMs) { return m_wake.sleep(timeoutMs); }
    // Sleeps until the `slot` handle of `name` has input, wake() is called or
    // `timeoutMs` passed. A doorbell just made answers Input at once: a
    // report that came before it did not ring.
    Result waitForInput(const QString &name, HidSlot slot, int timeoutMs);

private:
    WakeEvent m_wake;
    std::unique_ptr<HidDoorbell> m_bell;
    hid_device *m_bellHandle = nullptr; // the handle m_bell was made for (null m_bell: none could be)
};
