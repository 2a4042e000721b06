#pragma once
// One device of the lighting editor's device row: a check box with the
// device's title, on while the editor drives the device.

#include <QPushButton>

#include "core/device.h"

namespace Ui {
class DeviceButton;
}

class DeviceButton : public QPushButton
{
    Q_OBJECT

public:
    explicit DeviceButton(QWidget *parent = nullptr);
    ~DeviceButton() override;

    // Keeps a copy of the device and shows its title and editor flag; emits nothing.
    void setDevice(const Device &device);
    int model() const;

    Device device;

signals:
    // The user switched the editor on or off for the device.
    void powerChanged(QString devName, bool power);

private slots:
    void on_checkBox_clicked(bool checked);

private:
    Ui::DeviceButton *ui;
};
