// The keyboard's profile sends: what switching, resetting and applying a
// profile sends per model.

#include "manager/dkmanager.h"

#include "manager/modelrules.h"

#include <QTimer>

#include <algorithm>

namespace {

// Both modes are drawn by the host, so applyAll and lightingTail put the keyboard under host
// control for them. Mode 11 additionally emits soundLinkage.
constexpr int AudioMode = 11;
constexpr int HostFrameMode = 12;

} // namespace

void DKManager::applyNewProfile()
{
    // Runs once the page has reloaded the device.
    QTimer::singleShot(0, this, &DKManager::refreshData);
}

void DKManager::lightingTail()
{
    // With the main zone off, the host mode is left as it is. Otherwise an active editor takes
    // precedence over the profile's own mode.
    if (currentConfig.light.power == 0)
        return;
    if (device.lumera != 0) {
        enterLumeraMode();
        return;
    }
    // The host mode is always left first, and after 50 ms entered again for modes 11 and 12, so a
    // profile with its own effect ends up outside it.
    leaveLumeraMode();
    const WaitGuard guard(this);
    waitMs(50);
    if (!guard.stillServes())
        return;
    if (currentConfig.light.mode == AudioMode) {
        enterLumeraMode();
        emit soundLinkage();
    } else if (currentConfig.light.mode == HostFrameMode) {
        enterLumeraMode();
    }
}

void DKManager::resetConfig()
{
    // Only assignments and lock options are reset, and the fourth option goes back to 1, not 0.
    // The lighting settings stay as they are.
    currentConfig.keySet.clear();
    currentConfig.fnSet.clear();
    currentConfig.feature1 = 0;
    currentConfig.feature2 = 0;
    currentConfig.feature3 = 0;
    currentConfig.feature4 = 1;
    if (modelRules(DeviceType::Keyboard, device.model).slotImages) {
        // The slot image is built from the stored profile, which would bring
        // the old assignments back: store the reset one first.
        storeCurrentConfig();
        writeCurrentSlot(currentConfig.index);
        sendWinLock(currentConfig);
    } else {
        // With both assignment maps empty, the tables sent here contain just the default keys.
        sendKeyTables(currentConfig);
    }
    sendWinLock(currentConfig);
    saveConfig();
}

void DKManager::switchConfig(int position)
{
    // The argument is a position in device.configs, not a profile number, and a position outside
    // the list is ignored.
    if (position < 0 || position >= device.configs.size())
        return;
    const ModelRules rules = modelRules(DeviceType::Keyboard, device.model);
    if (rules.slotImages) {
        // makeCurrent has to come first because writeCurrentSlot is given the number of the
        // profile that it makes current.
        makeCurrent(position);
        writeCurrentSlot(currentConfig.index);
        // Saved like every other model, so the next start applies this profile.
        if (!saveConfigServing())
            return;
        sendWinLock(currentConfig);
        applyLighting();
        return;
    }
    makeCurrent(position);
    if (!saveConfigServing())
        return;
    const WaitGuard guard(this);
    sendKeyTables(currentConfig);
    sendWinLock(currentConfig);
    // Unlit models still need the key tables and the lock options, so the return comes after both.
    if (rules.unlit)
        return;
    sendLight(currentConfig);
    // The side zones follow at 10 ms intervals. Each wait is followed by a guard check, so the
    // sequence stops if the keyboard is no longer served.
    if (rules.sideZones) {
        waitMs(10);
        if (!guard.stillServes())
            return;
        sendLight2(currentConfig);
        waitMs(10);
        if (!guard.stillServes())
            return;
        sendLight3(currentConfig);
    }
    if (guard.stillServes())
        lightingTail();
}

void DKManager::applyAll()
{
    KeyDeviceManager::applyAll();
    const ModelRules rules = modelRules(DeviceType::Keyboard, device.model);
    if (rules.slotImages) {
        // Applying everything rewrites the held slots, whereas switchConfig writes only the
        // current profile's slot.
        writeAllSlots();
        sendWinLock(currentConfig);
        applyLighting();
        return;
    }
    sendMacros();
    // The profile is searched by its number, as device.index is not a list position. If no profile
    // has that number, the macros have been sent but neither key tables nor lighting follow.
    const auto current = std::find_if(device.configs.cbegin(), device.configs.cend(),
                                      [this](const DeviceConfig &c) { return c.index == device.index; });
    if (current == device.configs.cend())
        return;
    currentConfig = *current;
    sendKeyTables(currentConfig);
    if (rules.unlit)
        return;
    // A lit profile drawn by the host needs no zone settings: the host mode is entered and
    // sendLight is skipped. With the power off, the normal path runs and sends the power state.
    if (currentConfig.light.power != 0
        && (currentConfig.light.mode == AudioMode || currentConfig.light.mode == HostFrameMode)) {
        enterLumeraMode();
        if (currentConfig.light.mode == AudioMode)
            emit soundLinkage();
        return;
    }
    const WaitGuard guard(this);
    sendLight(currentConfig);
    // Only the second zone follows here, while switchConfig sends the third one too.
    if (rules.sideZones) {
        waitMs(10);
        if (guard.stillServes())
            sendLight2(currentConfig);
    }
}
