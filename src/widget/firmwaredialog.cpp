#include "widget/firmwaredialog.h"

FirmwareDialog::FirmwareDialog(QWidget *parent)
    : QDialog(parent)
{
}

void FirmwareDialog::setFirmware(const QByteArray &image, int length)
{
    m_image = image.left(length);
}
