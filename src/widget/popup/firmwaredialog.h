#pragma once
// The firmware upgrade dialog: offers a new image for one wired device or
// dongle, sends the target into its bootloader, and once the main window
// hands it the bootloader's handle runs erase, write and verify on step
// threads (one at a time), then sends the leave report and emits closed.
// After a failure it offers a retry, which the main window answers with a
// new handle. GUI thread only.
//
// It owns the bootloader handle it is given and closes it through the handle
// map, only after every step thread has finished.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <hidapi/hidapi.h>

#include "core/bootprotocol.h"
#include "core/device.h"

namespace Ui {
class FirmwareDialog;
}

class CheckDataThread;
class DeleteDataThread;
class QTimer;
class WriteDataThread;

class FirmwareDialog : public QDialog
{
    Q_OBJECT

public:
    // Every wait of the dialog and its steps.
    struct Timing
    {
        int stepSleepMs = BootProtocol::StepSleepMs;     // before each step's first report
        int replyTimeoutMs = BootProtocol::ReplyTimeoutMs;
        int verifyDelayMs = 500;       // after the verify, before the leave report
        int closeDelayMs = 2000;       // after the leave report, before closing
        int abnormalRetryMs = 180000;  // a lost bootloader: retry offered again after this
        int retryWaitMs = 10000;       // a retry that brought no bootloader: offered again
    };
    // What a new dialog starts with; tests shorten it.
    static Timing defaultTiming;
    Timing timing = defaultTiming;

    explicit FirmwareDialog(QWidget *parent = nullptr);
    // Ends the step threads and closes the bootloader handle.
    ~FirmwareDialog() override;

    // The target: a copy of the device, or of the dongle's name, product id
    // and model index (the record itself may be replaced meanwhile).
    void setDevice(Device device);
    void setDongle(Dongle *dongle);
    // Keeps the image and shows the offer. An image that may not be written
    // is refused here and again before anything is erased.
    void setFirmware(const QByteArray &image, int length);
    // The bootloader of the target is open: upgrade through it. A null handle
    // changes nothing; a handle it replaces is closed.
    void bootSuccess(hid_device *handle);
    // Asks the target to restart as its bootloader.
    void requestBoot();

    QString devicePid() const { return m_pid; }
    QString targetName() const { return m_name; }
    int firmwareKind() const { return m_kind; }
    // Set from the upgrade press until the leave report: the target leaving
    // meanwhile is part of the upgrade.
    bool bootRequested() const { return m_bootRequested; }
    hid_device *bootHandle() const { return m_bootHandle; }
    QByteArray image() const { return m_image; }

public slots:
    // Escape or a close from the window system: ignored while a step or the
    // leave sequence runs; otherwise the dialog ends as after a success.
    void reject() override;

signals:
    void closed(QString devName);
    void retry();

protected:
    void paintEvent(QPaintEvent *event) override;
    // A close by the program (its owner) always ends the dialog.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnUpdate_clicked();
    void device_abnormal();
    void delete_error();
    void delete_success();
    void write_error();
    void write_start();
    void write_finish();
    void progress_change1(int value);
    void check_error();
    void check_success();
    void progress_change2(int value);
    void onTimerOut();

private:
    void applyStyle();
    void showOffer();
    bool imageUsable() const;
    void showProgress(int value);
    void setState(const QString &key);
    void offerRetry(bool enabled);
    void startErase();
    void startWrite();
    void startCheck();
    void leaveBoot();
    void releaseBoot();
    // Ends the dialog once: steps stopped, handle released, hidden, closed emitted.
    void finish();
    void endStepThreads();
    template<class T>
    void endThread(T *&thread);
    bool isBusy() const;
    void waitFor(int ms);

    Ui::FirmwareDialog *ui;
    QString m_name;
    QString m_pid;
    int m_kind = 0;
    QByteArray m_image;
    int m_length = 0;
    hid_device *m_bootHandle = nullptr;
    bool m_bootRequested = false;
    bool m_leaving = false;
    bool m_ended = false;
    QTimer *m_timer;
    DeleteDataThread *m_deleteThread = nullptr;
    WriteDataThread *m_writeThread = nullptr;
    CheckDataThread *m_checkThread = nullptr;
};
