// The mouse's profile sends and its default DPI stages.

#include "manager/dmmanager.h"

#include "manager/modelrules.h"

#include <algorithm>

namespace {

// A row's place in the table becomes the index of its level.
struct DefaultStage
{
    int dpi;
    int highDpi;   // of the models with the higher sensor range
    const char *rgb;
};

// clang-format off
const DefaultStage DefaultStages[] = {
    {800,  800,  "FF0000"},
    {1500, 1500, "00FF00"},
    {3000, 3000, "0000FF"},
    {4500, 6000, "FFFF00"},
    {6000, 9000, "00FFFF"},
    {400,  400,  "FF00FF"},   // the sniper stage
};
// clang-format on

} // namespace

void DMManager::defaultDpiLevels(QList<DpiLevel> &levels) const
{
    const bool high = modelRules(DeviceType::Mouse, device.model).highDpiDefaults;
    levels.clear();
    for (int i = 0; i < int(std::size(DefaultStages)); ++i) {
        const DefaultStage &stage = DefaultStages[i];
        const int dpi = high ? stage.highDpi : stage.dpi;
        // The chosen value goes in twice: row 3 gives 4500 and 4500, or 6000 and 6000 on a model
        // with the higher range.
        levels.append({i, 0, dpi, dpi, 0, QString::fromLatin1(stage.rgb)});
    }
}

DeviceConfig DMManager::newProfile(int number, const QList<RibbonItem> &ribbon) const
{
    DeviceConfig config = KeyDeviceManager::newProfile(number, ribbon);
    // Index 1 is the 1500 DPI stage in both columns of the default table.
    config.dpiIndex = 1;
    defaultDpiLevels(config.dpiLevels);
    return config;
}

// With power 0 the mode is left as it is. A nonzero lumera decides before the light mode does, so
// soundLinkage is not emitted then.
void DMManager::lightingTail()
{
    if (currentConfig.light.power == 0)
        return;
    if (device.lumera != 0) {
        enterAdvancedMode();
    } else if (isSoundMode(currentConfig.light.mode)) {
        enterAdvancedMode();
        emit soundLinkage();
    } else if (isBroadcastMode(currentConfig.light.mode)) {
        enterAdvancedMode();
    } else {
        leaveAdvancedMode();
    }
}

void DMManager::sendReportTables()
{
    selectSlot(currentConfig);
    sendKeyTables(currentConfig);
    sendReportRate(currentConfig);
    sendCorrection(currentConfig);
    sendDpiLevels(currentConfig);
    sendDpiIndex(currentConfig);
    // The zones with colour tables wait for the mouse's acknowledgement.
    const WaitGuard guard(this);
    sendLight(currentConfig);
    // Sending a zone can wait, so the guard is asked after each of the three and the rest is
    // dropped once it no longer serves.
    if (!guard.stillServes())
        return;
    sendLight2(currentConfig);
    if (!guard.stillServes())
        return;
    sendLight3(currentConfig);
    if (!guard.stillServes())
        return;
    sendLinkage(currentConfig);
    lightingTail();
}

// In applyNewProfile and applyAll the slots are written before this is called.
void DMManager::sendPlain()
{
    sendReportRate(currentConfig);
    sendCorrection(currentConfig);
    sendDpiLevels(currentConfig);
    sendDpiIndex(currentConfig);
    applyLighting();
}

void DMManager::applyNewProfile()
{
    if (modelRules(DeviceType::Mouse, device.model).reportTables) {
        sendReportTables();
        return;
    }
    writeCurrentSlot(currentConfig.index);
    sendPlain();
}

void DMManager::resetConfig()
{
    if (modelRules(DeviceType::Mouse, device.model).reportTables) {
        currentConfig.keySet.clear();
        sendKeyTables(currentConfig);
    } else {
        currentConfig.keySet.clear();
        currentConfig.fnSet.clear();
        // As on keyboards: the slot image comes from the stored profile.
        storeCurrentConfig();
        writeCurrentSlot(currentConfig.index);
    }
    // Only the chosen stage goes back to its default; the stages themselves are sent as the
    // profile holds them.
    currentConfig.dpiIndex = 1;
    sendDpiIndex(currentConfig);
    sendDpiLevels(currentConfig);
    currentConfig.reportRate = 0;
    sendReportRate(currentConfig);
    currentConfig.correction = 0;
    sendCorrection(currentConfig);
    // Needed even after storeCurrentConfig above, which ran before the DPI index, rate and
    // correction were reset.
    saveConfig();
}

void DMManager::switchConfig(int position)
{
    // The position is a place in device.configs, not a profile's own index; one out of range is
    // ignored.
    if (position < 0 || position >= device.configs.size())
        return;
    makeCurrent(position);
    if (!saveConfigServing())
        return;
    applyNewProfile();
}

void DMManager::applyAll()
{
    KeyDeviceManager::applyAll();
    if (!modelRules(DeviceType::Mouse, device.model).reportTables) {
        writeAllSlots();
        sendPlain();
        return;
    }
    sendMacros();
    // The current profile is found by its index field, not by its place in the list. Without a
    // match no tables are sent and initialWritePending is not cleared here.
    const auto current = std::find_if(device.configs.cbegin(), device.configs.cend(),
                                      [this](const DeviceConfig &c) { return c.index == device.index; });
    if (current != device.configs.cend()) {
        currentConfig = *current;
        const WaitGuard guard(this);
        sendReportTables();
        // Leaving here does not clear initialWritePending and also skips the onboard write below.
        if (!guard.stillServes())
            return;
        initialWritePending = false;
    }
    if (firstInitPending && device.mr1 != 0) {
        curMrIndex = 0;
        startOnboardWrite(1);
    }
}
