/*
 * Keeps one page's list of opened devices and announces its size after each update; the chosen
 * device and tab are only remembered, and restoreLighting just logs.
 */
#include "standin/devicepage.h"

#include <QDebug>

StandInDevicePage::StandInDevicePage(int deviceType, QWidget *parent)
    : QWidget(parent)
    , m_type(deviceType)
{
}

void StandInDevicePage::setDeviceList(QList<Device> devices)
{
    qDebug().noquote() << metaObject()->className() << "setDeviceList" << devices.size();
    m_devices.clear();
    for (const Device &device : qAsConst(devices)) {
        if (device.opened && device.type == m_type)
            m_devices.append(device);
    }
    emit device_count_changed(m_devices.size());
}

void StandInDevicePage::updateDevice(Device device)
{
    qDebug().noquote() << metaObject()->className() << "updateDevice" << device.name << device.opened;
    const int at = m_devices.indexOf(device);
    // An opened device replaces its entry or is appended; a closed one is removed, or, if not
    // listed, returns early without a count signal.
    if (device.opened && at >= 0)
        m_devices[at] = device;
    else if (device.opened)
        m_devices.append(device);
    else if (at >= 0)
        m_devices.removeAt(at);
    else
        return;
    emit device_count_changed(m_devices.size());
}

void StandInDevicePage::setCurrentDevice(const QString &name)
{
    m_currentDevice = name;
}

void StandInDevicePage::setCurrentTab(const QString &tab)
{
    // Without a current device the tab is dropped, not kept for later, so setCurrentDevice has to
    // come first.
    if (!m_currentDevice.isEmpty())
        m_currentTab = tab;
}

void StandInDevicePage::restoreLighting()
{
    qDebug().noquote() << metaObject()->className() << "restoreLighting";
}
