/*
 * Keeps the first `length` bytes of a firmware image and, on request, broadcasts an open-boot
 * event carrying devicePid() if a bus exists.
 */
#include "widget/firmwaredialog.h"

#include "core/quorbroadcast.h"

FirmwareDialog::FirmwareDialog(QWidget *parent)
    : QDialog(parent)
{
}

void FirmwareDialog::setFirmware(const QByteArray &image, int length)
{
    m_image = image.left(length);
}

void FirmwareDialog::requestBoot()
{
    m_bootRequested = true;
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant(devicePid()));
}
