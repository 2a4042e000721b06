#pragma once
// Write step of a firmware upgrade: every page of the image to the
// bootloader, one page in flight, on a short-lived thread. A page whose reply
// does not come within the time-out fails the step like a wrong reply. Ends
// with exactly one of writeFinish, writeError or deviceAbnormal.

#include <QByteArray>
#include <QThread>

#include "thread/bootstep.h"

class WriteDataThread : public QThread
{
    Q_OBJECT

public:
    WriteDataThread(hid_device *handle, const QByteArray &image, int length, QObject *parent = nullptr);

    void setWaits(int stepSleepMs, int replyTimeoutMs);
    // The body of run().
    void writePages();

signals:
    void deviceAbnormal();
    void writeError();
    void writeStart();
    void writeFinish();
    void progressValue1(int value);

protected:
    void run() override;

private:
    BootStep m_step;
    const QByteArray m_image;
    const int m_length;
};
