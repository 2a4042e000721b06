#pragma once
// Suspend and resume of the system, from logind's PrepareForSleep(bool) signal
// on the system D-Bus. Where there is no system bus the monitor stays inert
// and says so once in the log.

#include <QObject>

class PowerMonitor : public QObject
{
    Q_OBJECT

public:
    explicit PowerMonitor(QObject *parent = nullptr);

    // Subscribes to the signal; false (and inert) without a system bus.
    bool start();
    bool isActive() const { return m_active; }

public slots:
    // logind's signal: true just before the system sleeps, false once it woke.
    void prepareForSleep(bool sleeping);

signals:
    void suspending();
    void resumed();

private:
    bool m_active = false;
};
