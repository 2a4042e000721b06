/*
 * Ties a keyboard's worker to its manager: Win lock, dongle and battery signals are connected to
 * slots here, and a lost keyboard behind a dongle is announced on the broadcast bus.
 */
#include "manager/dkmanager.h"

#include "core/quorbroadcast.h"
#include "manager/devicelayout.h"
#include "thread/datathread.h"

#include <QDebug>

DKManager::DKManager(QObject *parent)
    : KeyDeviceManager(DeviceType::Keyboard, parent)
{
}

void DKManager::readLayout(Device &device)
{
    DeviceLayout::read(device, DeviceLayout::KeyboardReader);
}

void DKManager::connectWorker(DataThread *worker)
{
    connect(worker, &Thread::deviceWinLock, this, &DKManager::device_isWindLock);
    connect(worker, &Thread::deviceDongleState, this, &DKManager::onDeviceDongleState);
    connect(worker, &Thread::deviceBatteryState, this, &DKManager::device_batteryState);
    // This override replaces the base version, so the base must be called for its own connections
    // to be made.
    KeyDeviceManager::connectWorker(worker);
}

void DKManager::leaveHostLighting()
{
    leaveLumeraMode();
    // Covers each of the three zones, after the editor has let go.
    for (int type = 1; type <= 3; ++type)
        outSoundRazerMode(type);
}

void DKManager::onDeviceDongleState(const QString &pid, int state)
{
    // 2: the keyboard behind the dongle is not connected.
    if (state != 2)
        return;
    // Without a bus instance the event is dropped.
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_DONGLE_NOTCONNECTED, QVariantList{pid});
}
