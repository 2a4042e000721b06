#pragma once
// What the keyboard and mouse managers share beyond the frame: the input
// report reader, the key table of the device's layout, the flags that hold
// back polls and editor frames until the device is written, and the slots
// for the worker's acknowledgements and key states.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <initializer_list>

#include "core/global.h"
#include "core/macrobindings.h"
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
    // The key tables of a profile as feature reports (the models that take them so).
    virtual void sendKeyTables(DeviceConfig config) { Q_UNUSED(config) }
    // The on-board slot image of a profile, appended to `image`.
    virtual void buildKeyTables(DeviceConfig config, QByteArray &image) { Q_UNUSED(config) Q_UNUSED(image) }
    // The page's save of one key: layer 0 main, 1 Fn; `fnKeys` receives the
    // keys that act as Fn.
    virtual void setKeyAssignment(int layer, KeyAssignment assignment, bool fnShown, QList<int> &fnKeys);
    // The page's "default" for selectedKey.
    virtual void resetKeyAssignment(int layer, bool fnShown, QList<int> &fnKeys);
    // The keys and buttons of every profile, both layers, bound to that macro,
    // named by `namer` where it has a name, else by the layout's key table.
    QList<MacroBindings::Use> macroUses(int number, const MacroBindings::KeyNamer &namer = {}) const;
    // The macro is going: those keys and buttons get their own function back
    // in every profile, saved, and reach the device as after the page's
    // "default". False when no key was bound to it.
    bool releaseMacro(int number);
    virtual void getFnKeys(QList<int> &keys);
    virtual void collectFnKeys(DeviceConfig config, QList<int> &keys);
    // Adds the macros the profile binds to boundMacroNumbers.
    virtual void addProfileMacros(DeviceConfig config);
    // The macros every profile binds, as feature reports 02 03; too many: a message instead.
    virtual void sendMacros();
    virtual void updateMacros() { sendMacros(); }
    // Some profile binds one of these macro numbers.
    virtual bool checkMacroIsBind(QList<int> numbers);
    // Refills boundMacroNumbers from every profile; false when sendMacros would refuse them.
    virtual bool collectBoundMacros();
    // The macro as the device stores it, into `buffer`.
    void encodeMacro(const Macro &macro, QByteArray &buffer) const;
    // macroBuffer and currentMacroNumber from the macro at macroCursor.
    void loadNextMacro();
    // The key the page shows; resetKeyAssignment acts on it.
    void setSelectedKey(KeyBtn keybtn) { selectedKey = keybtn; }
    virtual void setMrConfig(int mr, int number) { Q_UNUSED(mr) Q_UNUSED(number) }
    virtual void writeAllSlots() {}
    virtual void writeCurrentSlot(int number) { Q_UNUSED(number) }
    // Puts the text on the clipboard and presses Ctrl+V in the focused window.
    virtual void pasteText(const QString &text);

    // ---- lighting and resources
    virtual void sendLight2(DeviceConfig config) { Q_UNUSED(config) }
    virtual void sendLight3(DeviceConfig config) { Q_UNUSED(config) }
    virtual void setLight2(LightSubZone zone) { Q_UNUSED(zone) }
    virtual void setLight3(LightSubZone zone) { Q_UNUSED(zone) }
    // The driver package brought up to date with the web service.
    virtual void initDeviceDriver(const Device &device);

    // Chooses the key table of the device's layout variant.
    void applyAll() override;

    // How long one read of the input report reader waits; tests shorten it.
    static int readerTimeoutMs;
    // How long a step of the on-board write waits for the device's reply
    // before it counts as refused; tests shorten it.
    int onboardReplyTimeoutMs = 3000;

    // Key table of the device's layout variant; the pages read key names here.
    KeyTable layoutKeyTable;
    // The key the next assignment acts on.
    KeyBtn selectedKey;

signals:
    void macroChanged();

public slots:
    // The macro editor changed these macros: the bound ones go to the device again.
    virtual void onMacroChanged(QList<int> edList) = 0;

protected slots:
    // A device key whose function the computer carries out: open a program,
    // type a text or switch the profile, by the assignment of the key that
    // reports this HID usage.
    virtual void onDeviceReadData(int type, int hidCode, int isFn);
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
    void dropPendingWork() override;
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

    // ---- keys and macros
    // The models whose keys live in acknowledged slot images, not in reports.
    virtual bool keysInSlots() const = 0;
    // Most macros the reports carry; binding refuses the count it reaches.
    virtual int macroLimit() const = 0;
    bool keyboardFamily() const { return m_keyboard; }
    // Starts the acknowledged write of the images in mrMap.
    virtual void startSlotWrite() {}

    // ---- the acknowledged on-board write
    // The reply the write waits for; Idle: no write runs.
    enum class WriteStep { Idle, Check, Data, Macro };
    // One output report 00 03 05 .. of the write; `awaits` is the reply it
    // now waits for (the wait times out as a refusal would).
    void sendWriteReport(const QByteArray &head, const QByteArray &payload, bool delay, WriteStep awaits);
    // A command of the write that the device does not answer.
    void sendWriteCommand(const QByteArray &head, const QByteArray &payload, bool delay);
    // A write asked for while one runs is kept and run once it ends:
    // interleaved pages would corrupt the device's memory. Of these writes
    // only the latest is kept. True when `start` was kept for later.
    bool deferWrite(std::function<void()> start);
    // A write of on-board slot `slot` (1 to 4), an assignment or a rewrite:
    // kept as deferWrite keeps a write, but beside the other kept writes, so
    // that a later write of another slot or of any other kind does not drop
    // it; a later write of the same slot replaces it. With no write running it
    // starts at once.
    void queueSlotWrite(int slot, std::function<void()> start);
    // The write is over: no reply is awaited any more.
    void finishWrite();
    // Starts the kept writes in the order they were asked for, until one runs.
    void runPendingWrite();
    bool writeBusy() const { return writeStep != WriteStep::Idle; }
    // The images and macros of the write, by the slot keys of mrMap.
    bool fillSlot(int key, int number);
    bool findConfig(int number, DeviceConfig &out) const;
    // The profile the running on-board write carries, as it is now: that of
    // onboardProfile, else the working one.
    DeviceConfig onboardConfig() const;
    bool findMacro(int number, Macro &out) const;
    // Drops the bound numbers that name no macro, so the count byte agrees
    // with the pages sent.
    void dropUnknownMacros();
    void sendMacroPage(int n);
    void sendNoMacros(bool delay);
    // The head bytes of a write report, each taken modulo 256.
    static QByteArray writeHead(std::initializer_list<int> bytes);
    // The working profile and the profiles held by slots 1 to 4 into mrMap, then their write.
    void writeHeldSlots();
    // Slot `mr` now holds profile `number`: 0 clears the slot on the device,
    // any other writes its image (after the running write, if one runs).
    void writeOrClearSlot(int mr, int number);
    // imageBuffer from the first image of mrMap, cut or padded with zeros to `bytes`.
    void loadFirstImage(int bytes);
    // After the last slot image: the bound macros' pages, or the report that
    // there are none. False when there are none.
    bool startBoundMacros();
    // A macro page the slot models ask for; after page 10 the next macro starts.
    void sendSlotMacroPage(int page);
    // No reply in time: the step fails as a refusal (F8) would.
    virtual void onReplyTimeout();
    // After the key tables went as reports: the on-board copy of MR1.
    virtual void writeOnboardCopy() {}
    // Profile `number`, not the working one, changed while the device holds
    // it on board outside slot images: that copy is written again.
    virtual void rewriteHeldProfile(int number) { Q_UNUSED(number) }
    // The shared message of the manager's writes: parentless, titled "Title",
    // the text of `languageKey`. It does not block: `then` runs once the user
    // closed it, while the manager still serves its device.
    void showInformation(const QString &languageKey, QMessageBox::StandardButton button = QMessageBox::Ok,
                         std::function<void()> then = {});
    virtual void logAssignment(const KeyAssignment &assignment, bool fnShown) const
    {
        Q_UNUSED(assignment) Q_UNUSED(fnShown)
    }

    // Slot images waiting for the on-board write, by slot key (0 the current profile).
    QMap<int, QByteArray> mrMap;
    // Macro numbers the profiles bind, each once.
    QList<int> boundMacroNumbers;
    int macroCursor = 0;
    int currentMacroNumber = -1;
    QByteArray macroBuffer;
    // The image whose pages are being sent.
    QByteArray imageBuffer;
    WriteStep writeStep = WriteStep::Idle;
    QTimer replyTimer;
    // Writes kept while one runs, oldest first; `kind` is the slot of a
    // rewrite, AnyWrite for what deferWrite keeps.
    struct PendingWrite
    {
        int kind;
        std::function<void()> start;
    };
    static constexpr int AnyWrite = 0;
    QList<PendingWrite> pendingWrites;
    // The profile an on-board write outside slot images carries; 0: the working one.
    int onboardProfile = 0;

private:
    // Keeps `start` last among the kept writes, in place of one of its kind.
    void keepWrite(int kind, std::function<void()> start);
    // The rest of a key's save: its slot images and their write, or its
    // key-table reports.
    void keysToSlots(QList<int> &fnKeys);
    void keysToReports(bool fnShown, QList<int> &fnKeys);
    // The working profile's keys to the device: slot images or key-table reports.
    void sendAssignments(bool fnShown, QList<int> &fnKeys);

    const bool m_keyboard;
};
