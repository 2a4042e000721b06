/*
 * Subscribes to logind's sleep signal and passes its flag on as suspending or resumed. Nothing is
 * emitted from the bus until start() has succeeded.
 */
#include "platform/powermonitor.h"

#include <QDBusConnection>
#include <QDebug>

PowerMonitor::PowerMonitor(QObject *parent)
    : QObject(parent)
{
}

bool PowerMonitor::start()
{
    // A second subscription would deliver each change twice; after a failure, calling again makes
    // a new attempt.
    if (m_active)
        return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    m_active = bus.isConnected()
        && bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
    if (!m_active)
        qWarning() << "power monitor: no system bus, suspend and resume go unnoticed";
    return m_active;
}

void PowerMonitor::prepareForSleep(bool sleeping)
{
    if (sleeping)
        emit suspending();
    else
        emit resumed();
}
