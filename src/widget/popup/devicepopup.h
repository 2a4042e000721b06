#pragma once
// Chooser of one device among several of a kind: a dark strip of tiles, one per
// device, opened under the button that asked for it. A left press on a tile
// chooses it; the pop-up hides before it tells, then goes away. It also goes
// away, choosing nothing, when it closes (a click outside or Escape).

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

    // One tile per device, in list order, in place of the tiles before, and
    // the strip's width to match. The owner calls it again as devices come and go.
    void setDeviceList(const QList<Device> &devices);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void deviceItemClicked(Device device);

private:
    QGridLayout *gridLayout;
    QWidget *layout;
    QHBoxLayout *horizontalLayout;
};
