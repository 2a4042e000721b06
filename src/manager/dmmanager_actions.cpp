// The mouse's own device keys: the DPI keys and the sniper key, which holds
// the sniper stage while pressed without storing it.

#include "manager/dmmanager.h"

#include <QDebug>

namespace {

enum Event { AllKeysUp = 0, DpiCycle = 15, DpiUp = 16, DpiDown = 17, Sniper = 18 };

constexpr int SniperStage = 5;

// Mice whose sniper key reports each press but no release: the event with
// every key up ends it.
bool sniperEndsWithAllKeysUp(int model)
{
    return model == 6;
}

} // namespace

void DMManager::onDeviceReadData(int type, int hidCode, int isFn)
{
    switch (type) {
    case DpiCycle:
        qDebug().noquote() << QStringLiteral("DPI循环");
        cycleDpiIndex();
        return;
    case DpiUp:
        qDebug().noquote() << QStringLiteral("DPI+");
        raiseDpiIndex();
        return;
    case DpiDown:
        qDebug().noquote() << QStringLiteral("DPI-");
        lowerDpiIndex();
        return;
    case Sniper:
        qDebug().noquote() << QStringLiteral("SNIPER KEY");
        sniperKey(hidCode);
        return;
    case AllKeysUp:
        if (hidCode == 0 && sniperActive && sniperEndsWithAllKeysUp(device.model))
            endSniper();
        return;
    default:
        KeyDeviceManager::onDeviceReadData(type, hidCode, isFn);
    }
}

void DMManager::sniperKey(int hidCode)
{
    if (!sniperEndsWithAllKeysUp(device.model) && hidCode == 0) {
        endSniper();
        return;
    }
    sniperActive = true;
    sendTransientDpiIndex(SniperStage);
}

void DMManager::endSniper()
{
    sniperActive = false;
    qDebug().noquote() << currentConfig.dpiIndex;
    sendTransientDpiIndex(currentConfig.dpiIndex);
}
