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
    if (device.name != lastDeviceName) {
        lastDeviceName = device.name;
        firstInitPending = true;
    }
}

void DMManager::leaveAdvancedMode()
{
    sendBytes({0x00, 0x03, 0x19, 0x88, 0x00}, ReportItem::Output, false);
    qDebug().noquote() << "--------" << device.name << QStringLiteral("退出高级模式!");
}
