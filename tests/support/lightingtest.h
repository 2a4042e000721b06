#pragma once
// What the lighting tests share: a manager attached to a simulated device
// without setDevice, and a worker held inside the device's write of a marker
// report, so that what is queued behind it can be read with its flags before
// anything of it is sent. Header only: it needs the simulated devices.

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

#include "core/hidlink.h"
#include "core/product.h"
#include "manager/devicemanager.h"
#include "manager/keydevicemanager.h"
#include "thread/datathread.h"
#include "simhid.h"
#include "simmodels.h"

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
        // Finer than QTRY's 50 ms steps: tests hold a worker many times.
        QElapsedTimer clock;
        clock.start();
        while (!held(device) && clock.elapsed() < 5000)
            QThread::msleep(1);
        [&] { QVERIFY(held(device)); }();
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

namespace LightingTest {

// Records the waits instead of sleeping through them, unless real waits are asked for.
template <typename Manager>
class Open : public Manager
{
public:
    QList<int> waits;
    bool realWaits = false;

    // Written and free to take colour frames.
    Open() { setWriteFlags(false, false); }
    void setWriteFlags(bool initialPending, bool onboardRunning)
    {
        if constexpr (std::is_base_of_v<KeyDeviceManager, Manager>) {
            this->initialWritePending = initialPending;
            this->onboardWriteRunning = onboardRunning;
        } else {
            Q_UNUSED(initialPending)
            Q_UNUSED(onboardRunning)
        }
    }

    void waitMs(int ms) override
    {
        waits << ms;
        if (realWaits)
            Manager::waitMs(ms);
        else
            QCoreApplication::processEvents();
    }
    bool ribbonAck() const
    {
        if constexpr (std::is_base_of_v<KeyDeviceManager, Manager>)
            return this->ribbonSuccess;
        return false;
    }
    void setRibbonAck(bool set)
    {
        if constexpr (std::is_base_of_v<KeyDeviceManager, Manager>)
            this->ribbonSuccess = set;
        else
            Q_UNUSED(set)
    }
};

inline SimHid::DevicePtr simulated(int type)
{
    return type == DeviceType::Keyboard ? SimHid::keyboard(0x0140) : type == DeviceType::Mouse ? SimHid::mouse(0x0141) : SimHid::headset(0x0142);
}

// The manager of a plugged and opened device, reached without setDevice.
template <typename Manager>
std::unique_ptr<Open<Manager>> attached(const SimHid::DevicePtr &sim, int type, int model)
{
    SimHid::plug(sim);
    auto m = std::make_unique<Open<Manager>>();
    Device &d = m->device;
    d.name = QStringLiteral("dev-%1").arg(sim->productId(), 4, 16, QLatin1Char('0'));
    d.type = type;
    d.model = model;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
    d.width = 200;
    d.height = 100;
    if (HidLink::openDevice(d) != HidLink::OpenResult::Opened)
        qWarning() << "could not open" << d.name;
    return m;
}

} // namespace LightingTest
