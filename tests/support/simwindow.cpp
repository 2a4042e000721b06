/*
 * Starts main windows with short delays and plays device events to them, then reads back what they
 * know. startWindow is newWindow plus the start-up steps; after it, arrive and leave hand made-up
 * paths to the window's DeviceMonitor, and known, isOpen and handlesOf show the outcome.
 * driveEditor puts one effect on the devices the lighting page already lists.
 */
#include "simwindow.h"

#include "windowparts.h"

#include "manager/ddmanager.h"
#include "manager/keydevicemanager.h"
#include "page/lumera/lumeracanvas.h"
#include "page/lumera/pagelumera.h"
#include "window/mainwindow.h"
#include "platform/devicemonitor.h"

namespace QuorTest {

namespace {

// Shaped like a Linux hidraw path. The port and node are the same for every device, so only the
// two ids differ; the path has the vendor first, the parameters the product.
QByteArray devpath(const QString &pid, const QString &vid)
{
    return QStringLiteral("/devices/pci0000:00/usb1/1-3/1-3:1.0/0003:%1:%2.0004/hidraw/hidraw7")
        .arg(vid, pid)
        .toLatin1();
}

} // namespace

std::unique_ptr<MainWindow> newWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->arrivalSettleMs = 100;
    window->viaDongleArrivalWaitMs = 100;
    window->pairingRecheckMs = 30;
    window->catalogueReloadDelayMs = 0;
    // The delays above belong to this window. The two below are static, so they hold for every
    // later window in the process as well.
    window->bootReplyTimeoutMs = 100;
    // Released readers end soon after, so handles close without a long wait.
    KeyDeviceManager::readerTimeoutMs = 50;
    // Dongles report their paired device soon after the start.
    DDManager::pollIntervalMs = 100;
    return window;
}

std::unique_ptr<MainWindow> startWindow()
{
    auto window = newWindow();
    QuorTest::finishStartUp(*window);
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

// Gives the first match, or null, which isOpen treats as not open.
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
    // An unknown name gives default handles, not an error.
    return handleMap.find(name).value_or(HidHandles());
}

bool driveEditor(MainWindow &w, int kind, bool selectKeys)
{
    auto *editor = w.findChild<PageLumera *>(QStringLiteral("pageLumera"));
    if (!editor || editor->deviceList.isEmpty())
        return false;
    LumeraEffect effect = PageLumera::defaultNewEffect();
    effect.index = 1;
    effect.mode = kind;
    effect.ribbon = {RibbonItem{QColor(255, 0, 0), 0.0f}, RibbonItem{QColor(0, 255, 0), 0.5f},
                     RibbonItem{QColor(0, 0, 255), 1.0f}};
    // A copy, so the loop stays valid even if the click handler changes the page's list.
    const QList<Device> devices = editor->deviceList;
    for (const Device &device : devices) {
        QMetaObject::invokeMethod(&w, "onDeviceButtonClicked", Q_ARG(QString, device.name), Q_ARG(bool, true));
        QList<int> keys;
        for (const KeyBtn &key : device.keys)
            keys << key.index;
        effect.zone.insert(device.name, keys);
    }
    // Layer and mode take copies, so the effect needs all its zones before this point, and the
    // page gets the finished mode before it is refreshed.
    LumeraLayer layer;
    layer.index = 1;
    layer.effects = {effect};
    LumeraMode mode;
    mode.index = 1;
    mode.name = QStringLiteral("simulated");
    mode.layers = {layer};
    editor->lumera.index = mode.index;
    editor->lumera.modes = {mode};
    editor->currentMode = mode;
    editor->currentLayer = layer;
    editor->initLayerList();
    editor->refreshEffect(mode);
    if (selectKeys) {
        // A canvas whose device has no zone gets an empty selection.
        for (auto it = editor->canvasMap.cbegin(); it != editor->canvasMap.cend(); ++it)
            it.value()->setSelectedKeys(effect.zone.value(it.key()));
    }
    return true;
}

} // namespace QuorTest
