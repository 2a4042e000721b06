#pragma once
// Reads the input reports a keyboard or mouse sends on its first handle when a
// key bound to a host function is pressed, and hands each to its owner.

#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>

#include "core/guarded.h"

class ReadThread2 : public QThread
{
    Q_OBJECT

public:
    static constexpr int IdleMs = 10;
    static constexpr int DefaultReadTimeoutMs = 2000;

    ReadThread2();
    // Ends the loop and waits for the read in progress.
    ~ReadThread2() override;

    // The device name whose handleMap entry holds the handles; the reader idles
    // while it is empty.
    void setPath(const QString &name);
    QString path() const;
    // Ends the loop after the read in progress, without waiting. A stopped
    // reader cannot be started again.
    void stop();

    // Handler of the device-out event: for its own device, ends the loop and
    // waits until it has returned, so the poster may close the handles.
    void onDeviceOutEvent(QVariant value);

    // How long one read waits for a report.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }

signals:
    void onDataIn(int type, int hidCode, int isFn);

protected:
    void run() override;

private:
    std::atomic<bool> m_running{true};
    std::atomic<int> m_readTimeoutMs{DefaultReadTimeoutMs};
    Guarded<QString> m_path;
};
