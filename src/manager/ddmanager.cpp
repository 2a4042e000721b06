#include "manager/ddmanager.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "manager/dongleset.h"
#include "manager/firmwarecheck.h"
#include "manager/resourcequeue.h"
#include "thread/datathread.h"

#include <QDebug>
#include <QTimer>

int DDManager::pollIntervalMs = 2000;
int DDManager::binCheckDelayMs = 5000;
int DDManager::infoTimeoutMs = HidLink::ReplyTimeoutMs;

namespace {

constexpr int PairedConnected = 3;

// Stops a worker no longer used; it is deleted on the next event loop turn.
void retire(DataThread *worker)
{
    if (!worker)
        return;
    worker->stop();
    worker->deleteLater();
}

} // namespace

DDManager::DDManager(DongleSet *parent)
    : QObject(parent)
{
    pollTimer = new QTimer(this);
    pollTimer->setInterval(pollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &DDManager::onTimerOut);
}

DDManager::~DDManager()
{
    // Released managers have stopped their worker already.
    if (dataThread) {
        dataThread->stop();
        delete dataThread.data();
    }
}

bool DDManager::isPolling() const
{
    return pollTimer->isActive();
}

void DDManager::setDongle(Dongle *newDongle)
{
    if (!newDongle)
        return;
    const int call = ++setCalls;
    released = false;
    readDongleInfo(newDongle);

    // The firmware image and the driver are synced in the background; the
    // firmware check waits for the image's sync.
    checkGate.reset();
    ResourceSync::Job job;
    job.owner = this;
    job.stillWanted = [this, call] { return !released && call == setCalls; };
    job.urgent = true;
    job.pauseMs = ResourceSync::downloadPauseMs;
    ResourceSync::Job firmware = job;
    firmware.done = [this](ResourceSync::Outcome) {
        if (checkGate.imageSynced())
            checkBinVersion();
    };
    qDebug().noquote() << "initDongleBin" << newDongle->name;
    ResourceSync::firmware(newDongle->name, newDongle->firmwareKind, true).enqueue(firmware);
    qDebug().noquote() << "initDeviceDriver" << newDongle->name;
    ResourceSync::driver(newDongle->name, true).enqueue(job);

    dongle = newDongle;
    QTimer::singleShot(binCheckDelayMs, this, [this, call] {
        if (call == setCalls && checkGate.delayPassed())
            checkBinVersion();
    });
    dropWorker();
    dataThread = startWorker();
    pollTimer->start(pollIntervalMs);
}

void DDManager::releaseDevice()
{
    qDebug().noquote() << "DDManager" << QStringLiteral("\"%1\"").arg(dongle->name) << QStringLiteral("删除成功");
    released = true;
    ResourceQueue::instance()->abandon(this);
    // A poll after this point would start a worker nobody stops.
    pollTimer->stop();
    dropWorker();
}

void DDManager::dropWorker()
{
    if (!dataThread)
        return;
    disconnect(dataThread, &Thread::deviceDongleState, this, &DDManager::onDeviceDongleState);
    retire(dataThread);
    dataThread = nullptr;
}

DataThread *DDManager::startWorker()
{
    auto *worker = new DataThread;
    worker->setPath(dongle->name);
    worker->start(QThread::InheritPriority);
    connect(worker, &Thread::deviceDongleState, this, &DDManager::onDeviceDongleState,
            Qt::QueuedConnection);
    return worker;
}

void DDManager::onTimerOut()
{
    if (isSuspended || !dongle->opened)
        return;
    if (!dataThread) {
        dataThread = startWorker();
    } else if (dataThread->state() != 1) {
        // Stopped (the dongle left and came back) or paused: a new worker
        // takes the unsent reports over, in order.
        const QList<ReportItem> pending = dataThread->pendingReports();
        dropWorker();
        dataThread = startWorker();
        for (const ReportItem &item : pending)
            dataThread->queueReport(item.data.data(), item.type, item.delay);
    }
    unsigned char poll[ReportBytes] = {0x00, 0x03, 0x07, 0xE3};
    dataThread->queueReport(poll, ReportItem::Output, false);
}

void DDManager::onDeviceDongleState(QString pid, int state)
{
    // A report a dropped worker had already sent on its way counts no more:
    // after a pairing it would announce the device twice.
    if (isSuspended || (sender() && sender() != dataThread.data()))
        return;
    if (pid != dongle->device.pid) {
        // The dongle may have been paired with another device since.
        readDongleInfo(dongle);
        if (pid != dongle->device.pid)
            return;
    }
    if (state != PairedConnected)
        return;
    readDongleInfo(dongle);
    pollTimer->stop();
    dropWorker();
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{dongle->pid, pid});
}

void DDManager::readDongleInfo(Dongle *target)
{
    if (!target || !target->opened)
        return;
    unsigned char query[HidLink::ReportSize] = {0x00, 0x03, 0x03, 0x8F};
    // Exclusive use of the second handle: the worker cannot take the reply.
    const HidLink::Exchange x = HidLink::exchange(target->name, query, infoTimeoutMs);
    if (!x.hadHandle)
        return;
    applyInfoReply(target->device, x.reply, x.read);
}

bool DDManager::applyInfoReply(Device &device, const unsigned char *r, int length)
{
    if (length < InfoReplyMinBytes || r[0] != 0x83 || r[1] != 0x03 || r[2] != 0x8F)
        return false;
    device.version = HidLink::versionText(r[4], r[3]);
    device.firmwareKind = r[5];
    device.edition1 = r[17];
    device.edition2 = r[18];
    device.layoutVariant = r[20];
    device.vid = Product::VendorId;
    device.pid = HidLink::pidText(r[40], r[39]);
    if (HidLink::isBluetoothKeyboard(device.pid) && r[5] == 5)
        device.hasBT = true;
    return true;
}

void DDManager::openBoot()
{
    HidBorrow second = handleMap.borrow(dongle->name, HidSlot::Second, HandleMap::Exclusive);
    if (!second || !handleMap.isOpen(second.handle()))
        return;
    unsigned char request[ReportBytes] = {0x00, 0x03, 0x8F};
    hid_write(second.handle(), request, ReportBytes);
}

void DDManager::checkBinVersion()
{
    FirmwareCheck::Subject subject;
    subject.isDevice = false;
    subject.name = dongle->name;
    subject.pid = dongle->pid;
    subject.version = dongle->version;
    subject.opened = dongle->opened;
    subject.kind = dongle->firmwareKind;
    FirmwareCheck::run(subject, true, binData, binSize);
}
