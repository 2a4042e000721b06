#include "simwindow.h"

#include "manager/ddmanager.h"
#include "manager/keydevicemanager.h"
#include "window/mainwindow.h"
#include "platform/devicemonitor.h"

namespace QuorTest {

namespace {

QByteArray devpath(const QString &pid, const QString &vid)
{
    return QStringLiteral("/devices/pci0000:00/usb1/1-3/1-3:1.0/0003:%1:%2.0004/hidraw/hidraw7")
        .arg(vid, pid)
        .toLatin1();
}

} // namespace

std::unique_ptr<MainWindow> startWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->arrivalSettleMs = 100;
    window->viaDongleArrivalWaitMs = 100;
    window->pairingRecheckMs = 30;
    window->catalogueReloadDelayMs = 0;
    window->bootReplyTimeoutMs = 100;
    // Released readers end soon after, so handles close without a long wait.
    KeyDeviceManager::readerTimeoutMs = 50;
    // Dongles report their paired device soon after the start.
    DDManager::pollIntervalMs = 100;
    for (int tick = 0; tick < 9; ++tick)
        QMetaObject::invokeMethod(window.get(), "httpTimerOut");
    return window;
}

void arrive(MainWindow &w, const QString &pid)
{
    w.findChild<DeviceMonitor *>()->handleEvent("add", devpath(pid, Product::VendorId));
}

void leave(MainWindow &w, const QString &pid, const QString &vid)
{
    w.findChild<DeviceMonitor *>()->handleEvent("remove", devpath(pid, vid));
}

const Device *known(const MainWindow &w, const QString &name)
{
    for (const Device &d : w.knownDevices()) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

bool isOpen(const MainWindow &w, const QString &name)
{
    const Device *d = known(w, name);
    return d && d->opened;
}

HidHandles handlesOf(const QString &name)
{
    return handleMap.find(name).value_or(HidHandles());
}

} // namespace QuorTest
