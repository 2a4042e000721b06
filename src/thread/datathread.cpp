#include "thread/datathread.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

// --- ReportQueue ---------------------------------------------------------

void ReportQueue::push(const unsigned char *data, int type, bool delay, int frame)
{
    if (!data)
        return;
    ReportItem item;
    std::memcpy(item.data.data(), data, ReportBytes);
    item.type = type;
    item.delay = delay;
    item.frame = frame;
    QMutexLocker lock(&m_mutex);
    m_items.push_back(item);
}

void ReportQueue::dropFrame(int frame)
{
    if (frame == 0)
        return;
    QMutexLocker lock(&m_mutex);
    const auto first = m_sending && !m_items.empty() ? m_items.begin() + 1 : m_items.begin();
    m_items.erase(std::remove_if(first, m_items.end(), [frame](const ReportItem &item) { return item.frame == frame; }),
                  m_items.end());
}

bool ReportQueue::head(ReportItem &item) const
{
    QMutexLocker lock(&m_mutex);
    if (m_items.empty() || m_sealedLeft == 0)
        return false;
    item = m_items.front();
    m_sending = true;
    return true;
}

bool ReportQueue::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.empty();
}

void ReportQueue::popHead()
{
    QMutexLocker lock(&m_mutex);
    m_sending = false;
    if (m_items.empty())
        return;
    m_items.pop_front();
    if (m_sealedLeft > 0)
        --m_sealedLeft;
}

void ReportQueue::seal()
{
    QMutexLocker lock(&m_mutex);
    if (m_sealedLeft < 0)
        m_sealedLeft = int(m_items.size());
}

bool ReportQueue::drained() const
{
    QMutexLocker lock(&m_mutex);
    return m_sealedLeft == 0;
}

QList<ReportItem> ReportQueue::items() const
{
    QMutexLocker lock(&m_mutex);
    QList<ReportItem> copy;
    copy.reserve(int(m_items.size()));
    for (const ReportItem &item : m_items)
        copy.append(item);
    return copy;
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
    m_queue.push(data, type, delay, frame);
}

QList<ReportItem> DataThread::pendingReports() const
{
    return m_queue.items();
}

void DataThread::stopAfterDrain(int maxMs)
{
    m_drainDeadline.set(QDeadlineTimer(qMax(0, maxMs)));
    m_drainHandles.set(handleMap.find(path()).value_or(HidHandles{}));
    m_queue.seal();
    m_draining = true;
    // A paused worker sends nothing: it ends at once.
    if (state() == 2)
        requestStop();
}

void DataThread::onDeviceOutEvent(QVariant value)
{
    const QString name = value.toString();
    if (name != path() || state() != 1)
        return;
    qDebug().noquote() << QStringLiteral("收到广播：CUSTOM_EVENT_DEVICE_OUT") << name;
    stop();
}

void DataThread::process()
{
    const QString devName = path();
    if (m_draining && drainOver(devName)) {
        requestStop();
        return;
    }
    if (isSuspended) {
        msleep(IdleMs);
        return;
    }
    if (!m_sinceActivity.isValid())
        m_sinceActivity.start();

    if (handleMap.contains(devName)) {
        if (sendHead(devName))
            m_sinceActivity.start();
        if (isSuspended) {
            msleep(IdleMs);
            return;
        }
    }

    HidBorrow second = handleMap.borrow(devName, HidSlot::Second);
    if (!second) {
        msleep(IdleMs);
        return;
    }
    unsigned char reply[ReportBytes] = {};
    const int read = hid_read_timeout(second.handle(), reply, ReportBytes, readTimeout());
    second.release();
    if (read == 0)
        return;
    if (read < 0) {
        // A failed read means the device is gone; its removal stops us soon.
        // Idle meanwhile instead of spinning on the dead handle.
        msleep(IdleMs);
        return;
    }
    m_sinceActivity.start();
    if (!decodeReply(reply, devName))
        msleep(IdleMs);
}

bool DataThread::drainOver(const QString &devName) const
{
    if (m_queue.drained() || m_drainDeadline.get().hasExpired())
        return true;
    const HidHandles handles = m_drainHandles.get();
    return (!handles.first && !handles.second) || handleMap.find(devName).value_or(HidHandles{}) != handles;
}

int DataThread::readTimeout() const
{
    if (!m_queue.isEmpty() || m_sinceActivity.elapsed() < BusyWindowMs)
        return ReadTimeoutMs;
    return IdleReadTimeoutMs;
}

bool DataThread::sendHead(const QString &devName)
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
            first.release();
            msleep(FeaturePauseMs);
        }
    } else if (item.type == ReportItem::Output) {
        if (HidBorrow second = handleMap.borrow(devName, HidSlot::Second)) {
            attempted = true;
            result = hid_write(second.handle(), item.data.data(), ReportBytes);
        }
    }
    m_queue.popHead();
    if (attempted && result < 0)
        reportSendFailure(item);
    if (item.delay)
        msleep(DelayMs);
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
