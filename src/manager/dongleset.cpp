#include "manager/dongleset.h"

#include "core/quorbroadcast.h"
#include "manager/ddmanager.h"

#include <QDebug>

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
    for (Dongle *dongle : qAsConst(list)) {
        if (dongle && dongle->opened)
            manage(dongle);
    }
}

void DongleSet::updateDongle(Dongle *dongle)
{
    // An unplugged dongle's manager stays; its poll skips until it is back.
    if (!dongle || !dongle->opened)
        return;
    for (int i = 0; i < managers.size(); ++i) {
        if (managers.at(i)->currentDongle()->pid == dongle->pid) {
            DDManager *manager = managers.at(i);
            for (Dongle *&held : dongles) {
                if (held->pid == dongle->pid) {
                    held = dongle;
                    break;
                }
            }
            manager->setDongle(dongle);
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
