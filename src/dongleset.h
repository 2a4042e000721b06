#pragma once
// Owner of the dongle managers (placeholder until the managers are built).
// It needs the event bus at construction.

#include <QList>
#include <QObject>

#include "core/device.h"

class DongleSet : public QObject
{
    Q_OBJECT

public:
    explicit DongleSet(QObject *parent);

    void setDongleList(QList<Dongle *> dongles);
    void updateDongle(Dongle *dongle);

private:
    QList<Dongle *> m_dongles;
};
