#pragma once
// Holds a manager's worker inside the simulated device's write of a marker
// report, so that what is queued behind it can be read with its flags before
// anything of it is sent. Header only: it needs the simulated devices.

#include <QSemaphore>
#include <QtTest>

#include <memory>

#include "manager/devicemanager.h"
#include "thread/datathread.h"
#include "simhid.h"

class HeldWorker
{
public:
    HeldWorker(DeviceManager &manager, const SimHid::DevicePtr &device)
        : m_manager(manager)
        , m_gate(std::make_shared<QSemaphore>())
    {
        const std::shared_ptr<QSemaphore> gate = m_gate;
        device->model().on(SimHid::Kind::Output, SimHid::bytes("00 03 7E", 3),
                           [gate](SimHid::SimDevice &, const SimHid::Record &) { gate->acquire(); });
        const QByteArray marker = SimHid::bytes("00 03 7E");
        manager.sendReport(reinterpret_cast<const unsigned char *>(marker.constData()), ReportItem::Output, false);
        [&] { QTRY_VERIFY(held(device)); }();
    }
    ~HeldWorker() { release(); }

    // What waits behind the held marker, in order.
    QList<ReportItem> queued() const
    {
        QList<ReportItem> items = m_manager.currentWorker()->pendingReports();
        if (!items.isEmpty())
            items.removeFirst();
        return items;
    }
    void release()
    {
        if (!m_released)
            m_gate->release(1000);
        m_released = true;
    }

private:
    static bool held(const SimHid::DevicePtr &device)
    {
        const QList<SimHid::Record> records = device->transcript();
        return !records.isEmpty() && records.last().bytes.startsWith(SimHid::bytes("00 03 7E", 3));
    }

    DeviceManager &m_manager;
    std::shared_ptr<QSemaphore> m_gate;
    bool m_released = false;
};
