#pragma once
// The firmware upgrade dialog (placeholder until it is built: it writes
// nothing to any device). It owns the bootloader handle it is given.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "core/device.h"

struct hid_device_;

class FirmwareDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FirmwareDialog(QWidget *parent = nullptr);
    // Closes the bootloader handle it holds.
    ~FirmwareDialog() override;

    void setDevice(Device device) { m_device = device; }
    void setDongle(Dongle *dongle) { m_dongle = dongle; }
    void setFirmware(const QByteArray &image, int length);
    // A handle of its own replaced by another one is closed.
    void bootSuccess(hid_device_ *handle);
    QString devicePid() const { return m_dongle ? m_dongle->pid : m_device.pid; }
    // Set once the dialog has asked the device to switch to its bootloader:
    // the device leaving then is part of the upgrade.
    bool bootRequested() const { return m_bootRequested; }
    void requestBoot();

    // What it was given.
    hid_device_ *bootHandle() const { return m_bootHandle; }
    QByteArray image() const { return m_image; }
    QString targetName() const { return m_dongle ? m_dongle->name : m_device.name; }

signals:
    void closed(QString devName);
    void retry();

private:
    Device m_device;
    Dongle *m_dongle = nullptr;
    QByteArray m_image;
    hid_device_ *m_bootHandle = nullptr;
    bool m_bootRequested = false;
};
