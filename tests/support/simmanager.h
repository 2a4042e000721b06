#pragma once
// A keyboard or mouse manager on a simulated device, and the reports it sent
// as "F 02 01 00 .." lines. Header only: it needs the simulated devices,
// which only the test programs link.

#include <QStringList>
#include <QtTest>

#include <algorithm>

#include "core/device.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "manager/devicemanager.h"
#include "manager/keydevicemanager.h"
#include "thread/datathread.h"

#include "simhid.h"
#include "simmodels.h"

namespace QuorTest {

// A plugged and opened device record of that kind and model.
inline Device pluggedDevice(const SimHid::DevicePtr &sim, int type, int model)
{
    SimHid::plug(sim);
    Device d;
    d.name = QStringLiteral("dev-%1").arg(sim->productId(), 4, 16, QLatin1Char('0'));
    d.type = type;
    d.model = model;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
    if (HidLink::openDevice(d) != HidLink::OpenResult::Opened)
        qWarning() << "could not open" << d.name;
    d.opened = true;
    return d;
}

// "F 02 01 00 .." or "O 00 03 ..": the kind and the bytes up to the last non-zero one.
inline QString describeReport(SimHid::Kind kind, const QByteArray &bytes)
{
    QByteArray b = bytes;
    while (b.size() > 1 && b.endsWith('\0'))
        b.chop(1);
    return QStringLiteral("%1 %2").arg(kind == SimHid::Kind::Feature ? "F" : "O",
                                       QString::fromLatin1(b.toHex(' ').toUpper()));
}

inline QStringList describedReports(const SimHid::DevicePtr &d)
{
    QStringList list;
    for (const SimHid::Record &r : d->transcript()) {
        if (r.bytes.size() != ReportBytes)
            list << QStringLiteral("bad length %1").arg(r.bytes.size());
        list << describeReport(r.kind, r.bytes);
    }
    return list;
}

// The managers' status polls ("F 02 07", "O 00 03 07 E3"): their timer sends
// them every few seconds whatever a test does, so on a slow machine they fall
// between the reports a test is about.
inline bool isStatusPoll(const QString &described)
{
    return described == QLatin1String("F 02 07") || described == QLatin1String("O 00 03 07 E3");
}

inline QStringList withoutPolls(QStringList described)
{
    described.erase(std::remove_if(described.begin(), described.end(), isStatusPoll), described.end());
    return described;
}

// The step (0x80 check, 0x81 data, 0x82 macros: the last of every write) of
// the last acknowledged on-board write report the device received; 0 when
// it received none.
inline int lastWriteStep(const SimHid::DevicePtr &d)
{
    int step = 0;
    for (const SimHid::Record &r : d->transcript()) {
        if (r.bytes.size() > 3 && r.bytes.startsWith(QByteArray::fromHex("000305")))
            step = static_cast<unsigned char>(r.bytes.at(3));
    }
    return step;
}

// Whether the manager's on-board writes are under way: the first write after
// opening, a step awaiting the device's reply, or a write queued behind it.
struct WriteProbe : KeyDeviceManager
{
    static bool busy(const KeyDeviceManager &m)
    {
        return m.*(&WriteProbe::initialWritePending) || (m.*(&WriteProbe::writeBusy))()
            || !(m.*(&WriteProbe::pendingWrites)).isEmpty();
    }
};

inline bool onboardWriteBusy(const KeyDeviceManager &m)
{
    return WriteProbe::busy(m);
}

// Sends a marker and waits until it arrived: every report queued before it
// was sent by then. The marker and the status polls are left out. Each call's
// marker is its own: one that an earlier call found already in the transcript
// and then did not wait for may arrive after a clearing, before the reports
// this call is about.
inline QStringList settledReports(DeviceManager &m, const SimHid::DevicePtr &d)
{
    static unsigned char serial = 0;
    serial = serial == 0xFF ? 1 : serial + 1;
    unsigned char marker[ReportBytes] = {0x00, 0x03, 0x7F, serial};
    m.sendReport(marker, ReportItem::Output, false);
    const QString mine = QStringLiteral("O 00 03 7F %1").arg(serial, 2, 16, QLatin1Char('0')).toUpper();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(describedReports(d).contains(mine), 10000); }();
    QStringList list = withoutPolls(describedReports(d));
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const QString &r) { return r.startsWith(QLatin1String("O 00 03 7F")); }),
               list.end());
    return list;
}

// The reports `send` queues, read off the worker's held queue, each with
// " |pause" when the worker pauses after it. The worker is held by
// suspension while they are read, then goes on and sends them.
template <typename Send>
QStringList queuedReports(DeviceManager &m, Send send)
{
    isSuspended = true;
    QTest::qWait(DataThread::IdleMs + 20);
    send();
    QStringList list;
    if (DataThread *worker = m.currentWorker()) {
        for (const ReportItem &r : worker->pendingReports()) {
            const QByteArray bytes(reinterpret_cast<const char *>(r.data.data()), ReportBytes);
            list << describeReport(r.type == ReportItem::Feature ? SimHid::Kind::Feature : SimHid::Kind::Output, bytes)
                        + (r.delay ? QStringLiteral(" |pause") : QString());
        }
    }
    isSuspended = false;
    return list;
}

} // namespace QuorTest
