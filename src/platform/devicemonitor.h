#pragma once
// Arrival and removal of HID devices, from a udev monitor on the hidraw
// subsystem read on the GUI thread. Each event names the device's vendor and
// product id as four upper-case hexadecimal digits; one device gives one event
// per interface node. Where udev cannot be reached the monitor stays inert and
// says so once in the log.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

class DeviceMonitor : public QObject
{
    Q_OBJECT

public:
    explicit DeviceMonitor(QObject *parent = nullptr);
    ~DeviceMonitor() override;

    // Starts listening; false (and inert) when no monitor could be set up.
    bool start();
    bool isActive() const { return m_monitor != nullptr; }

    // One uevent of a hidraw node: "add" reports an arrival, "remove" a
    // removal, anything else nothing; so does a path without ids.
    void handleEvent(const QByteArray &action, const QByteArray &devpath);

    // The ids of a hidraw node from its device path, whose HID parent is named
    // "<bus>:<vendor>:<product>.<instance>" in hexadecimal. The path still
    // holds them when the node is already gone. False when there is none.
    static bool idsFromDevpath(const QByteArray &devpath, QString &vid, QString &pid);

signals:
    void deviceArrived(const QString &vid, const QString &pid);
    void deviceRemoved(const QString &vid, const QString &pid);

private:
    void readEvents();
    void stop();

    struct udev *m_udev = nullptr;
    struct udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
