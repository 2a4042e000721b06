/*
 * Turns udev's events for hidraw nodes into arrival and removal signals. start() sets up the
 * monitor and a notifier on its socket; from then on the event loop calls readEvents(), which
 * passes each event's action and path to handleEvent(), where the ids are taken from the path.
 * stop() undoes a whole or a half-made start.
 */
#include "platform/devicemonitor.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <libudev.h>

DeviceMonitor::DeviceMonitor(QObject *parent)
    : QObject(parent)
{
}

DeviceMonitor::~DeviceMonitor()
{
    stop();
}

bool DeviceMonitor::start()
{
    // A second start keeps the running monitor, so no device is reported twice.
    if (m_monitor)
        return true;
    m_udev = udev_new();
    // Events from the udev daemon, not the kernel: by then the node's access
    // rights have been set, so it can be opened.
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The checks run in order and stop at the first failure, so no udev call gets a null monitor.
    // The filter is added before receiving is enabled, so that it holds from the first event on.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0 || udev_monitor_get_fd(m_monitor) < 0) {
        qWarning() << "device monitor: udev is not available, devices plugged in or out later go unnoticed";
        stop();
        return false;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceMonitor::readEvents);
    return true;
}

void DeviceMonitor::stop()
{
    // The notifier goes first, since releasing the monitor closes the socket it watches. The
    // pointers are cleared so that stop() can run again and isActive() turns false.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

void DeviceMonitor::readEvents()
{
    // The socket is non-blocking: take everything that is queued.
    while (struct udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const char *action = udev_device_get_action(device);
        const char *devpath = udev_device_get_devpath(device);
        // The strings belong to the device, so they are copied and used before it is released
        // below.
        if (action && devpath)
            handleEvent(QByteArray(action), QByteArray(devpath));
        udev_device_unref(device);
    }
}

void DeviceMonitor::handleEvent(const QByteArray &action, const QByteArray &devpath)
{
    QString vid;
    QString pid;
    if (!idsFromDevpath(devpath, vid, pid))
        return;
    if (action == "add")
        emit deviceArrived(vid, pid);
    else if (action == "remove")
        emit deviceRemoved(vid, pid);
}

bool DeviceMonitor::idsFromDevpath(const QByteArray &devpath, QString &vid, QString &pid)
{
    // Matches a whole path part: "0003:1a2b:00ff.0004" gives vendor "1A2B" and product "00FF". The
    // bus in front is checked for its form but not captured.
    static const QRegularExpression hidParent(
        QStringLiteral("^[0-9A-Fa-f]{4}:([0-9A-Fa-f]{4}):([0-9A-Fa-f]{4})\\.[0-9A-Fa-f]+$"));
    const QStringList parts = QString::fromLatin1(devpath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The nearest HID parent is the one of this node.
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        const QRegularExpressionMatch match = hidParent.match(*it);
        if (match.hasMatch()) {
            vid = match.captured(1).toUpper();
            pid = match.captured(2).toUpper();
            return true;
        }
    }
    // `vid` and `pid` are left as they were.
    return false;
}
