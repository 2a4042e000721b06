/*
 * Keeps the opened dongles as plain pointers: setDongleList replaces the whole list, updateDongle
 * exchanges or adds one, and both pass over null or unopened entries.
 */
#include "dongleset.h"

#include "core/quorbroadcast.h"

#include <QDebug>

DongleSet::DongleSet(QObject *parent)
    : QObject(parent)
{
    QuorBroadcast *bus = QuorBroadcast::instance();
    qDebug() << "DongleSet created, event bus" << (bus ? "ready" : "missing");
    if (bus)
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, this, [](QVariant) {});
}

void DongleSet::setDongleList(QList<Dongle *> dongles)
{
    m_dongles.clear();
    for (Dongle *dongle : qAsConst(dongles)) {
        if (dongle && dongle->opened)
            m_dongles.append(dongle);
    }
}

void DongleSet::updateDongle(Dongle *dongle)
{
    if (!dongle || !dongle->opened)
        return;
    // The reference lets the new pointer take the old one's position; only the first entry with
    // that pid is exchanged.
    for (Dongle *&held : m_dongles) {
        if (held->pid == dongle->pid) {
            held = dongle;
            return;
        }
    }
    m_dongles.append(dongle);
}
