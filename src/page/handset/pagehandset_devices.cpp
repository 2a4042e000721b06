// The headset page's managers, the relays of the window's calls and the bus's
// reports to them, and the lighting editor's mode list.

#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "manager/dhmanager.h"
#include "page/pagelists.h"
#include "page/pagemanagers.h"

#include <QDebug>

#include <utility>

// Keeps one set of DHManager objects in step with the headsets reported, and passes calls and
// signals between them and the window. Both setDeviceList and updateDevice create managers through
// addManager, which connects their signals to this page, and drop them through releaseManager.
// They share managerList and m_deviceList with the PageManagers helpers and end by emitting the
// new count. The relays pick their managers by device name, by pid, or take the whole list.
DHManager *PageHandset::addManager(Device &device)
{
    return PageManagers::adopt(this, device, managerList, m_deviceList, [this](DHManager *manager) {
        connect(manager, SIGNAL(deviceChanged(Device)), this, SLOT(onDeviceChanged(Device)));
        connect(manager, SIGNAL(configSwitched(int)), this, SLOT(onDeviceConfigSwitched(int)));
        connect(manager, SIGNAL(soundLinkage()), this, SLOT(onDeviceSoundLinkage()));
    });
}

// currentManager is cleared before the manager is given up, so the null tests in the page's slots
// stop them from using a released one.
void PageHandset::releaseManager(DHManager *manager)
{
    if (manager == currentManager)
        currentManager = nullptr;
    PageManagers::release(this, manager);
}

void PageHandset::setDeviceList(QList<Device> &devices)
{
    qDebug().noquote() << "PageHandset setDeviceList" << devices.size();
    // The callbacks make the shared helper go through this page's own methods, which keep
    // currentManager and the signal connections right.
    PageManagers::retakeDevices(
        managerList, m_deviceList, devices, DeviceType::Handset, [this](DHManager *m) { releaseManager(m); },
        [this](Device &d) { return addManager(d) != nullptr; });
    emit device_count_changed(managerList.count());
}

void PageHandset::updateDevice(Device &device)
{
    qDebug().noquote() << "PageHandset updateDevice" << device.name << device.opened;
    if (device.opened) {
        // Copied before addManager runs, so the comparison below rests on the headset that was
        // current when the report came.
        const QString currentPid = currentManager ? currentManager->device.pid : QString();
        DHManager *manager = addManager(device);
        // A headset with the current pid takes over at once and the tab is loaded again, but only
        // on a visible page. One with another pid just joins the lists.
        if (manager && isVisible() && !currentPid.isEmpty() && currentPid == device.pid) {
            currentManager = manager;
            setCurrentTab(m_currentTab);
        }
    } else if (DHManager *manager = PageManagers::takeLeaving(managerList, m_deviceList, device)) {
        // Has to be asked before releaseManager, which sets currentManager to null and would make
        // the answer false.
        const bool currentLeft = manager == currentManager;
        releaseManager(manager);
        // The first remaining headset takes the place of the current one. With an empty list
        // currentManager stays null.
        if (currentLeft && !m_deviceList.isEmpty())
            setCurrentDevice(m_deviceList.first().name);
    }
    emit device_count_changed(managerList.count());
}

// ---- manager signals ---------------------------------------------------------

void PageHandset::onDeviceChanged(Device device)
{
    // The list entry is replaced before the signal goes on, so a listener that calls back into the
    // page meets the new data.
    PageManagers::replaceEntry(m_deviceList, device);
    emit deviceChanged(device);
}

void PageHandset::onDeviceSoundLinkage()
{
    emit soundLinkage();
}

// ---- relays ------------------------------------------------------------------

void PageHandset::setLumeraPower(const QString &devName, bool power)
{
    PageManagers::forName(managerList, devName, [power](DHManager *m) { m->setLumeraPower(power); });
}

void PageHandset::setVolume(float level)
{
    PageManagers::forAll(managerList, [level](DHManager *m) { m->sendLevelFrame(level); });
}

void PageHandset::sendLumeraReport(const QString &devName, const unsigned char report[65], int sendType, bool delay)
{
    PageManagers::forName(managerList, devName,
                          [&](DHManager *m) { m->sendLumeraReport(report, sendType, delay); });
}

void PageHandset::setDevicePoint(const QString &devName, int x, int y)
{
    // Changes the manager's own device record; the entry in m_deviceList is not touched here.
    PageManagers::forName(managerList, devName, [x, y](DHManager *m) { m->device.point = QPoint(x, y); });
}

void PageHandset::openBoot(const QString &pid)
{
    PageManagers::forPid(managerList, pid, [](DHManager *m) { m->openBoot(); });
}

void PageHandset::setChromaColors(const ChromaEffect *effect)
{
    if (!effect)
        return;
    // Converted once, then the same stops go to each manager.
    const QList<RibbonItem> stops = PageManagers::chromaStops(*effect);
    PageManagers::forAll(managerList, [&stops](DHManager *m) { m->sendChromaFrame(stops); });
}

void PageHandset::onOpenBootEvent(const QVariant &pid)
{
    const QString id = pid.toString();
    qDebug().noquote() << "收到广播：CUSTOM_EVENT_OPEN_BOOT" << id;
    // A QVariant without a value turns into an empty string and ends here.
    if (!id.isEmpty())
        openBoot(id);
}

void PageHandset::onLumeraReportEvent(const QVariantList &data)
{
    // The list holds device name, report bytes, send type and delay, in that order. value() gives
    // an empty QVariant for an absent entry, which reads as an empty string, 0 or false. The local
    // array keeps the bytes alive while the relay uses the pointer.
    const QByteArray report = PageManagers::wholeReport(data.value(1).toByteArray());
    sendLumeraReport(data.value(0).toString(), reinterpret_cast<const unsigned char *>(report.constData()),
                     data.value(2).toInt(), data.value(3).toBool());
}

// ---- the lighting editor's modes -----------------------------------------------

void PageHandset::setLumera(Lumera lumera)
{
    PageLists::fillLumeraRows(this, ui->listViewN, lumeraModel, lumera);
}

void PageHandset::setLumeraIndex(int index)
{
    PageLists::selectLumeraRow(ui->listViewN, lumeraModel, index);
}
