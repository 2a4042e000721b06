#include "manager/dongleset.h"

#include "core/hidlink.h"
#include "core/product.h"
#include "core/quorbroadcast.h"

#include <QDebug>
#include <QTimer>

namespace {

constexpr int PairingConnected = 3;

} // namespace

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
        if (dongle && dongle->opened) {
            m_dongles.append(dongle);
            takeOver(dongle);
        }
    }
}

void DongleSet::updateDongle(Dongle *dongle)
{
    if (!dongle || !dongle->opened)
        return;
    bool held = false;
    for (Dongle *&d : m_dongles) {
        if (d->pid == dongle->pid) {
            d = dongle;
            held = true;
            break;
        }
    }
    if (!held)
        m_dongles.append(dongle);
    takeOver(dongle);
}

void DongleSet::takeOver(Dongle *dongle)
{
    // Status poll: the reply names the paired device (bytes 4 low, 5 high)
    // and its state (byte 6).
    unsigned char poll[HidLink::ReportSize] = {0x00, 0x03, 0x07, 0xE3};
    const HidLink::Exchange x = HidLink::exchange(dongle->name, poll, HidLink::ReplyTimeoutMs);
    const unsigned char *r = x.reply;
    if (x.read < 7 || r[0] != 0x83 || r[1] != 0x07 || r[2] != 0xE3 || r[6] != PairingConnected)
        return;
    const QString pid = HidLink::pidText(r[5], r[4]);
    dongle->device.vid = Product::VendorId;
    dongle->device.pid = pid;
    // Announced from the event loop, as a manager's poll reply would be.
    QTimer::singleShot(0, this, [dongle, pid] {
        QuorBroadcast *bus = QuorBroadcast::instance();
        if (bus && dongle->opened && dongle->device.pid == pid)
            bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{dongle->pid, pid});
    });
}
