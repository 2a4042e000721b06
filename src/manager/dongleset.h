#pragma once
// One DDManager per plugged-in dongle of the main window's catalogue. The
// window owns the Dongle records; the set and its managers keep pointers to
// them. It also sends the matching dongles into their bootloader when the
// firmware upgrade asks for it (event 20005). GUI thread only.

#include <QList>
#include <QObject>
#include <QString>

#include "core/device.h"

class DDManager;

class DongleSet : public QObject
{
    Q_OBJECT

public:
    explicit DongleSet(QObject *parent);
    ~DongleSet() override;

    // Rebuilds every manager from the window's dongles; the open ones get one.
    void setDongleList(QList<Dongle *> &list);
    // A dongle arrived, left or changed.
    void updateDongle(Dongle *dongle);
    // Bootloader request to every managed dongle with that product id.
    void openBoot(const QString &pid);

    const QList<DDManager *> &dongleManagers() const { return managers; }

private:
    void releaseAll();
    void manage(Dongle *dongle);

    QList<Dongle *> dongles;
    QList<DDManager *> managers;
    int rebuilds = 0;
};
