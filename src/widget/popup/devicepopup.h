#pragma once
// Chooser of one device among several of a kind: a dark strip of tiles, one per
// device, opened under the button that asked for it. A left press on a tile
// chooses it; the pop-up then goes away. It also goes away, choosing nothing,
// when it closes (a click outside or Escape).

#include <QList>
#include <QWidget>

#include "core/device.h"

class QGridLayout;
class QHBoxLayout;

class DevicePopUp : public QWidget
{
    Q_OBJECT

public:
    explicit DevicePopUp(QWidget *parent = nullptr);

    // Adds one tile per device, in list order, and fixes the strip's width.
    void setDeviceList(const QList<Device> &devices);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void deviceItemClicked(Device device);

private:
    QGridLayout *gridLayout;
    QWidget *layout;
    QHBoxLayout *horizontalLayout;
};
