#pragma once
// What the keyboard and mouse managers share beyond the frame: the input
// report reader, the key table of the device's layout, the flags that hold
// back polls and editor frames until the device is written, and the slots
// for the worker's acknowledgements and key states.

#include <QList>
#include <QMap>
#include <QPointer>

#include "core/global.h"
#include "manager/devicemanager.h"

#include "thread/readthread2.h"

class KeyDeviceManager : public DeviceManager
{
    Q_OBJECT

public:
    ~KeyDeviceManager() override;

    // ---- profiles, keys and macros
    // A device key's profile switch: by number, then configSwitched with its position.
    virtual void switchConfigById(int number);
    virtual void sendKeyTables(DeviceConfig config) { Q_UNUSED(config) }
    virtual void setKeyAssignment(int layer, KeyAssignment assignment, bool fnShown, QList<int> &fnKeys)
    {
        Q_UNUSED(layer) Q_UNUSED(assignment) Q_UNUSED(fnShown) Q_UNUSED(fnKeys)
    }
    virtual void resetKeyAssignment(int layer, bool fnShown, QList<int> &fnKeys)
    {
        Q_UNUSED(layer) Q_UNUSED(fnShown) Q_UNUSED(fnKeys)
    }
    virtual void getFnKeys(QList<int> &keys) { Q_UNUSED(keys) }
    virtual void collectFnKeys(DeviceConfig config, QList<int> &keys) { Q_UNUSED(config) Q_UNUSED(keys) }
    virtual void addProfileMacros(DeviceConfig config) { Q_UNUSED(config) }
    virtual void sendMacros() {}
    virtual void updateMacros() {}
    virtual bool checkMacroIsBind(QList<int> numbers) { Q_UNUSED(numbers) return false; }
    virtual bool collectBoundMacros() { return true; }
    virtual void setMrConfig(int mr, int number) { Q_UNUSED(mr) Q_UNUSED(number) }
    virtual void writeAllSlots() {}
    virtual void writeCurrentSlot(int number) { Q_UNUSED(number) }
    virtual void pasteText(const QString &text) { Q_UNUSED(text) }

    // ---- lighting and resources
    virtual void sendLight2(DeviceConfig config) { Q_UNUSED(config) }
    virtual void sendLight3(DeviceConfig config) { Q_UNUSED(config) }
    virtual void setLight2(LightSubZone zone) { Q_UNUSED(zone) }
    virtual void setLight3(LightSubZone zone) { Q_UNUSED(zone) }
    virtual void restoreLighting() {}
    virtual void initDeviceDriver(const Device &device) { Q_UNUSED(device) }

    // Chooses the key table of the device's layout variant.
    void applyAll() override;

    // How long one read of the input report reader waits; tests shorten it.
    static int readerTimeoutMs;

    // Key table of the device's layout variant; the pages read key names here.
    KeyTable layoutKeyTable;
    // The key the next assignment acts on.
    KeyBtn selectedKey;

signals:
    void macroChanged();

public slots:
    virtual void onMacroChanged(QList<int> edList) { Q_UNUSED(edList) }

protected slots:
    virtual void onDeviceReadData(int type, int hidCode, int isFn)
    {
        Q_UNUSED(type) Q_UNUSED(hidCode) Q_UNUSED(isFn)
    }
    virtual void device_isCheckSuccess(bool isSuccess, int type) { Q_UNUSED(isSuccess) Q_UNUSED(type) }
    void device_isRibbonSuccess(bool isSuccess) { ribbonSuccess = isSuccess; }
    virtual void device_writeDataPage(int page, int mr) { Q_UNUSED(page) Q_UNUSED(mr) }
    virtual void device_isWriteSuccess(bool isSuccess) { Q_UNUSED(isSuccess) }
    virtual void device_writeMacroPage(int page) { Q_UNUSED(page) }
    virtual void device_isMacroSuccess(bool isSuccess) { Q_UNUSED(isSuccess) }
    void onDeviceKeyStateChanged(const QString &devName, int index, int state);

protected:
    KeyDeviceManager(int deviceType, QObject *parent);

    void syncResources(const Device &device) override;
    void connectWorker(DataThread *worker) override;
    void stopReader() override;
    bool statusPollAllowed() const override { return !initialWritePending; }
    bool lumeraReportsAllowed() const override { return !onboardWriteRunning && !initialWritePending; }
    void workerStarted() override;
    void importedMacros() override { emit macroChanged(); }
    void awaitRibbonAck() override;

    QPointer<ReadThread2> readThread;
    // No status poll, editor reports or colour frames until the profile was first written.
    bool initialWritePending = true;
    // No editor reports or colour frames during an acknowledged on-board write.
    bool onboardWriteRunning = false;
    bool ribbonSuccess = false;
    // HID consumer usages of the layout codes 400 to 406.
    const int mediaUsages[7] = {205, 183, 182, 181, 233, 234, 226};
};
