// The colour table's acknowledgement wait of keyboards and mice.

#include "manager/keydevicemanager.h"

void KeyDeviceManager::awaitRibbonAck()
{
    // About a second; the reply slot runs during the waits. The outcome is
    // not reported: the sender goes on either way.
    const WaitGuard guard(this);
    for (int tries = 0; !ribbonSuccess && tries < 101 && guard.stillServes(); ++tries)
        waitMs(10);
    ribbonSuccess = false;
}
