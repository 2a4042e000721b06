#pragma once
// Reads the input reports a keyboard or mouse sends on its first handle when a
// key bound to a host function is pressed, and hands each to its owner.
//
// Between reports it sleeps in the kernel on the first handle's doorbell
// (platform/hiddoorbell.h) beside its own wake-up, which a new path, stop()
// and the device-out event give: a report is read the moment it arrives, and
// a stop ends the sleep at once. Without a handle it sleeps until woken or
// its read time-out has passed, then looks again; where no doorbell can be
// had it reads with that time-out instead.

#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>

#include "core/guarded.h"
#include "thread/inputwait.h"

class ReadThread2 : public QThread
{
    Q_OBJECT

public:
    static constexpr int IdleMs = 100;   // after a failed read, and while suspended
    // Longest sleep before the reader looks its handle up again; everything
    // that needs it sooner wakes it.
    static constexpr int DefaultReadTimeoutMs = 30000;
    // Without a doorbell: at most this long in one read, which nothing cuts short.
    static constexpr int PollReadTimeoutMs = 2000;

    ReadThread2();
    // Ends the loop and waits for it.
    ~ReadThread2() override;

    // The device name whose handleMap entry holds the handles; the reader idles
    // while it is empty.
    void setPath(const QString &name);
    QString path() const;
    // Ends the loop at once, without waiting for the thread. A stopped reader
    // cannot be started again.
    void stop();

    // Handler of the device-out event: for its own device, ends the loop and
    // waits until it has returned, so the poster may close the handles.
    void onDeviceOutEvent(QVariant value);

    // Longest sleep before the reader looks its handle up again (without a
    // doorbell, the time-out of one read, PollReadTimeoutMs at most).
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }

signals:
    void onDataIn(int type, int hidCode, int isFn);

protected:
    void run() override;

private:
    // The next report into `report`: its length, 0 when none came, -1 when
    // the read failed or the handle is gone.
    int readReport(const QString &devName, unsigned char *report);

    std::atomic<bool> m_running{true};
    std::atomic<int> m_readTimeoutMs{DefaultReadTimeoutMs};
    Guarded<QString> m_path;
    InputWait m_input;
};
