// The main window's picture of the connected hardware: the catalogue load and
// its reload, arrivals and removals, suspend and resume, and devices pairing
// with and leaving their dongles. GUI thread only.
//
// Pages and managers called from here may run nested event loops, during
// which more notifications and bus events arrive. So records are looked up
// again by product id before they are stored back, and work lists are taken
// before they are processed.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "manager/dongleset.h"
#include "manager/resourcesync.h"
#include "platform/devicemonitor.h"
#include "platform/powermonitor.h"
#include "widget/popup/firmwaredialog.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <utility>

// ---- catalogue --------------------------------------------------------------

void MainWindow::initDeviceList(bool atStart)
{
    // The products of the previous load may be open with workers reading
    // their handles: those stop, and the handles close, before anything is
    // opened again.
    releaseAllProducts();
    deviceList.clear();
    dongleList.clear();
    // One enumeration for every row.
    const HidLink::EnumerationSnapshot present(Product::VendorIdValue);

    const QString folder = Catalogue::folder();
    const QList<Dongle> dongles = Catalogue::readDongles(folder + QStringLiteral("/dongle.tml"));
    for (const Dongle &row : dongles) {
        dongleRecords.push_back(std::make_unique<Dongle>(row));
        Dongle *dongle = dongleRecords.back().get();
        openDongle(dongle);
        if (dongle->opened) {
            if (atStart)
                checkDongleDriver(dongle);
            if (dongle->opened)
                readDongleVersion(dongle);
        }
        dongleList.append(dongle);
    }
    dongleSet->setDongleList(dongleList);

    for (const QString &file : {QStringLiteral("/keyboard.tml"), QStringLiteral("/mouse.tml")}) {
        const QList<Device> rows = Catalogue::readDevices(folder + file);
        for (Device device : rows) {
            if (device.model == 10) {
                openDeviceInterface(device);
            } else {
                openDevice(device);
                if (device.opened && atStart)
                    checkDeviceDriver(device);
            }
            if (device.opened)
                readDeviceInfo(device);
            deviceList.append(device);
        }
    }
    qDebug() << "initDeviceList" << atStart << deviceList.size() << dongleList.size();
}

void MainWindow::releaseAllProducts()
{
    // Devices first: those paired through a dongle read the dongle's handles.
    for (const Device &device : qAsConst(deviceList)) {
        if (device.opened)
            releaseHandles(device.name, !device.viaDongle);
    }
    for (const Dongle *dongle : qAsConst(dongleList)) {
        if (dongle->opened)
            releaseHandles(dongle->name, true);
    }
}

void MainWindow::getDeviceList()
{
    qDebug() << "getDeviceList";
    ArchiveSync catalogue;
    catalogue.archive = Catalogue::ArchiveName;
    catalogue.key = Catalogue::ArchiveTimeKey;
    catalogue.folder = Catalogue::folder();
    catalogue.floor = defaultFileTime;
    catalogue.enqueue(this);
}

void MainWindow::onTmlEvent()
{
    qDebug() << "收到广播：CUSTOM_EVENT_TML，刷新设备列表";
    QTimer::singleShot(catalogueReloadDelayMs, this, &MainWindow::deviceTimerOut);
}

void MainWindow::deviceTimerOut()
{
    qDebug() << "deviceTimerOut"
             << "刷新设备列表";
    initDeviceList(false);
    handDeviceListToPages();
}

// ---- notifications ------------------------------------------------------------

void MainWindow::registerDeviceNotifications()
{
    deviceMonitor = new DeviceMonitor(this);
    connect(deviceMonitor, &DeviceMonitor::deviceArrived, this, &MainWindow::onDeviceArrived);
    connect(deviceMonitor, &DeviceMonitor::deviceRemoved, this, &MainWindow::onDeviceRemoved);
    deviceMonitor->start();

    powerMonitor = new PowerMonitor(this);
    connect(powerMonitor, &PowerMonitor::suspending, this, &MainWindow::onSuspend);
    connect(powerMonitor, &PowerMonitor::resumed, this, &MainWindow::onResume);
    powerMonitor->start();
    qDebug() << "registerDeviceNotifications";
}

void MainWindow::onSuspend()
{
    isSuspended = true;
    qDebug() << "---------" << isSuspended.load();
}

void MainWindow::onResume()
{
    isSuspended = false;
    qDebug() << "---------" << isSuspended.load();
    ui->pageKeyboard->restoreLighting();
    ui->pageMouse->restoreLighting();
}

void MainWindow::onDeviceArrived(const QString &vid, const QString &pid)
{
    Q_UNUSED(vid)
    // Changes while the system sleeps are not caught up afterwards.
    if (isSuspended)
        return;
    const int at = deviceIndex(pid);
    if (at >= 0) {
        const Device &device = deviceList.at(at);
        if (device.opened && device.viaDongle) {
            // Lets the dongle report the device gone before its cable is handled.
            QEventLoop loop;
            QTimer::singleShot(viaDongleArrivalWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        queueArrival(pid);
    }
    const QList<Dongle *> dongles = dongleList;
    for (const Dongle *dongle : dongles) {
        if (dongle->pid == pid)
            queueArrival(pid);
    }
    if (pid == Product::BootloaderPid)
        queueArrival(pid);
}

void MainWindow::queueArrival(const QString &pid)
{
    if (!pendingPids.contains(pid))
        pendingPids.append(pid);
    // One plug-in brings a burst of notifications: handled once it is over.
    devInTimer->stop();
    devInTimer->start(arrivalSettleMs);
}

void MainWindow::onDeviceRemoved(const QString &vid, const QString &pid)
{
    if (isSuspended)
        return;
    if (deviceIndex(pid) >= 0)
        deviceOut(vid, pid, true);
    const QList<Dongle *> dongles = dongleList;
    for (const Dongle *dongle : dongles) {
        if (dongle->pid == pid) {
            deviceOut(vid, pid, true);
            break;
        }
    }
}

void MainWindow::devInTimerOut()
{
    qDebug() << "devInTimerOut";
    devInTimer->stop();
    // Arrivals while these are handled start a batch of their own.
    const QStringList pids = std::exchange(pendingPids, QStringList());
    for (const QString &pid : pids)
        deviceIn(Product::VendorId, pid);
}

// ---- arrival and removal ------------------------------------------------------

void MainWindow::deviceIn(const QString &vid, const QString &pid)
{
    if (vid != Product::VendorId)
        return;
    if (pid == Product::BootloaderPid) {
        initBootHandle();
        return;
    }
    for (Dongle *dongle : qAsConst(dongleList)) {
        if (dongle->pid == pid) {
            dongleIn(dongle);
            return;
        }
    }
    const int at = deviceIndex(pid);
    if (at < 0 || deviceList.at(at).opened)
        return;
    // May run inside a catalogue load's wait: what is present now counts.
    const HidLink::EnumerationSnapshot present(Product::VendorIdValue);
    Device device = deviceList.at(at);
    if (device.model == 10 || device.model == 11)
        openDeviceInterface(device);
    else
        openDevice(device);
    if (device.opened) {
        checkDeviceDriver(device);
        readDeviceInfo(device);
    }
    // Also when the open failed: the pages drop what they held.
    handOverDevice(device);
    ui->pageLumera->setDeviceList(deviceList);
}

void MainWindow::dongleIn(Dongle *dongle)
{
    // Still open from before (its removal went unnoticed): its workers stop
    // and its handles close before new ones take their place.
    if (dongle->opened)
        deviceOut(Product::VendorId, dongle->pid, true);
    const HidLink::EnumerationSnapshot present(Product::VendorIdValue);
    openDongle(dongle);
    if (dongle->opened) {
        checkDongleDriver(dongle);
        readDongleVersion(dongle);
    }
    dongleSet->updateDongle(dongle);
}

void MainWindow::deviceOut(const QString &vid, const QString &pid, bool closeHandles)
{
    if (vid != Product::VendorId || pid == Product::BootloaderPid)
        return;

    Dongle *dongle = nullptr;
    for (Dongle *d : qAsConst(dongleList)) {
        if (d->pid == pid && d->opened) {
            dongle = d;
            break;
        }
    }
    if (dongle) {
        qDebug() << "拔出dongle";
        dongle->opened = false;
        dongle->version.clear();
        // The paired device reads the dongle's handles, so it goes first; one
        // that is on its own cable now keeps working.
        if (!isOnCable(dongle->device.pid))
            deviceOut(dongle->device.vid, dongle->device.pid, false);
        releaseHandles(dongle->name, true);
        handleMap.erase(dongle->name);
        dongle->device.vid.clear();
        dongle->device.pid.clear();
        dongle->device.version.clear();
        dongleSet->updateDongle(dongle);
    }

    const int at = deviceIndex(pid);
    if (at < 0 || !deviceList.at(at).opened)
        return;
    Device device = deviceList.at(at);
    qDebug().noquote() << "拔出" << device.name;
    // Handles shared from a dongle are closed only through the dongle.
    const bool ownHandles = !device.viaDongle;
    device.opened = false;
    device.viaDongle = false;
    releaseHandles(device.name, closeHandles && ownHandles);

    // An edition keyboard becomes its catalogue model again.
    for (const HidLink::Edition &edition : HidLink::editions()) {
        if (device.pid.toUpper() == edition.pid) {
            device.name = edition.catalogueName;
            device.title = edition.catalogueTitle;
            device.model = 1;
            handleMap.setHandles(edition.catalogueName, HidHandles());
        }
    }
    storeDevice(device);
    dropFirmwareDialogFor(pid);
    handOverDevice(device);
    ui->pageLumera->setDeviceList(deviceList);
}

void MainWindow::releaseHandles(const QString &name, bool close)
{
    const auto handles = handleMap.find(name);
    if (handles && (handles->first || handles->second)) {
        // The workers of `name` end their loops before the post returns.
        if (QuorBroadcast *bus = QuorBroadcast::instance())
            bus->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant(name));
    }
    if (close)
        handleMap.closeHandles(name);
    handleMap.clearEntry(name);
}

void MainWindow::dropFirmwareDialogFor(const QString &pid)
{
    // A dialog that sent the device to its bootloader expects it to leave.
    if (!firmwareDialog || firmwareDialog->bootRequested() || firmwareDialog->devicePid() != pid)
        return;
    endFirmwareDialog(firmwareDialog);
    // The next offer once the removal is over.
    QTimer::singleShot(0, this, [this] { showFirmwareDialog(); });
}

// ---- pairing --------------------------------------------------------------------

void MainWindow::onDongleConnectedEvent(QVariantList data)
{
    qDebug() << "收到广播：CUSTOM_EVENT_DONGLE_CONNECTED，dongle和设备连接";
    dongleConnectDevice(data.value(0).toString(), data.value(1).toString());
}

void MainWindow::onDongleNotConnectedEvent(QVariantList data)
{
    qDebug() << "收到广播：CUSTOM_EVENT_DONGLE_NOTCONNECTED，dongle和设备断开";
    dongleNotConnectDevice(data.value(0).toString());
}

void MainWindow::dongleConnectDevice(const QString &donglePid, const QString &devicePid)
{
    if (deviceIndex(devicePid) < 0)
        return;
    if (isOnCable(devicePid)) {
        // Paired once the device has left its cable.
        pendingPairings.insert(devicePid, donglePid);
        if (!pairingTimer) {
            pairingTimer = new QTimer(this);
            connect(pairingTimer, &QTimer::timeout, this, &MainWindow::recheckPendingPairings);
        }
        if (!pairingTimer->isActive())
            pairingTimer->start(pairingRecheckMs);
        return;
    }
    completePairing(donglePid, devicePid);
}

void MainWindow::recheckPendingPairings()
{
    const QMap<QString, QString> pending = pendingPairings;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (deviceIndex(it.key()) >= 0 && isOnCable(it.key()))
            continue;
        pendingPairings.remove(it.key());
        if (deviceIndex(it.key()) >= 0)
            completePairing(it.value(), it.key());
    }
    if (pendingPairings.isEmpty())
        pairingTimer->stop();
}

void MainWindow::completePairing(const QString &donglePid, const QString &devicePid)
{
    Dongle *dongle = findDongle(donglePid);
    const int at = deviceIndex(devicePid);
    if (at >= 0 && dongle->device.pid == devicePid) {
        qDebug().noquote() << "======================" << dongle->name;
        Device device = deviceList.at(at);
        const Device &paired = dongle->device;
        device.opened = true;
        device.viaDongle = true;
        device.firmwareKind = paired.firmwareKind;
        device.edition1 = paired.edition1;
        device.edition2 = paired.edition2;
        device.layoutVariant = paired.layoutVariant;
        device.version = paired.version;
        if (HidLink::isBluetoothKeyboard(devicePid) && device.firmwareKind == 5)
            device.hasBT = true;
        dongle->device = device;
        // The device's workers find the dongle's handles under its own name.
        handleMap.setHandles(device.name, handleMap.find(dongle->name).value_or(HidHandles()));
        handOverDevice(device);
        // The editor lists it now, as it does a device on its cable, not
        // only once another device comes or goes.
        ui->pageLumera->setDeviceList(deviceList);
    }
    qDebug().noquote() << "---------------" << dongle->device.pid << devicePid;
}

void MainWindow::dongleNotConnectDevice(const QString &devicePid)
{
    qDebug().noquote() << "dongleNotConnectDevice" << devicePid;
    Dongle *dongle = nullptr;
    for (Dongle *d : qAsConst(dongleList)) {
        if (d->device.pid == devicePid && d->device.viaDongle) {
            dongle = d;
            break;
        }
    }
    if (!dongle)
        return;
    // A device on its cable stays; the dongle's handles stay with the dongle.
    if (!isOnCable(devicePid))
        deviceOut(Product::VendorId, devicePid, false);
    dongle->device.viaDongle = false;
    dongleSet->updateDongle(dongle);
}

// ---- lookups ------------------------------------------------------------------

Dongle *MainWindow::findDongle(const QString &pid)
{
    return HidLink::findDongle(dongleList, pid, emptyDongle);
}

int MainWindow::deviceIndex(const QString &pid) const
{
    for (int i = 0; i < deviceList.size(); ++i) {
        if (deviceList.at(i).pid == pid)
            return i;
    }
    return -1;
}

bool MainWindow::isOnCable(const QString &pid) const
{
    const int at = deviceIndex(pid);
    return at >= 0 && deviceList.at(at).opened && !deviceList.at(at).viaDongle;
}

void MainWindow::storeDevice(const Device &device)
{
    const int at = deviceIndex(device.pid);
    if (at >= 0)
        deviceList[at] = device;
}

void MainWindow::handOverDevice(Device &device)
{
    const quint64 mine = ++deviceHandOvers[device.pid];
    storeDevice(device);
    handDeviceToPages(device);
    if (deviceHandOvers.value(device.pid) == mine)
        storeDevice(device);
}

void MainWindow::handDeviceToPages(Device &device)
{
    ui->pageHome->setDeviceList(deviceList);
    switch (device.type) {
    case DeviceType::Keyboard:
        ui->pageKeyboard->updateDevice(device);
        break;
    case DeviceType::Mouse:
        ui->pageMouse->updateDevice(device);
        break;
    case DeviceType::Handset:
        ui->pageHandset->updateDevice(device);
        break;
    default:
        break;
    }
}
