#pragma once
// The home page (placeholder until the page itself is built): keeps the
// device list it is given.

#include <QList>
#include <QWidget>

#include "core/device.h"

class PageHome : public QWidget
{
    Q_OBJECT

public:
    explicit PageHome(QWidget *parent = nullptr);

    void setDeviceList(QList<Device> devices);
    QList<Device> deviceList() const { return m_devices; }
    void refreshItems() {}
    void setLanguage() {}
    void setScale() {}
    void setZoom(float) {}

signals:
    void itemClicked(QString pid);

private:
    QList<Device> m_devices;
};
