#pragma once
// One tile of the device chooser: the device's picture with its name beneath
// and, on every tile but the first, a thin separator at its left.

#include <QWidget>

#include "core/device.h"

namespace Ui {
class DeviceItem;
}

class DeviceItem : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceItem(QWidget *parent = nullptr);
    ~DeviceItem() override;

    // Takes a copy of the device and shows its picture and title.
    void setDevice(const Device &device);
    // The first tile has no separator.
    void setFirst(bool first);

    // Path of the device's picture under the data folder, the edition picture
    // when there is a usable one; empty when the catalogue name is unsafe.
    static QString picturePath(const Device &device);

    Device device;
    int itemWidth = 0;   // the width the tile asks of the strip

private:
    Ui::DeviceItem *ui;
};
