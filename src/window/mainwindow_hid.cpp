// The main window's HID handle map, device opening and arrival queries. The
// work is done by HidLink; these members are the window's entry points.

#include "window/mainwindow.h"

#include "core/hidlink.h"

void MainWindow::openDevice(Device &device)
{
    if (HidLink::openDevice(device) == HidLink::OpenResult::Failed)
        installDriverPackage(device.name, device.driver);
}

void MainWindow::openDongle(Dongle *dongle)
{
    if (dongle && HidLink::openDongle(*dongle) == HidLink::OpenResult::Failed)
        installDriverPackage(dongle->name, dongle->driver);
}

void MainWindow::openDeviceInterface(Device &device)
{
    HidLink::openDeviceInterface(device);
}

bool MainWindow::readDongleVersion(Dongle *dongle)
{
    return dongle && HidLink::readDongleVersion(*dongle);
}

bool MainWindow::readDeviceInfo(Device &device)
{
    return HidLink::readDeviceInfo(device);
}

void MainWindow::GetDeviceData(const QString &key, QString &pid, int &firmwareKind, int &edition2,
                               int &layoutVariant)
{
    HidLink::getDeviceData(key, pid, firmwareKind, edition2, layoutVariant, bootReplyTimeoutMs);
}
