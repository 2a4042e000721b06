#pragma once
// Sleeping until a HID handle has input, without holding the handle: a
// doorbell that rings whenever an input report reaches the handle's device
// node, polled beside a WakeEvent, so a reader sleeps in the kernel until a
// report, a wake-up or its time-out comes instead of reading with short
// time-outs in a loop.
//
// hidapi gives no file descriptor of its own, so on hidraw the doorbell is a
// second, read-only descriptor of the same node: the kernel hands every open
// descriptor its own copy of each report, the doorbell's copies are thrown
// away and the reports themselves are read through hidapi as before. The
// HID back end supplies open() (the hidraw one beside this header, the
// simulated devices their own); where it cannot make one, open() gives null
// and the caller reads with time-outs as before.

#include <hidapi/hidapi.h>

#include <memory>

class HidDoorbell
{
public:
    enum Result {
        Rang,     // input came since the last wait: read the handle until it has none
        Woken,    // the wake-up descriptor became readable (not consumed)
        TimedOut,
        Broken    // the node is gone or failed; make a new doorbell once the handle is back
    };

    virtual ~HidDoorbell() = default;

    // Blocks until the node received an input report since the last wait
    // returned, `wakeFd` is readable, or `timeoutMs` passed (-1: no limit).
    virtual Result wait(int wakeFd, int timeoutMs) = 0;

    // A doorbell for an open handle, which must stay open during the call
    // (the doorbell itself outlives it safely); null when there can be none.
    static std::unique_ptr<HidDoorbell> open(hid_device *handle);
};
