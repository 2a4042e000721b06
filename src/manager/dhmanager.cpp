/*
 * Carries a headset's profile changes through in a fixed order: currentConfig is replaced and
 * saved, and only if the manager still serves do audio and then lighting go out, on models whose
 * rules have hostSettings.
 */
#include "manager/dhmanager.h"

#include "manager/devicelayout.h"
#include "manager/modelrules.h"
#include "thread/datathread.h"

DHManager::DHManager(QObject *parent)
    : DeviceManager(DeviceType::Handset, parent)
{
}

void DHManager::readLayout(Device &device)
{
    DeviceLayout::read(device, DeviceLayout::HandsetReader);
}

void DHManager::applyAll()
{
    // From currentConfig as it stands: the page applies the current profile
    // again when it makes the headset current.
    if (!modelRules(DeviceType::Handset, device.model).hostSettings)
        return;
    sendAudioSettings();
    applyLighting();
}

void DHManager::resetConfig()
{
    DeviceConfig fresh;
    // The number must survive the reset, because storeCurrentConfig uses it to find the list entry
    // to overwrite.
    fresh.index = currentConfig.index;
    fresh.name = currentConfig.name;
    currentConfig = fresh;
    device.index = fresh.index;
    if (!saveConfigServing())
        return;
    applyAll();
}

void DHManager::switchConfig(int position)
{
    if (!modelRules(DeviceType::Handset, device.model).hostSettings)
        return;
    if (position < 0 || position >= device.configs.size())
        return;
    makeCurrent(position);
    if (!saveConfigServing())
        return;
    applyAll();
}
