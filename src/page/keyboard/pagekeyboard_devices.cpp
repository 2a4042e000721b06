// The keyboard page's managers, the relays of the window's calls and the bus's
// reports to them.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/quorbroadcast.h"
#include "manager/dkmanager.h"
#include "page/pagemanagers.h"

#include <QDebug>

#include <utility>

// Keeps managerList and m_deviceList in step with the keyboards that come and go, and passes calls
// between them and the rest of the program. A new manager gets its signals connected to this
// page's slots inside the callback given to adopt, and the result can be null, which both callers
// test. Managers leave through releaseManager, which also looks after currentManager. Calls from
// outside go to the managers through forAll, forName or forPid, depending on whether they concern
// the whole list, a device name or a pid.
DKManager *PageKeyboard::addManager(Device &device)
{
    return PageManagers::adopt(this, device, managerList, m_deviceList, [this](DKManager *manager) {
        connect(manager, &DKManager::deviceChanged, this, &PageKeyboard::onDeviceChanged);
        connect(manager, &DKManager::configSwitched, this, &PageKeyboard::onDeviceConfigSwitched);
        connect(manager, &DKManager::macroChanged, this, &PageKeyboard::onDeviceMacroChanged);
        connect(manager, &DKManager::soundLinkage, this, &PageKeyboard::onDeviceSoundLinkage);
        connect(manager, &DKManager::batteryState, this, &PageKeyboard::onDeviceBatteryState);
    });
}

void PageKeyboard::releaseManager(DKManager *manager)
{
    // currentManager is cleared before the manager is handed to release, so code that tests
    // currentManager for null never finds one that is on its way out.
    if (manager == currentManager)
        currentManager = nullptr;
    PageManagers::release(this, manager);
}

void PageKeyboard::setDeviceList(QList<Device> &devices)
{
    qDebug().noquote() << "PageKeyboard setDeviceList" << devices.size();
    // The two callbacks tie the list work to this page: leaving managers pass through
    // releaseManager, so currentManager is reset when its keyboard is dropped, and a null manager
    // from addManager is reported as false.
    PageManagers::retakeDevices(
        managerList, m_deviceList, devices, DeviceType::Keyboard, [this](DKManager *m) { releaseManager(m); },
        [this](Device &d) { return addManager(d) != nullptr; });
    emit device_count_changed(managerList.count());
}

void PageKeyboard::updateDevice(Device &device)
{
    qDebug().noquote() << "PageKeyboard updateDevice" << device.name << device.opened;
    if (device.opened) {
        // Copied before addManager runs, so the test below compares with the keyboard that was
        // current until now. Without a current manager the pid is empty and the new keyboard does
        // not take over the page.
        const QString currentPid = currentManager ? currentManager->device.pid : QString();
        DKManager *manager = addManager(device);
        if (manager && isVisible() && !currentPid.isEmpty() && currentPid == device.pid) {
            currentManager = manager;
            setCurrentTab(m_currentTab);
        }
    } else {
        if (DKManager *manager = PageManagers::takeLeaving(managerList, m_deviceList, device)) {
            // Has to be read before releaseManager, which sets currentManager to null; afterwards
            // the comparison could no longer be true.
            const bool currentLeft = manager == currentManager;
            releaseManager(manager);
            // Another keyboard is chosen only if the current one left. With an empty list
            // currentManager stays null, the state in which many methods of the page return at
            // once.
            if (currentLeft && !m_deviceList.isEmpty())
                setCurrentDevice(m_deviceList.first().name);
        }
    }
    emit device_count_changed(managerList.count());
}

// ---- manager signals ---------------------------------------------------------

void PageKeyboard::onDeviceChanged(Device device)
{
    PageManagers::replaceEntry(m_deviceList, device);
    emit deviceChanged(device);
}

void PageKeyboard::onDeviceMacroChanged()
{
    emit macroChanged();
}

void PageKeyboard::onDeviceSoundLinkage()
{
    emit soundLinkage();
}

// ---- relays ------------------------------------------------------------------

void PageKeyboard::updateMacros()
{
    PageManagers::forAll(managerList, [](DKManager *m) { m->updateMacros(); });
}

void PageKeyboard::restoreLighting()
{
    qDebug().noquote() << "PageKeyboard restoreLighting";
    PageManagers::forAll(managerList, [](DKManager *m) { m->restoreLighting(); });
}

void PageKeyboard::setLumeraPower(const QString &devName, bool power)
{
    PageManagers::forName(managerList, devName, [power](DKManager *m) { m->setLumeraPower(power); });
}

void PageKeyboard::setSpectrum(QVector<SpectrumBar> bars)
{
    PageManagers::forAll(managerList, [&bars](DKManager *m) { m->sendSpectrumFrame(bars); });
}

void PageKeyboard::setVolume(float level)
{
    PageManagers::forAll(managerList, [level](DKManager *m) { m->sendLevelFrame(level); });
}

void PageKeyboard::sendLumeraReport(const QString &devName, const unsigned char report[65], int sendType, bool delay)
{
    PageManagers::forName(managerList, devName,
                          [&](DKManager *m) { m->sendLumeraReport(report, sendType, delay); });
}

void PageKeyboard::setDevicePoint(const QString &devName, int x, int y)
{
    PageManagers::forName(managerList, devName, [x, y](DKManager *m) { m->device.point = QPoint(x, y); });
}

void PageKeyboard::onMacroChanged(QList<int> edList)
{
    PageManagers::forAll(managerList, [&edList](DKManager *m) { m->onMacroChanged(edList); });
}

void PageKeyboard::openBoot(const QString &pid)
{
    PageManagers::forPid(managerList, pid, [](DKManager *m) { m->openBoot(); });
}

void PageKeyboard::setChromaColors(const ChromaEffect *effect)
{
    if (!effect)
        return;
    // Worked out once, so the managers are all sent the same stops.
    const QList<RibbonItem> stops = PageManagers::chromaStops(*effect);
    PageManagers::forAll(managerList, [&stops](DKManager *m) { m->sendChromaFrame(stops); });
}

void PageKeyboard::onOpenBootEvent(const QVariant &pid)
{
    qDebug().noquote() << "收到广播：CUSTOM_EVENT_OPEN_BOOT" << pid.toString();
    openBoot(pid.toString());
}

void PageKeyboard::onLumeraReportEvent(const QVariantList &data)
{
    // The list holds name, report bytes, send type and delay in this order. QVariantList::value
    // gives an invalid variant for a missing entry, which reads as an empty string, 0 or false.
    // The bytes stay in this local array because only a pointer to them is passed on, and it must
    // remain valid until the call returns.
    const QByteArray report = PageManagers::wholeReport(data.value(1).toByteArray());
    sendLumeraReport(data.value(0).toString(), reinterpret_cast<const unsigned char *>(report.constData()),
                     data.value(2).toInt(), data.value(3).toBool());
}

QStringList PageKeyboard::macroUsers(int number) const
{
    return PageManagers::macroUsers(managerList, number);
}

void PageKeyboard::releaseMacro(int number)
{
    if (PageManagers::releaseMacro(managerList, currentManager, number))
        refreshConfig();
}
