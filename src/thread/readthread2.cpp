/*
 * Runs a loop that takes input reports from one device and emits them as onDataIn. run() looks the
 * device name up anew on every pass and leaves the reading to readReport, which borrows the handle
 * only around a read. The atomic m_running ends the loop; whoever clears it also wakes m_input, or
 * the thread could sleep on until its read time-out.
 */
#include "thread/readthread2.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/quorbroadcast.h"
#include "thread/threadname.h"

#include <QDebug>

ReadThread2::ReadThread2()
    : QThread(nullptr)
{
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, this, &ReadThread2::onDeviceOutEvent);
}

ReadThread2::~ReadThread2()
{
    m_running = false;
    m_input.wake();
    wait();
}

void ReadThread2::setPath(const QString &name)
{
    m_path.set(name);
    m_input.wake();
}

QString ReadThread2::path() const
{
    return m_path.get();
}

void ReadThread2::stop()
{
    m_running = false;
    m_input.wake();
    exit(0);
}

void ReadThread2::onDeviceOutEvent(QVariant value)
{
    const QString name = value.toString();
    if (name != path() || !m_running)
        return;
    qDebug().noquote() << QStringLiteral("收到广播：CUSTOM_EVENT_DEVICE_OUT") << name;
    // The flag goes down before the wake; the other way round the loop could go back to sleep and
    // hold up wait().
    m_running = false;
    m_input.wake();
    wait();
}

void ReadThread2::run()
{
    QString namedFor;
    while (m_running) {
        if (isSuspended) {
            m_input.sleep(IdleMs);
            continue;
        }
        const QString devName = path();
        if (devName != namedFor) {
            namedFor = devName;
            nameCurrentThread(QStringLiteral("read ") + devName);
        }
        if (devName.isEmpty() || !handleMap.find(devName).value_or(HidHandles()).first) {
            m_input.sleep(m_readTimeoutMs);
            continue;
        }
        unsigned char report[65] = {};
        const int read = readReport(devName, report);
        if (read > 0 && m_running) {
            // Byte 1 packs two values: 0x83 gives type 3 and isFn 1.
            emit onDataIn(report[1] & 0x7F, report[2], report[1] >> 7);
        } else if (read < 0 && m_running) {
            // The device is gone; idle until its removal ends the loop.
            m_input.sleep(IdleMs);
        }
    }
}

int ReadThread2::readReport(const QString &devName, unsigned char *report)
{
    {
        HidBorrow first = handleMap.borrow(devName, HidSlot::First);
        if (!first)
            return -1;
        // A zero time-out takes a report that is already queued, so none lies unread during the
        // sleep below. The block ends the borrow before that sleep.
        const int read = hid_read_timeout(first.handle(), report, 65, 0);
        if (read != 0)
            return read;
    }
    switch (m_input.waitForInput(devName, HidSlot::First, m_readTimeoutMs)) {
    case InputWait::Input: {
        if (isSuspended)
            return 0; // read once awake
        HidBorrow first = handleMap.borrow(devName, HidSlot::First);
        return first ? hid_read_timeout(first.handle(), report, 65, 0) : -1;
    }
    case InputWait::Woken:
    case InputWait::TimedOut:
        return 0;
    case InputWait::Failed:
        return -1;
    case InputWait::NoDoorbell:
        break;
    }
    HidBorrow first = handleMap.borrow(devName, HidSlot::First);
    // With the default of 30000 ms this read lasts at most 2000 ms.
    return first ? hid_read_timeout(first.handle(), report, 65, qMin<int>(m_readTimeoutMs, PollReadTimeoutMs)) : -1;
}
