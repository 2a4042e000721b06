/*
 * Ties the mouse to the shared manager: its device type, its layout reader and the arming of the
 * first on-board initialisation.
 */
#include "manager/dmmanager.h"

#include "manager/devicelayout.h"
#include "thread/datathread.h"

#include <QDebug>

DMManager::DMManager(QObject *parent)
    : KeyDeviceManager(DeviceType::Mouse, parent)
{
    logsWorkerRestart = false;
}

void DMManager::readLayout(Device &device)
{
    DeviceLayout::read(device, DeviceLayout::MouseReader);
}

void DMManager::deviceTaken()
{
    qDebug().noquote() << "=====================" << device.configs.size();
    // One name is kept, so going from mouse A to B and back to A arms the initialisation again.
    if (device.name != lastDeviceName) {
        lastDeviceName = device.name;
        firstInitPending = true;
    }
}
