#include "widget/popup/firmwaredialog.h"

#include "core/handlemap.h"
#include "core/quorbroadcast.h"

FirmwareDialog::FirmwareDialog(QWidget *parent)
    : QDialog(parent)
{
}

FirmwareDialog::~FirmwareDialog()
{
    // Through the map, so that no entry keeps the closed handle.
    handleMap.closeHandle(m_bootHandle);
}

void FirmwareDialog::setFirmware(const QByteArray &image, int length)
{
    m_image = image.left(length);
}

void FirmwareDialog::bootSuccess(hid_device_ *handle)
{
    if (m_bootHandle && m_bootHandle != handle)
        handleMap.closeHandle(m_bootHandle);
    m_bootHandle = handle;
}

void FirmwareDialog::requestBoot()
{
    m_bootRequested = true;
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant(devicePid()));
}
