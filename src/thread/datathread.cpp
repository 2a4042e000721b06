#include "thread/datathread.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "thread/pathturn.h"
#include "thread/threadname.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <utility>

// --- ReportQueue ---------------------------------------------------------

bool ReportQueue::push(const unsigned char *data, int type, bool delay, int frame)
{
    if (!data)
        return false;
    Entry entry;
    std::memcpy(entry.item.data.data(), data, ReportBytes);
    entry.item.type = type;
    entry.item.delay = delay;
    entry.item.frame = frame;
    QMutexLocker lock(&m_mutex);
    entry.number = m_next++;
    m_items.push_back(entry);
    const bool wake = m_workerAsleep;
    m_workerAsleep = false; // one wake-up is enough
    return wake;
}

void ReportQueue::dropFrame(int frame)
{
    if (frame == 0)
        return;
    QMutexLocker lock(&m_mutex);
    const auto first = m_sending && !m_items.empty() ? m_items.begin() + 1 : m_items.begin();
    m_items.erase(std::remove_if(first, m_items.end(), [frame](const Entry &e) { return e.item.frame == frame; }),
                  m_items.end());
}

bool ReportQueue::head(ReportItem &item) const
{
    QMutexLocker lock(&m_mutex);
    if (m_items.empty() || m_items.front().number > m_limit)
        return false;
    item = m_items.front().item;
    m_sending = true;
    return true;
}

bool ReportQueue::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.empty() || m_items.front().number > m_limit;
}

void ReportQueue::popHead()
{
    QMutexLocker lock(&m_mutex);
    m_sending = false;
    if (!m_items.empty())
        m_items.pop_front();
}

QList<ReportItem> ReportQueue::items() const
{
    QMutexLocker lock(&m_mutex);
    QList<ReportItem> copy;
    copy.reserve(int(m_items.size()));
    for (const Entry &e : m_items)
        copy.append(e.item);
    return copy;
}

void ReportQueue::limitToQueued()
{
    QMutexLocker lock(&m_mutex);
    m_limit = m_next - 1;
}

void ReportQueue::liftLimit()
{
    QMutexLocker lock(&m_mutex);
    m_limit = ~quint64(0);
}

bool ReportQueue::sleepIfEmpty()
{
    QMutexLocker lock(&m_mutex);
    m_workerAsleep = m_items.empty() || m_items.front().number > m_limit;
    return m_workerAsleep;
}

void ReportQueue::awake()
{
    QMutexLocker lock(&m_mutex);
    m_workerAsleep = false;
}

// --- DataThread ----------------------------------------------------------

DataThread::DataThread(QObject *parent)
    : Thread(parent)
{
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, this, &DataThread::onDeviceOutEvent);
}

DataThread::~DataThread()
{
    // Before this part of the object goes: the loop calls process().
    stop();
    PathTurn::leave(m_turnPath, this);
}

void DataThread::aboutToStart()
{
    PathTurn::leave(m_turnPath, this);
    m_turnPath = path();
    if (!m_turnPath.isEmpty())
        PathTurn::join(m_turnPath, this);
}

void DataThread::run()
{
    // A worker that still drains the reports of a released manager for this
    // path ends before this one sends or reads anything.
    const QString turnPath = m_turnPath;
    if (turnPath.isEmpty() || PathTurn::wait(turnPath, this, [this] { return stopRequested(); }))
        Thread::run();
    PathTurn::leave(turnPath, this);
}

void DataThread::interruptStep()
{
    m_input.wake();
    // A stop ends the wait for this worker's turn too.
    PathTurn::wakeWaiters();
}

void DataThread::setPath(const QString &name)
{
    m_path.set(name);
}

QString DataThread::path() const
{
    return m_path.get();
}

void DataThread::queueReport(const unsigned char *data, int type, bool delay, int frame)
{
    if (m_queue.push(data, type, delay, frame))
        m_input.wakeOrHold();
}

QList<ReportItem> DataThread::pendingReports() const
{
    return m_queue.items();
}

void DataThread::stopAfterDrain(int maxMs)
{
    if (state() == 0)
        return;
    m_queue.limitToQueued();
    m_drainLeftMs = qMax(0, maxMs);
    m_drainHandles.set(handleMap.find(path()).value_or(HidHandles()));
    m_draining = true;
    // A paused worker sends nothing: it ends at once.
    if (state() == 2)
        requestStop();
    m_input.wake();
}

namespace {

// Released workers that may still drain; GUI thread only. Never destroyed:
// it is read after main's other objects have gone.
QList<QPointer<DataThread>> &releasedWorkers()
{
    static auto *workers = new QList<QPointer<DataThread>>;
    return *workers;
}

} // namespace

void DataThread::release(DataThread *worker, int maxMs)
{
    if (!worker)
        return;
    QList<QPointer<DataThread>> &workers = releasedWorkers();
    workers.removeAll(QPointer<DataThread>());
    workers.append(worker);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->stopAfterDrain(maxMs);
    if (!worker->isRunning())
        worker->deleteLater();
}

void DataThread::awaitReleased()
{
    const QList<QPointer<DataThread>> workers = std::exchange(releasedWorkers(), {});
    const QDeadlineTimer ceiling(quitCeilingMs);
    for (const QPointer<DataThread> &worker : workers) {
        if (!worker)
            continue;
        // Drains run side by side: while one is waited for, the others go on.
        quint64 sent = worker->m_sentCount;
        while (worker->m_draining) {
            const bool last = ceiling.remainingTime() <= QuietLimitMs;
            if (worker->wait(last ? ceiling : QDeadlineTimer(QuietLimitMs)))
                break;
            if (last) {
                qWarning().noquote() << "quit: the workers not done after" << quitCeilingMs << "ms in all; that of"
                                     << worker->path() << "stopped with" << worker->pendingReports().size()
                                     << "reports unsent";
                break;
            }
            const quint64 now = worker->m_sentCount;
            if (now == sent) {
                qWarning().noquote() << "quit: the worker of" << worker->path() << "sent nothing for" << QuietLimitMs
                                     << "ms; stopped with" << worker->pendingReports().size() << "reports unsent";
                break;
            }
            sent = now;
        }
        // Joins a worker stopped in its drain, after its step.
        delete worker.data();
    }
}

void DataThread::onDeviceOutEvent(QVariant value)
{
    const QString name = value.toString();
    if (name != path() || state() != 1)
        return;
    qDebug().noquote() << QStringLiteral("收到广播：CUSTOM_EVENT_DEVICE_OUT") << name;
    stop();
}

bool DataThread::drainOver(const QString &devName) const
{
    if (!m_draining)
        return false;
    if (m_queue.isEmpty() || m_drainLeftMs <= 0)
        return true;
    // Gone, or plugged in again under its name: not the device the reports were for.
    const HidHandles handles = m_drainHandles.get();
    return (!handles.first && !handles.second) || handleMap.find(devName).value_or(HidHandles()) != handles;
}

bool DataThread::mayIdle() const
{
    // A wake-up given for these may have been taken by a pause of this step.
    return !stopRequested() && !pauseRequested() && !m_draining;
}

void DataThread::pauseFor(int ms)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || stopRequested())
            return;
        m_input.sleep(int(left));
    }
}

void DataThread::process()
{
    const QString devName = path();
    if (devName != m_namedFor) {
        m_namedFor = devName;
        nameCurrentThread(QStringLiteral("data ") + devName);
    }
    if (drainOver(devName)) {
        m_draining = false;
        m_queue.liftLimit();
        requestStop();
        return;
    }
    if (isSuspended) {
        pauseFor(IdleMs);
        return;
    }

    int pauseMs = 0;
    if (handleMap.contains(devName) && Clock::now() >= m_sendAfter && sendHead(devName, pauseMs)) {
        // The device's reply, if one comes, ends the wait after the pauses.
        m_pauseUntil = Clock::now() + std::chrono::milliseconds(pauseMs);
        m_sendAfter = m_pauseUntil + std::chrono::milliseconds(ReadTimeoutMs);
        if (m_draining)
            m_drainLeftMs -= pauseMs + ReadTimeoutMs;
        if (isSuspended) {
            pauseFor(IdleMs);
            return;
        }
    }

    unsigned char reply[ReportBytes] = {};
    const int read = readInput(devName, reply);
    if (read == 0)
        return;
    if (read < 0) {
        // No second handle, or a failed read: the device is gone and its
        // removal stops us soon. Idle meanwhile instead of spinning.
        const auto handles = handleMap.find(devName);
        if ((handles && handles->second) || !m_queue.isEmpty()) {
            pauseFor(IdleMs);
        } else if (mayIdle() && m_queue.sleepIfEmpty()) {
            m_input.sleep(m_idleWaitMs);
            m_queue.awake();
        }
        return;
    }
    m_sendAfter = m_pauseUntil; // the reply ends the wait for it, not the pause
    if (!decodeReply(reply, devName))
        pauseFor(IdleMs);
}

int DataThread::readInput(const QString &devName, unsigned char *reply)
{
    // What is in already, without waiting.
    if (m_mayHoldInput) {
        HidBorrow second = handleMap.borrow(devName, HidSlot::Second);
        if (!second)
            return -1;
        const int read = hid_read_timeout(second.handle(), reply, ReportBytes, 0);
        if (read != 0)
            return read;
        m_mayHoldInput = false;
    }
    // Then sleep: with a report queued, until it may go (queuing more does
    // not cut that short); with none, until one is queued.
    for (;;) {
        const bool queued = !m_queue.isEmpty() && handleMap.contains(devName);
        if (!queued && !mayIdle())
            return 0; // the step ends, and with it the loop or the drain
        int timeout = m_idleWaitMs;
        if (queued) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_sendAfter - Clock::now()).count();
            if (left <= 0)
                return 0;
            timeout = int(left);
        }
        if (!queued && !m_queue.sleepIfEmpty())
            return 0; // queued meanwhile: send it
        const InputWait::Result result = m_input.waitForInput(devName, HidSlot::Second, timeout);
        if (!queued)
            m_queue.awake();
        // A doorbell rings for whatever came since the last sleep, until it is
        // read: only a sleep that ended without it leaves nothing unread.
        m_mayHoldInput = result != InputWait::TimedOut && result != InputWait::Woken;
        switch (result) {
        case InputWait::Input: {
            if (isSuspended)
                return 0; // read once awake
            HidBorrow second = handleMap.borrow(devName, HidSlot::Second);
            return second ? hid_read_timeout(second.handle(), reply, ReportBytes, 0) : -1;
        }
        case InputWait::Woken:
            if (queued && !stopRequested() && !pauseRequested())
                continue;
            return 0;
        case InputWait::TimedOut:
            return 0;
        case InputWait::Failed:
            return -1;
        case InputWait::NoDoorbell: {
            HidBorrow second = handleMap.borrow(devName, HidSlot::Second);
            return second ? hid_read_timeout(second.handle(), reply, ReportBytes,
                                             queued ? timeout : PollReadTimeoutMs)
                          : -1;
        }
        }
        return 0;
    }
}

bool DataThread::sendHead(const QString &devName, int &pauseMs)
{
    ReportItem item;
    if (!m_queue.head(item))
        return false;
    int result = 0;
    bool attempted = false;
    if (item.type == ReportItem::Feature) {
        if (HidBorrow first = handleMap.borrow(devName, HidSlot::First)) {
            attempted = true;
            result = hid_send_feature_report(first.handle(), item.data.data(), ReportBytes);
            pauseMs += FeaturePauseMs;
        }
    } else if (item.type == ReportItem::Output) {
        if (HidBorrow second = handleMap.borrow(devName, HidSlot::Second)) {
            attempted = true;
            result = hid_write(second.handle(), item.data.data(), ReportBytes);
        }
    }
    m_queue.popHead();
    ++m_sentCount;
    if (attempted && result < 0)
        reportSendFailure(item);
    if (item.delay)
        pauseMs += DelayMs;
    return true;
}

void DataThread::reportSendFailure(const ReportItem &item)
{
    // The device acknowledges 03 xx .. with 83 xx ..: the bytes after the report id, echoed.
    const auto &d = item.data;
    if (d[1] != 0x03)
        return;
    if (d[2] == 0x05) {
        switch (d[3]) {
        case 0x80:
            emit deviceWriteCheck(false, d[6]);
            break;
        case 0x81:
            emit deviceWriteDataState(false);
            break;
        case 0x82:
            emit deviceWriteMacroState(false);
            break;
        default:
            break;
        }
    } else if (d[2] == 0x09) {
        emit deviceRibbonState(false);
    }
}

bool DataThread::decodeReply(const unsigned char *r, const QString &devName)
{
    if (r[0] == 0x03 && r[1] == 0x17) {
        decodeKeyState(r + 2, devName);
        return true;
    }
    if (r[0] != 0x83)
        return false;
    switch (r[1]) {
    case 0x05:
        if (r[2] < 0x80 || r[2] > 0x84 || r[2] == 0x83)
            return false;
        decodeAcknowledgement(r);
        return true;
    case 0x07:
        if (r[2] != 0xE3)
            return false;
        decodeStatus(r);
        return true;
    case 0x09:
        emit deviceRibbonState(r[7] == 0x88);
        return true;
    case 0x0A:
    case 0x18:
    case 0x80:
        return true; // answers nobody waits for
    default:
        return false;
    }
}

void DataThread::decodeAcknowledgement(const unsigned char *r)
{
    const unsigned char answer = r[7];
    switch (r[2]) {
    case 0x80:
        if (answer == 0x08 || answer == 0xF8)
            emit deviceWriteCheck(answer == 0x08, r[5]);
        break;
    case 0x81:
        if (answer == 0x68)
            emit deviceWriteData(r[4] + 1, r[5]);
        else if (answer == 0x18 || answer == 0xF8)
            emit deviceWriteDataState(answer == 0x18);
        break;
    case 0x82:
        if (answer == 0x68)
            emit deviceWriteMacro(r[6] + 1);
        else if (answer == 0x28 || answer == 0xF8)
            emit deviceWriteMacroState(answer == 0x28);
        break;
    case 0x84:
        emit onDataIn(r[3], r[4], r[5] >> 7);
        break;
    default:
        break;
    }
}

void DataThread::decodeStatus(const unsigned char *r)
{
    if (r[3] == 0x10 || r[3] == 0x00)
        emit deviceWinLock(r[3] == 0x10);
    if (r[6] == 0 && r[7] == 0 && r[8] == 0)
        return;
    const QString pid = HidLink::pidText(r[5], r[4]);
    if (r[6] != 0)
        emit deviceDongleState(pid, r[6]);
    if (r[7] != 0 || r[8] != 0)
        emit deviceBatteryState(pid, r[7], r[8]);
}

void DataThread::decodeKeyState(const unsigned char *bitmap, const QString &devName)
{
    // A cleared bit is a pressed key. Each key reports its own change, so a
    // key released while another of its byte is held is released at once.
    for (int i = 0; i < int(m_pressed.size()); ++i) {
        const unsigned char pressed = static_cast<unsigned char>(~bitmap[i]);
        unsigned char changed = pressed ^ m_pressed[i];
        if (!changed)
            continue;
        m_pressed[i] = pressed;
        for (int bit = 0; changed; ++bit, changed >>= 1) {
            if (changed & 1)
                emit keyStateChanged(devName, i + 21 * bit, (pressed >> bit) & 1 ? 0 : 1);
        }
    }
}
