#include "thread/readthread2.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/quorbroadcast.h"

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
    wait();
}

void ReadThread2::setPath(const QString &name)
{
    m_path.set(name);
}

QString ReadThread2::path() const
{
    return m_path.get();
}

void ReadThread2::stop()
{
    m_running = false;
    exit(0);
}

void ReadThread2::onDeviceOutEvent(QVariant value)
{
    const QString name = value.toString();
    if (name != path() || !m_running)
        return;
    qDebug().noquote() << QStringLiteral("收到广播：CUSTOM_EVENT_DEVICE_OUT") << name;
    m_running = false;
    wait();
}

void ReadThread2::run()
{
    while (m_running) {
        const QString devName = isSuspended ? QString() : path();
        HidBorrow first;
        if (!devName.isEmpty())
            first = handleMap.borrow(devName, HidSlot::First);
        if (!first) {
            msleep(IdleMs);
            continue;
        }
        unsigned char report[65] = {};
        const int read = hid_read_timeout(first.handle(), report, sizeof report, m_readTimeoutMs);
        first.release();
        if (read > 0 && m_running) {
            emit onDataIn(report[1] & 0x7F, report[2], report[1] >> 7);
        } else if (read < 0) {
            // The device is gone; idle until its removal ends the loop.
            msleep(IdleMs);
        }
    }
}
