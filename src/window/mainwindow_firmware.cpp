// The main window's side of firmware upgrades: the queue of firmware offers
// that the device managers post, shown one at a time, and the bootloader
// handle, opened when a product shows up in its bootloader and handed to the
// dialog that upgrades it. GUI thread only.
//
// A firmware dialog owns the bootloader handle it was given and closes it
// through the handle map, which clears it from every entry. A handle that no
// dialog takes is closed here at once.

#include "window/mainwindow.h"

#include "core/firmwareimage.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "widget/popup/firmwaredialog.h"
#include "widget/popup/mmessagebox.h"

#include <QDebug>
#include <QFile>

namespace {

// The handle map entry of the bootloader handle.
const QString BootKey = QStringLiteral("boot");
// The bootloader answers on its first interface.
constexpr int BootInterface = 0;

hid_device *openBootloader()
{
    hid_device_info *list = hid_enumerate(Product::VendorIdValue, Product::BootloaderPidValue);
    hid_device *handle = nullptr;
    for (const hid_device_info *info = list; info && !handle; info = info->next) {
        if (HidLink::isInterface(*info, BootInterface))
            handle = hid_open_path(info->path);
    }
    if (list)
        hid_free_enumeration(list);
    return handle;
}

} // namespace

bool MainWindow::loadFirmwareFile(const QString &name, int kind)
{
    if (name == QLatin1String("dongle") && kind == 0)
        kind = 5;
    if (kind <= 0)
        return false;
    const QString path = FirmwareImage::filePath(name, kind);
    if (path.isEmpty()) {
        qWarning() << "firmware: no file for the name" << name;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray image = file.readAll();
    if (!FirmwareImage::isUsable(image, image.size(), kind)) {
        qWarning().noquote() << "firmware: image too short:" << path << image.size();
        return false;
    }
    firmwareImage = image;
    return true;
}

void MainWindow::initBootHandle()
{
    // An application update on offer goes first.
    if (isAppUpdate)
        return;
    hid_device *handle = openBootloader();
    if (!handle) {
        qDebug() << "initBootHandle: no bootloader to open";
        return;
    }
    handleMap.setSecond(BootKey, handle);
    // A product's entry takes the bootloader handle only while it holds none
    // of its own: a second unit of the same product may be online, with
    // workers on its handles.
    const auto storeFor = [handle](const QString &name) {
        const HidHandles held = handleMap.find(name).value_or(HidHandles());
        if (!held.first && !held.second)
            handleMap.setSecond(name, handle);
    };
    QString pid;
    int kind = 0;
    int edition2 = 0;
    int layoutVariant = 0;
    GetDeviceData(BootKey, pid, kind, edition2, layoutVariant);

    if (!pid.isEmpty() && firmwareDialog && firmwareDialog->devicePid() == pid) {
        qDebug() << "重新获得Handle";
        firmwareDialog->bootSuccess(handle);
        return;
    }

    FirmwareDialog *dialog = nullptr;
    Dongle *dongle = findDongle(pid);
    const int at = deviceIndex(pid);
    if (pid.isEmpty()) {
        qDebug() << "initBootHandle: the bootloader did not answer";
    } else if (dongle->pid == pid) {
        storeFor(dongle->name);
        dongle->firmwareKind = kind;
        if (loadFirmwareFile(dongle->name, kind)) {
            dialog = newFirmwareDialog();
            dialog->setDongle(dongle);
        }
    } else if (at >= 0) {
        Device device = deviceList.at(at);
        device.firmwareKind = kind;
        device.edition2 = edition2;
        device.layoutVariant = layoutVariant;
        HidLink::applyEdition(device);
        storeFor(device.name);
        if (loadFirmwareFile(device.name, device.firmwareKind)) {
            dialog = newFirmwareDialog();
            dialog->setDevice(device);
        }
    }
    if (!dialog) {
        handleMap.closeHandle(handle);
        return;
    }
    dialog->setFirmware(firmwareImage, firmwareImage.size());
    // The dialog starts erasing at once.
    dialog->bootSuccess(handle);
    dialog->show();
}

void MainWindow::bootHandleAfterRescale()
{
    // A new handle would interrupt the exchange in progress.
    if (firmwareDialog && firmwareDialog->bootHandle())
        return;
    initBootHandle();
}

void MainWindow::onFirmwareRetry()
{
    initBootHandle();
}

void MainWindow::onDeviceBinDataEvent(QVariantList data)
{
    if (data.size() > 3)
        firmwareOffers.append(data);
    showFirmwareDialog();
}

void MainWindow::showFirmwareDialog()
{
    while (!firmwareOffers.isEmpty()) {
        if (firmwareDialog || isAppUpdate)
            return;
        const QVariantList offer = firmwareOffers.first();
        const bool isDevice = offer.at(0).toBool();
        const QString pid = offer.at(1).toString();
        const int length = offer.at(2).toInt();
        const QByteArray image = offer.at(3).toByteArray();

        if (isDevice) {
            const int at = deviceIndex(pid);
            const Device device = at >= 0 ? deviceList.at(at) : Device();
            if (device.opened && FirmwareImage::isUsable(image, length, device.firmwareKind)) {
                if (device.viaDongle) {
                    // Upgrades need the cable; answering the message drops the offer.
                    if (messageBox->isVisible())
                        return;
                    tipOffer = offer;
                    showMessage(languageText(QStringLiteral("firmwareTip")));
                    return;
                }
                FirmwareDialog *dialog = newFirmwareDialog();
                dialog->setDevice(device);
                dialog->setFirmware(image, length);
                dialog->show();
                return;
            }
        } else {
            Dongle *dongle = findDongle(pid);
            if (dongle->pid == pid && dongle->opened && FirmwareImage::isUsable(image, length, dongle->firmwareKind)) {
                FirmwareDialog *dialog = newFirmwareDialog();
                dialog->setDongle(dongle);
                dialog->setFirmware(image, length);
                dialog->show();
                return;
            }
        }
        // Its product went away (or the image is unusable): the next one's turn.
        qDebug().noquote() << "firmware offer skipped" << pid;
        firmwareOffers.removeFirst();
    }
}

FirmwareDialog *MainWindow::newFirmwareDialog()
{
    auto *dialog = new FirmwareDialog(this);
    dialog->setGeometry(geometry());
    connect(dialog, &FirmwareDialog::closed, this, &MainWindow::onFirmwareClose);
    connect(dialog, &FirmwareDialog::retry, this, &MainWindow::onFirmwareRetry);
    firmwareDialog = dialog;
    return dialog;
}

void MainWindow::onFirmwareClose(QString devName)
{
    qDebug().noquote() << "onFirmwareClose" << devName;
    auto *dialog = qobject_cast<FirmwareDialog *>(sender());
    endFirmwareDialog(dialog ? dialog : firmwareDialog.data());
    showFirmwareDialog();
}

void MainWindow::endFirmwareDialog(FirmwareDialog *dialog)
{
    if (!dialog)
        return;
    // Nothing more from it reaches the window.
    dialog->disconnect(this);
    const QString pid = dialog->devicePid();
    dialog->close();
    dialog->deleteLater();
    if (dialog == firmwareDialog)
        firmwareDialog = nullptr;
    if (!firmwareOffers.isEmpty() && firmwareOffers.first().at(1).toString() == pid)
        firmwareOffers.removeFirst();
}
