#pragma once
// One row of the home page's device list: the device's picture, its title and
// a background that tells whether it is connected. A row also keeps the
// device's pictures on disk current, downloading a missing or newer one.

#include <QWidget>

#include "core/device.h"

class QLabel;

namespace Ui {
class HomeListItem;
}

class HomeListItem : public QWidget
{
    Q_OBJECT

public:
    explicit HomeListItem(QWidget *parent = nullptr);
    ~HomeListItem() override;

    void setScale();
    // Keeps a copy, shows the title, the look and the picture. A missing
    // picture is fetched in the background and shown once it has arrived.
    void setDevice(Device device);
    void initDeviceImage(Device device);
    // Brings "<picture>.png" of the device folder `folder` up to date, in the
    // background; a row that goes meanwhile is left alone.
    void syncImage(const QString &folder, const QString &picture);
    void refreshInfo();

    QString name() const { return m_device.name; }
    const Device &device() const { return m_device; }
    // The label that shows the picture.
    QLabel *pictureLabel() const { return m_picture; }

private:
    // The device's picture when it is on disk; false when it is missing.
    bool showPicture();

    Ui::HomeListItem *ui;
    Device m_device;
    QLabel *m_picture = nullptr;
};
