#pragma once
// The current headset on the headset page: its photograph only. Reloads it
// when the device's picture package arrives again.

#include <QWidget>

#include "core/device.h"
#include "core/settingsxml.h"

namespace Ui {
class DeviceHandset;
}

class DeviceHandset : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceHandset(QWidget *parent = nullptr);
    ~DeviceHandset() override;

    void setDevice(Device device);

    int imageWidth = 0;
    int imageHeight = 0;
    int reloadDelayMs = 2000;   // a burst of downloads gives one reload after this

public slots:
    void onTimerOut();

private:
    void onImageEvent(const QVariant &value);
    void loadImage();

    Ui::DeviceHandset *ui;
    QString pendingImage;
    SettingsXml settingsXml;    // constructing it reloads the global key tables
    Device device;
};
