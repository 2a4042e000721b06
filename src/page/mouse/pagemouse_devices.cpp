/*
 * Keeps the page's managers in step with the connected mice, either by replacing the whole set or
 * by handling one arrival or departure. Both paths create managers through addManager, which also
 * wires their signals to the page, and drop them through releaseManager, so currentManager never
 * outlives its manager. Both end by sending the manager count.
 */
#include "page/mouse/pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "page/pagemanagers.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <utility>

void PageMouse::connectManager(DMManager *manager)
{
    connect(manager, &DMManager::deviceChanged, this, &PageMouse::onDeviceChanged);
    connect(manager, &DMManager::configSwitched, this, &PageMouse::onDeviceConfigSwitched);
    connect(manager, &DMManager::dpiChanged, this, &PageMouse::onDeviceDpiChanged);
    connect(manager, &DMManager::macroChanged, this, &PageMouse::onDeviceMacroChanged);
    connect(manager, &DMManager::soundLinkage, this, &PageMouse::onDeviceSoundLinkage);
}

void PageMouse::releaseManager(DMManager *manager)
{
    if (manager == currentManager)
        currentManager = nullptr;
    PageManagers::release(this, manager);
}

DMManager *PageMouse::addManager(Device &device)
{
    return PageManagers::adopt(this, device, managerList, m_deviceList,
                               [this](DMManager *manager) { connectManager(manager); });
}

// Leaves no mouse current, even if the one shown is in the new list.
void PageMouse::setDeviceList(QList<Device> &devices)
{
    qDebug().noquote() << "PageMouse setDeviceList" << devices.size();
    currentManager = nullptr;
    PageManagers::retakeDevices(
        managerList, m_deviceList, devices, DeviceType::Mouse, [this](DMManager *m) { releaseManager(m); },
        [this](Device &d) { return addManager(d) != nullptr; });
    emit device_count_changed(managerList.size());
}

void PageMouse::updateDevice(Device &device)
{
    qDebug().noquote() << "PageMouse updateDevice" << device.name << device.opened;
    // An arrival for a mouse that still has a manager replaces that manager:
    // two managers never drive one mouse.
    const auto held = std::find_if(managerList.cbegin(), managerList.cend(),
                                   [&](const DMManager *m) { return m->servedPid() == device.pid; });
    DMManager *old = held == managerList.cend() ? nullptr : *held;
    // A departure without a manager changes nothing, but the count is still sent.
    if (!old && !device.opened) {
        emit device_count_changed(managerList.size());
        return;
    }
    bool wasCurrent = false;
    if (old) {
        // Read before releaseManager, which clears currentManager and would make this always
        // false.
        wasCurrent = old == currentManager;
        managerList.removeOne(old);
        releaseManager(old);
        // removeOne matches through Device's operator==, so the probe relies on pid and name being
        // enough to find the entry.
        Device probe;
        probe.pid = device.pid;
        probe.name = device.name;
        m_deviceList.removeOne(probe);
    }

    if (device.opened) {
        DMManager *manager = addManager(device);
        // A replacement for the current mouse takes its place; another arrival leaves the
        // selection alone, even when no mouse is current.
        if (manager && (wasCurrent || (currentManager && currentManager->device.pid == device.pid))) {
            currentManager = manager;
            if (isVisible())
                setCurrentTab(m_currentTab);
        }
    } else if (wasCurrent && !m_deviceList.isEmpty()) {
        // The first remaining mouse takes over; with none left, currentManager stays null.
        setCurrentDevice(m_deviceList.first().name);
    }
    emit device_count_changed(managerList.size());
}
