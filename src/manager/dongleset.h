#pragma once
// Owner of the dongle managers (stand-in until the managers are built). It
// needs the event bus at construction.
//
// Like a manager, it announces a dongle's paired device once the dongle
// reports it connected: here by asking the dongle's status once when it takes
// the dongle over, instead of polling it.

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
    void takeOver(Dongle *dongle);

    QList<Dongle *> m_dongles;
};
