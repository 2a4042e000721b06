// The keyboard's Win-lock options and the lock state it reports.

#include "manager/dkmanager.h"

#include "manager/modelrules.h"
#include "manager/optionreports.h"

#include <QDebug>

namespace {

// The keyboards that keep their lock options with their slot images take
// them by a command of their own and report no lock state that matters here.
bool ownLockCommand(int model)
{
    return modelRules(DeviceType::Keyboard, model).slotImages;
}

} // namespace

void DKManager::setWinLock(int option, bool on)
{
    int *const options[] = {&currentConfig.feature1, &currentConfig.feature2, &currentConfig.feature3,
                            &currentConfig.feature4};
    if (option < 1 || option > 4)
        return;
    *options[option - 1] = on ? 1 : 0;
    if (!saveConfigServing())
        return;
    sendWinLock(currentConfig);
}

void DKManager::sendWinLock(DeviceConfig config)
{
    const ReportItem r = OptionReports::winLock(config, ownLockCommand(device.model), device.winLockState);
    sendReport(r.data.data(), r.type, r.delay);
}

void DKManager::device_isWindLock(bool isLock)
{
    if (ownLockCommand(device.model) || isLock == device.winLockState)
        return;
    device.winLockState = isLock;
    sendWinLock(currentConfig);
}

void DKManager::onDeviceReadData(int type, int hidCode, int isFn)
{
    // The key's HID usage is left out: it says which key was pressed.
    qDebug().noquote() << "---------" << type << isFn;
    KeyDeviceManager::onDeviceReadData(type, hidCode, isFn);
}
