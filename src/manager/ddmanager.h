#pragma once
// One wireless dongle, kept by DongleSet. It polls the dongle until the
// dongle reports its paired keyboard or mouse connected, then reads the
// dongle's information into the paired Device, stops polling and posts the
// pairing (30005); the main window gives the paired device its own manager.
// It also keeps the dongle's firmware image and driver in step with the web
// service, checks the firmware version and sends the dongle into its
// bootloader on request.
//
// The Dongle records belong to the main window and outlive the managers.
// The worker has no Qt parent: a replaced or released worker is stopped and
// deleted on the next turn of the event loop. GUI thread only.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/device.h"
#include "manager/firmwarecheck.h"
#include "thread/datathread.h"

class DongleSet;
class QTimer;

class DDManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int InfoReplyMinBytes = 41;   // up to byte 40, the paired pid's high byte

    explicit DDManager(DongleSet *parent);
    ~DDManager() override;

    // Takes a dongle over and starts polling it.
    void setDongle(Dongle *dongle);
    // Stops talking to the dongle; the owner deletes the manager afterwards.
    void releaseDevice();
    // Sends the dongle into its bootloader.
    void openBoot();
    // Asks the dongle about its paired device, into the record's Device.
    void readDongleInfo(Dongle *dongle);

    // Fills `device` from an information reply of `length` bytes (no report
    // id); false, and nothing changed, for a reply of any other form.
    static bool applyInfoReply(Device &device, const unsigned char *reply, int length);

    Dongle *currentDongle() const { return dongle; }
    DataThread *currentWorker() const { return dataThread; }
    bool isPolling() const;

    // Test seams: the poll, the firmware check's delay, the information reply's wait.
    static int pollIntervalMs;
    static int binCheckDelayMs;
    static int infoTimeoutMs;

private slots:
    void onTimerOut();
    void checkBinVersion();
    void onDeviceDongleState(QString pid, int state);

private:
    DataThread *startWorker();
    void dropWorker();

    Dongle ownRecord;
    Dongle *dongle = &ownRecord;
    QPointer<DataThread> dataThread;
    QTimer *pollTimer = nullptr;
    // A resource job of a setDongle that finds these changed ends there.
    bool released = false;
    int setCalls = 0;
    FirmwareCheck::Gate checkGate;
    int binSize = 0;
    QByteArray binData;
};
