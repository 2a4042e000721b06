/*
 * Shows one device's photograph and loads it again a short delay after the bus names that device.
 * pendingImage holds the name until the timer fires, so repeats of it start no second timer.
 */
#include "widget/picture/devicehandset.h"
#include "ui_devicehandset.h"

#include "core/quorbroadcast.h"
#include "widget/picture/devicepicture.h"

#include <QTimer>

DeviceHandset::DeviceHandset(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceHandset)
{
    ui->setupUi(this);
    ui->labImage->setScaledContents(true);
    // The photograph is held at twice its size; the page decides the shown size.
    ui->labImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (auto *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_IMAGE, this, &DeviceHandset::onImageEvent);
}

DeviceHandset::~DeviceHandset()
{
    delete ui;
}

void DeviceHandset::setDevice(Device newDevice)
{
    device = std::move(newDevice);
    // Read from the member, as newDevice has been moved from by now.
    imageWidth = device.width;
    imageHeight = device.height;
    loadImage();
}

void DeviceHandset::loadImage()
{
    ui->labImage->setPixmap(DevicePicture::photograph(device));
}

void DeviceHandset::onImageEvent(const QVariant &value)
{
    if (DevicePicture::reloadWanted(value, device, pendingImage))
        QTimer::singleShot(reloadDelayMs, this, &DeviceHandset::onTimerOut);
}

void DeviceHandset::onTimerOut()
{
    loadImage();
    // From here on the same name may start a reload again.
    pendingImage.clear();
}
