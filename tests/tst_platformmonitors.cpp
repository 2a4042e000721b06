// The device arrival and removal monitor (udev) and the suspend and resume
// monitor (logind): what they report, and that each starts, or stays inert
// with one log line, on a machine without devices, udev daemon or system bus.

#include "quortest.h"

#include "logcapture.h"

#include "platform/devicemonitor.h"
#include "platform/powermonitor.h"

#include <QSignalSpy>

namespace {

int warningsAbout(const QuorTest::LogCapture &log, const QString &what)
{
    int n = 0;
    for (const QString &line : log.messages())
        n += line.startsWith(what) ? 1 : 0;
    return n;
}

} // namespace

class TestPlatformMonitors : public QObject
{
    Q_OBJECT

private slots:
    void idsFromDevpath_data()
    {
        QTest::addColumn<QByteArray>("devpath");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("pid");
        QTest::newRow("USB interface")
            << QByteArray("/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.2/0003:3A7E:0140.0007/hidraw/hidraw3")
            << true << "3A7E" << "0140";
        QTest::newRow("behind a hub, lower-case hex")
            << QByteArray("/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4:1.0/0003:3a7e:0d0a.001F/hidraw/hidraw12")
            << true << "3A7E" << "0D0A";
        QTest::newRow("Bluetooth")
            << QByteArray("/devices/virtual/misc/uhid/0005:3A7E:0150.0009/hidraw/hidraw5") << true << "3A7E" << "0150";
        QTest::newRow("no HID parent") << QByteArray("/devices/virtual/misc/hidraw0") << false << "" << "";
        QTest::newRow("USB path only") << QByteArray("/devices/pci0000:00/0000:00:14.0/usb1/1-2") << false << ""
                                       << "";
        QTest::newRow("empty") << QByteArray() << false << "" << "";
    }

    void idsFromDevpath()
    {
        QFETCH(QByteArray, devpath);
        QFETCH(bool, found);
        QFETCH(QString, vid);
        QFETCH(QString, pid);
        QString v;
        QString p;
        QCOMPARE(DeviceMonitor::idsFromDevpath(devpath, v, p), found);
        QCOMPARE(v, vid);
        QCOMPARE(p, pid);
    }

    void eventsBecomeArrivalsAndRemovals()
    {
        DeviceMonitor monitor;
        QSignalSpy arrived(&monitor, &DeviceMonitor::deviceArrived);
        QSignalSpy removed(&monitor, &DeviceMonitor::deviceRemoved);
        const QByteArray path("/devices/usb1/1-2/1-2:1.0/0003:3A7E:0201.0002/hidraw/hidraw1");
        monitor.handleEvent("add", path);
        monitor.handleEvent("change", path);
        monitor.handleEvent("bind", path);
        monitor.handleEvent("add", "/devices/virtual/misc/hidraw0");
        monitor.handleEvent("remove", path);
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.first(), QVariantList({"3A7E", "0201"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first(), QVariantList({"3A7E", "0201"}));
    }

    // Here no device comes and goes; whether udev is there or not, starting
    // works or leaves the monitor inert with one warning, and nothing breaks.
    void udevMonitorStarts()
    {
        QuorTest::LogCapture log;
        DeviceMonitor monitor;
        QSignalSpy arrived(&monitor, &DeviceMonitor::deviceArrived);
        const bool started = monitor.start();
        QCOMPARE(monitor.isActive(), started);
        QCOMPARE(monitor.start(), started);
        QCOMPARE(warningsAbout(log, "device monitor:"), started ? 0 : 1);
        QTest::qWait(50);
        QCOMPARE(arrived.size(), 0);
    }

    void powerEvents()
    {
        QuorTest::LogCapture log;
        PowerMonitor monitor;
        const bool started = monitor.start();
        QCOMPARE(monitor.isActive(), started);
        QCOMPARE(warningsAbout(log, "power monitor:"), started ? 0 : 1);

        QSignalSpy suspending(&monitor, &PowerMonitor::suspending);
        QSignalSpy resumed(&monitor, &PowerMonitor::resumed);
        monitor.prepareForSleep(true);
        QCOMPARE(suspending.size(), 1);
        QCOMPARE(resumed.size(), 0);
        monitor.prepareForSleep(false);
        QCOMPARE(resumed.size(), 1);
    }
};

QUOR_TEST_MAIN(TestPlatformMonitors)
#include "tst_platformmonitors.moc"
