#pragma once
// Verify step of a firmware upgrade: asks the bootloader to report every page
// it holds and compares each with the image, acknowledging every page report
// whose header matched. Short-lived thread; ends with exactly one of
// checkSuccess, checkError or deviceAbnormal.

#include <QByteArray>
#include <QThread>

#include "thread/bootstep.h"

class CheckDataThread : public QThread
{
    Q_OBJECT

public:
    CheckDataThread(hid_device *handle, const QByteArray &image, int length, int firmwareKind,
                    QObject *parent = nullptr);

    void setWaits(int stepSleepMs, int replyTimeoutMs);
    // Reads one page report: true when it is this page and holds its bytes.
    bool checkPage(int sector, int page, const QByteArray &padded);

signals:
    void deviceAbnormal();
    void checkError();
    void checkSuccess();
    void progressValue2(int value);

protected:
    void run() override;

private:
    BootStep m_step;
    const QByteArray m_image;
    const int m_length;
    const int m_firmwareKind;
};
