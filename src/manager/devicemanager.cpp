#include "manager/devicemanager.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "manager/firmwarecheck.h"
#include "manager/modelrules.h"
#include "manager/resourcequeue.h"
#include "thread/datathread.h"
#include "manager/lightingreports.h"

#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

std::function<void(DeviceManager *)> DeviceManager::waitHook;

DeviceManager::WaitGuard::WaitGuard(const DeviceManager *manager)
    : m_manager(manager)
    , m_name(manager ? manager->servedName() : QString())
{
}

DeviceManager::WaitGuard::WaitGuard(const DeviceManager *manager, const QString &name)
    : m_manager(manager)
    , m_name(name)
{
}

bool DeviceManager::WaitGuard::stillServes() const
{
    return m_manager && !m_manager->m_released && m_manager->m_servedName == m_name;
}

DeviceManager::WaitScope::WaitScope(DeviceManager *manager)
    : m_manager(manager)
{
    ++m_manager->waitDepth;
    if (waitHook)
        waitHook(m_manager);
}

DeviceManager::WaitScope::~WaitScope()
{
    // Nobody deletes the manager while this scope lives.
    if (--m_manager->waitDepth == 0 && m_manager->deleteAfterWait) {
        m_manager->deleteAfterWait = false;
        m_manager->deleteLater();
    }
}

DeviceManager::DeviceManager(int deviceType, QObject *parent)
    : QObject(parent)
    , xmlPath(dataPath + QStringLiteral("/xml"))
    , m_type(deviceType)
{
    pollTimer = new QTimer;
    pollTimer->setInterval(PollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &DeviceManager::onTimerOut);
}

DeviceManager::~DeviceManager()
{
    delete pollTimer;
    // Released managers have stopped their worker already; this covers a page
    // that goes without releasing.
    if (dataThread) {
        dataThread->stop();
        delete dataThread.data();
    }
}

void DeviceManager::setDevice(Device &device)
{
    qDebug().noquote() << metaObject()->className() << device.name << QStringLiteral("创建成功");
    m_servedName = device.name;
    m_servedPid = device.pid;
    readLayout(device);
    loadDeviceProfile(device);
    // Jobs on the resource queue, ahead of the home rows': the device is
    // served from here on, whatever the web service does.
    checkGate.reset();
    syncResources(device);
    this->device = device;
    deviceTaken();
    QTimer::singleShot(binCheckDelayMs, this, [this, guard = WaitGuard(this)] {
        if (guard.stillServes() && checkGate.delayPassed())
            checkBinVersion();
    });

    retire(dataThread);
    dataThread = startWorker();
    connectWorker(dataThread);
    workerStarted();
    pollTimer->start(pollIntervalMs);
    applyAll();
}

void DeviceManager::loadDeviceProfile(Device &device)
{
    SettingsXml::readDeviceProfile(device, xmlPath,
                                   m_type == DeviceType::Handset ? SettingsXml::HandsetReader
                                                           : SettingsXml::KeyboardMouseReader);
}

void DeviceManager::syncResources(const Device &device)
{
    initDeviceBin(device);
    initDeviceImage(device);
}

void DeviceManager::syncResource(const ResourceSync &resource, std::function<void()> done)
{
    if (m_released)
        return;
    ResourceSync::Job job;
    job.owner = this;
    job.stillWanted = [guard = WaitGuard(this)] { return guard.stillServes(); };
    job.urgent = true;
    job.pauseMs = ResourceSync::downloadPauseMs;
    if (done)
        job.done = [done](ResourceSync::Outcome) { done(); };
    resource.enqueue(job);
}

void DeviceManager::initDeviceBin(const Device &device)
{
    qDebug().noquote() << "initDeviceBin" << device.name;
    // The check reads the image once its sync has ended.
    syncResource(ResourceSync::firmware(device.name, device.firmwareKind, false), [this] {
        if (checkGate.imageSynced())
            checkBinVersion();
    });
}

void DeviceManager::initDeviceImage(const Device &device)
{
    qDebug().noquote() << "initDeviceImage" << device.name;
    for (const SyncedPicture &picture : devicePictures(m_type, device))
        syncImageFile(device.name, picture.name, picture.archive);
}

void DeviceManager::syncImageFile(const QString &name, const QString &picture, bool archive)
{
    syncResource(ResourceSync::picture(name, picture, archive));
}

bool DeviceManager::loadFirmwareFile(const QString &name, int kind)
{
    // Headsets have no dongle of that name.
    QByteArray image;
    if (!FirmwareCheck::readImage(name, kind, m_type != DeviceType::Handset, image))
        return false;
    binData = image;
    binSize = image.size();
    return true;
}

void DeviceManager::checkBinVersion()
{
    if (m_released)
        return;
    FirmwareCheck::Subject subject;
    subject.isDevice = true;
    subject.name = device.name;
    subject.pid = device.pid;
    subject.version = device.version;
    subject.opened = device.opened;
    subject.kind = device.firmwareKind;
    FirmwareCheck::run(subject, m_type != DeviceType::Handset, binData, binSize);
}

void DeviceManager::releaseDevice()
{
    if (m_released)
        return;
    qDebug().noquote() << metaObject()->className() << device.name << QStringLiteral("删除成功");
    pollTimer->stop();
    leaveHostLighting();
    // Nothing goes to the device after its leave reports.
    m_released = true;
    if (DataThread *worker = dataThread.data()) {
        dataThread = nullptr;
        disconnectWorker(worker);
        // The device should not stay in host-driven lighting: the worker
        // sends what was just queued, for a short while at most and while the
        // device is still there, and ends without holding the GUI thread
        // (the program's end waits for it).
        DataThread::release(worker, releaseDrainMs);
    }
    stopReader();
    dropPendingWork();
    ResourceQueue::instance()->abandon(this);
    // The operations waiting on this manager stop at their next guard.
    for (QEventLoop *loop : qAsConst(m_waitLoops))
        loop->quit();
}

void DeviceManager::disconnectWorker(DataThread *worker)
{
    disconnect(worker, nullptr, this, nullptr);
}

DataThread *DeviceManager::startWorker()
{
    auto *worker = new DataThread;
    worker->setPath(device.name);
    worker->start(QThread::InheritPriority);
    return worker;
}

void DeviceManager::retire(DataThread *worker)
{
    if (!worker)
        return;
    // A paused worker would hold its thread for good.
    worker->stop();
    worker->deleteLater();
}

void DeviceManager::sendReport(const unsigned char *report, int type, bool delay)
{
    enqueue(report, type, delay, 0);
}

void DeviceManager::enqueue(const unsigned char *report, int type, bool delay, int frame)
{
    // A released manager never starts a worker again.
    if (m_released)
        return;
    if (dataThread && restartCount < 3) {
        if (dataThread->state() == 1) {
            restartCount = 0;
            dataThread->queueReport(report, type, delay, frame);
            return;
        }
        // Ended (its device left and came back) or paused: a new worker takes
        // the unsent reports over, in order.
        ++restartCount;
        const QList<ReportItem> pending = dataThread->pendingReports();
        retire(dataThread);
        dataThread = startWorker();
        for (const ReportItem &item : pending)
            dataThread->queueReport(item.data.data(), item.type, item.delay, item.frame);
        dataThread->queueReport(report, type, delay, frame);
        connectWorker(dataThread);
        return;
    }
    if (logsWorkerRestart)
        qDebug().noquote() << "--------------" << QStringLiteral("重启线程！");
    restartCount = 0;
    // Two workers never serve one device.
    retire(dataThread);
    dataThread = startWorker();
    dataThread->queueReport(report, type, delay, frame);
    connectWorker(dataThread);
}

void DeviceManager::sendBytes(std::initializer_list<unsigned char> bytes, int type, bool delay)
{
    unsigned char report[ReportBytes] = {};
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), ReportBytes), report);
    sendReport(report, type, delay);
}

void DeviceManager::sendLumeraReport(const unsigned char *report, int type, bool delay)
{
    if (!report || device.lumera == 0 || currentConfig.light.power == 0 || !lumeraReportsAllowed())
        return;
    // The editor's colour frames: the first report of a frame makes what is
    // left unsent of the previous one stale.
    const bool frame = report[1] == 0x03 && report[2] == 0x18;
    if (frame && report[4] == 0 && dataThread)
        dataThread->dropFrame(LightingReports::EditorFrame);
    enqueue(report, type, delay, frame ? LightingReports::EditorFrame : 0);
}

void DeviceManager::openBoot()
{
    sendBytes({0x00, 0x03, 0x8F}, ReportItem::Output, true);
}

void DeviceManager::waitMs(int ms)
{
    // A released manager has nothing left to pace.
    if (m_released)
        return;
    const WaitScope scope(this);
    if (m_released)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    m_waitLoops.append(&loop);
    loop.exec();
    m_waitLoops.removeOne(&loop);
}

bool DeviceManager::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete && waitDepth > 0) {
        deleteAfterWait = true;
        return true;
    }
    if (event->type() == QEvent::MetaCall && m_released)
        return true;
    return QObject::event(event);
}

void DeviceManager::onTimerOut()
{
    if (modelRules(m_type, device.model).featurePoll)
        sendBytes({0x02, 0x07}, ReportItem::Feature, false);
    if (statusPollAllowed())
        sendBytes({0x00, 0x03, 0x07, 0xE3}, ReportItem::Output, false);
}
