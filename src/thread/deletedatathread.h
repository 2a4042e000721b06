#pragma once
// Erase step of a firmware upgrade: one erase report to the bootloader and
// its reply, on a short-lived thread. Ends with exactly one of its signals.

#include <QThread>

#include "thread/bootstep.h"

class DeleteDataThread : public QThread
{
    Q_OBJECT

public:
    DeleteDataThread(hid_device *handle, int firmwareKind, QObject *parent = nullptr);

    void setWaits(int stepSleepMs, int replyTimeoutMs);

signals:
    void deviceAbnormal();
    void deleteError();
    void deleteSuccess();

protected:
    void run() override;

private:
    BootStep m_step;
    const int m_firmwareKind;
};
