#include "manager/dongleset.h"

#include "core/quorbroadcast.h"
#include "manager/ddmanager.h"

#include <QDebug>
#include <QPointer>

DongleSet::DongleSet(QObject *parent)
    : QObject(parent)
{
    QuorBroadcast *bus = QuorBroadcast::instance();
    qDebug() << "DongleSet created, event bus" << (bus ? "ready" : "missing");
    if (!bus)
        return;
    bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, this, [this](QVariant value) {
        const QString pid = value.toString();
        qDebug().noquote() << QStringLiteral("收到广播：CUSTOM_EVENT_OPEN_BOOT") << QStringLiteral("\"%1\"").arg(pid);
        if (!pid.isEmpty())
            openBoot(pid);
    });
}

DongleSet::~DongleSet()
{
    releaseAll();
}

void DongleSet::releaseAll()
{
    for (DDManager *manager : qAsConst(managers)) {
        manager->releaseDevice();
        manager->deleteLater();
    }
    managers.clear();
    dongles.clear();
}

void DongleSet::setDongleList(QList<Dongle *> &list)
{
    qDebug() << "setDongleList";
    releaseAll();
    // A take-over's own steps may let events through (the dongle's reply):
    // the window may rebuild the list again, or go, meanwhile. A newer
    // rebuild finishes the work.
    const int rebuild = ++rebuilds;
    const QList<Dongle *> wanted = list;
    QPointer<DongleSet> self(this);
    for (Dongle *dongle : wanted) {
        if (dongle && dongle->opened)
            manage(dongle);
        if (!self || rebuild != rebuilds)
            return;
    }
}

void DongleSet::updateDongle(Dongle *dongle)
{
    // An unplugged dongle's manager stays; its poll skips until it is back.
    if (!dongle || !dongle->opened)
        return;
    // `dongles` names a manager's dongle also while its take-over still waits.
    for (int i = 0; i < dongles.size(); ++i) {
        if (dongles.at(i)->pid == dongle->pid) {
            dongles[i] = dongle;
            managers.at(i)->setDongle(dongle);
            return;
        }
    }
    manage(dongle);
}

void DongleSet::manage(Dongle *dongle)
{
    auto *manager = new DDManager(this);
    managers.append(manager);
    dongles.append(dongle);
    manager->setDongle(dongle);
}

void DongleSet::openBoot(const QString &pid)
{
    const QList<DDManager *> list = managers;
    for (DDManager *manager : list) {
        if (manager->currentDongle()->pid == pid)
            manager->openBoot();
    }
}
