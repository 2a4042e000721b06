#pragma once
// The frame shared by the keyboard, mouse and headset managers: one manager
// per connected device, created by the device page (its Qt parent), which
// calls setDevice once and releaseDevice before deleting it later.
//
// Every report goes out through sendReport into the queue of the manager's
// DataThread; a worker that has ended (its device left) is replaced by the
// next report, which carries the unsent ones over. The workers and the poll
// timer have no Qt parent: a replaced worker is stopped and deleted, a
// released one sends what it holds and ends by itself, and the input reader
// deletes itself once its last read returned, so replugging never grows the
// number of threads.
//
// The device's resources are synced in the background (ResourceQueue): the
// device is served at once, whatever the web service does. The device may
// leave while an operation waits in a nested event loop (its pacing, the
// page's first write): the page then releases
// the manager and deletes it later. The deletion is held until no wait of the
// manager is on the stack; a released manager sends, saves and shows nothing
// more, and the code after each wait asks a WaitGuard before it goes on.
//
// Operations filled in by later work exist here as empty hooks under their
// names; each kind overrides what it does differently. GUI thread only.

#include <QByteArray>
#include <initializer_list>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

#include "core/device.h"
#include "core/deviceconfig.h"
#include "core/settingsxml.h"
#include "manager/firmwarecheck.h"
#include "manager/resourcesync.h"

#include "thread/datathread.h"

class QEventLoop;
class QTimer;

class DeviceManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 2500;

    ~DeviceManager() override;

    // Taken before a nested wait and asked after it: the caller goes on only
    // while the manager exists, is not released and serves the device it
    // served when the guard was taken.
    class WaitGuard
    {
    public:
        explicit WaitGuard(const DeviceManager *manager);
        // For a manager about to take `name` over.
        WaitGuard(const DeviceManager *manager, const QString &name);
        bool stillServes() const;

    private:
        QPointer<const DeviceManager> m_manager;
        QString m_name;
    };

    // One nested wait of the manager, for as long as it lives: a deletion
    // asked for meanwhile is held until the last of them has ended.
    class WaitScope
    {
    public:
        explicit WaitScope(DeviceManager *manager);
        ~WaitScope();
        WaitScope(const WaitScope &) = delete;
        WaitScope &operator=(const WaitScope &) = delete;

    private:
        DeviceManager *m_manager;
    };

    bool isReleased() const { return m_released; }
    // The device handed to setDevice, known from its first step on (`device`
    // is copied only once its files are read).
    const QString &servedName() const { return m_servedName; }
    const QString &servedPid() const { return m_servedPid; }
    // Tests: runs as each nested wait of any manager begins.
    static std::function<void(DeviceManager *)> waitHook;

    // Takes the device over: reads its layout and settings file into the
    // caller's record, copies it, starts the worker and the poll and sends
    // the current profile.
    void setDevice(Device &device);
    // Stops talking to the device; the page deletes the manager afterwards.
    void releaseDevice();

    // The one road to the device: type 1 feature report, 2 output report;
    // `delay` pauses the worker 10 ms after sending.
    void sendReport(const unsigned char *report, int type, bool delay);
    // A report of the lighting editor, sent only while the editor may drive the device.
    void sendLumeraReport(const unsigned char *report, int type, bool delay);
    // The device restarts into its bootloader.
    void openBoot();
    // Waits while the GUI thread goes on processing events.
    virtual void waitMs(int ms);

    // ---- profiles
    virtual void loadDeviceProfile(Device &device);
    // Copies currentConfig back into the profiles, rewrites the settings file,
    // emits deviceChanged and, while logged in, uploads the file. A file that
    // could not be written is not uploaded; saveFailed tells the page, once.
    virtual void saveConfig();
    // saveConfig; false when the device left meanwhile (a page's handler of
    // deviceChanged may wait): the caller then sends nothing more.
    bool saveConfigServing();
    // The same without the upload: for a slider's live steps, whose final
    // save uploads.
    void saveConfigWithoutUpload();
    virtual void renameConfig(const QString &name);
    // The last profile stays (false then: nothing is done); a position past
    // the end removes nothing.
    virtual bool deleteConfig(int position);
    virtual void createConfig(QList<RibbonItem> gradient);
    // False when the file held no profile to add: nothing is then added,
    // saved, sent or announced.
    virtual bool importConfig(const QString &path);
    // False when nothing was written (an empty path included).
    virtual bool exportConfig(const QString &path);
    virtual void resetConfig() {}
    virtual void switchConfig(int position) { Q_UNUSED(position) }
    virtual void applyAll() {}
    virtual void applyAllAndSave();
    // Raises `number` to the smallest profile number, not below it, that no profile has.
    virtual void nextConfigIndex(int &number);
    // A profile as a new one is made: numbered `number`, named "PROFILE<n>",
    // centred on the layout, with `ribbon` as the main zone's gradient.
    virtual DeviceConfig newProfile(int number, const QList<RibbonItem> &ribbon) const;
    // The profile whose number is the device's index (else the first) becomes
    // currentConfig; false when the device has no profiles.
    bool takeCurrentProfile();

    // saveFailed is emitted once per run of the program; tests reset this.
    static bool saveFailureSignalled;

    // ---- lighting
    virtual void sendLightPower(DeviceConfig config) { Q_UNUSED(config) }
    virtual void sendLight(DeviceConfig config) { Q_UNUSED(config) }
    virtual void setLight(LightZone zone) { Q_UNUSED(zone) }
    virtual void setLightPower(bool on) { Q_UNUSED(on) }
    virtual void setLumeraMode(bool lumera) { Q_UNUSED(lumera) }
    virtual void setLumeraPower(bool on) { Q_UNUSED(on) }
    virtual void applyLighting() {}
    // The lighting of the current profile again, after the system resumed.
    virtual void restoreLighting() {}
    // Host-driven colour frames, each behind its gate (mode, power, free).
    virtual void sendChromaFrame(QList<RibbonItem> gradient);
    virtual void sendLevelFrame(float level);
    void writeChromaFrame(QList<RibbonItem> gradient);
    void writeLevelFrame(float level);
    // The level frame drawn with the gradient of that profile (a sender's own copy).
    void writeLevelFrameOf(const DeviceConfig &config, float level);
    // The gradient table of the main zone; empty without stops.
    void mainGradientTable(QList<QColor> &table) const;
    // The colour table pages of a zone (table byte t); keyboards and mice then
    // wait for the device's acknowledgement.
    void sendColourTable(const QList<RibbonItem> &ribbon, int tableByte, bool palette);

    // The colour math all lighting senders share (colourmath.h).
    static void appendGradient(QList<QColor> &list, const QColor &from, const QColor &to, int n);
    static int angleByte(int x1, int y1, int x2, int y2, int flag);
    // Reads the layout size of `device`.
    int phaseByte(int x1, int y1, int x2, int y2, int kind, int e) const;
    static int widthByte(int w);

    // ---- resources and firmware
    // Firmware image and pictures brought up to date with the web service.
    virtual void initDeviceBin(const Device &device);
    virtual void initDeviceImage(const Device &device);
    // One picture of the device; `archive` for one that comes as a zip file.
    void syncImageFile(const QString &name, const QString &picture, bool archive = false);
    // Reads the firmware image of that name and kind into binData and binSize.
    virtual bool loadFirmwareFile(const QString &name, int kind);

    // The manager's own copy of its device, with the profiles; an empty name
    // until setDevice.
    Device device;
    // The profile being edited and sent.
    DeviceConfig currentConfig;
    QList<RibbonItem> defaultRibbon;

    // Test seams: the poll interval, the firmware check's delay and how long
    // a released worker may go on sending its last reports.
    int pollIntervalMs = PollIntervalMs;
    int binCheckDelayMs = 5000;
    int releaseDrainMs = 250;

    // The current worker, null before the first report (for tests and pages).
    DataThread *currentWorker() const { return dataThread; }

signals:
    void deviceChanged(Device device);
    // The settings file could not be written (full disk, no permission).
    void saveFailed();
    void configSwitched(int index);
    void soundLinkage();
    // The settings file at `path` of the device `name` is to go to the
    // account; the window wires this to its web client.
    void uploadRequested(const QString &name, const QString &path);

protected slots:
    // Offers the firmware image when it is newer than the device's firmware.
    virtual void checkBinVersion();
    void onTimerOut();

protected:
    DeviceManager(int deviceType, QObject *parent);

    // A deletion that arrives while a wait of the manager is on the stack
    // (the page released it from an event the wait let through) is held until
    // the last wait is over: the callers still run on this manager. Once
    // released, queued replies of its workers are dropped.
    bool event(QEvent *event) override;

    // The steps of setDevice and releaseDevice that differ between kinds.
    virtual void readLayout(Device &device) = 0;
    virtual void syncResources(const Device &device);
    virtual void deviceTaken() {}
    virtual void connectWorker(DataThread *worker) { Q_UNUSED(worker) }
    void disconnectWorker(DataThread *worker);
    // The worker of setDevice runs and is connected.
    virtual void workerStarted() {}
    virtual void leaveHostLighting() {}
    virtual void stopReader() {}
    // What a kind drops when it lets its device go (a write under way).
    virtual void dropPendingWork() {}
    // The status poll's second report, and the editor's reports, may go out.
    virtual bool statusPollAllowed() const { return true; }
    virtual bool lumeraReportsAllowed() const { return true; }
    // Keyboard and headset log a forced worker restart; the mouse does not.
    bool logsWorkerRestart = true;

    // The profile at `position` becomes the current one.
    void makeCurrent(int position);
    // Sends a profile just made current by create, import or delete.
    virtual void applyNewProfile() {}
    // Imported macros joined macroList.
    virtual void importedMacros() {}
    // Keeps one resource in step with the web service, as an urgent job on
    // the resource queue; `done` runs when it has ended, unless the manager
    // was let go or took another device meanwhile.
    void syncResource(const ResourceSync &resource, std::function<void()> done = {});

    // Queues one colour frame; the unsent reports of the previous frame of
    // that kind are dropped first, so a slow device shows the newest frame.
    void sendFrame(const QVector<std::array<unsigned char, ReportBytes>> &reports, int frameKind, bool lastDelay);
    // No editor, initial or on-board write holds colour frames back.
    bool framesFree() const { return device.lumera == 0 && lumeraReportsAllowed(); }
    // Keyboards and mice wait here for the colour table's acknowledgement.
    virtual void awaitRibbonAck() {}
    int kind() const { return m_type; }

    // The zone's own gradient, else defaultRibbon; false when both are empty.
    bool zoneRibbon(const QList<RibbonItem> &own, QList<RibbonItem> &ribbon) const;
    // A lighting report of 65 bytes as an output report with the pause after it.
    void sendLightingReport(const std::array<unsigned char, ReportBytes> &report);
    // The first step of a zone setter: the stops sorted, then stored.
    template <typename Zone>
    static void storeZone(Zone zone, Zone &into)
    {
        SettingsXml::sortRibbonItems(zone.ribbon);
        into = zone;
    }
    // The settings file with the device as last stored and its Lumera flag,
    // uploaded while logged in; deviceChanged is not emitted.
    void writeLumeraFlag();

    // Sends a report made of these leading bytes, the rest 00.
    void sendBytes(std::initializer_list<unsigned char> bytes, int type, bool delay);

    QPointer<DataThread> dataThread;
    QTimer *pollTimer = nullptr;
    int restartCount = 0;
    QString xmlPath;
    SettingsXml settingsXml;
    int binSize = 0;
    QByteArray binData;

    // Puts the working profile into the device's list, where the slot
    // images and the settings file are built from.
    void storeCurrentConfig();

    // Hands the settings file at `path` to the web client (the caller
    // checked the login); nothing here waits for the upload.
    void uploadSettings(const QString &path);

private:
    void enqueue(const unsigned char *report, int type, bool delay, int frame);
    void writeSettings(bool upload);
    DataThread *startWorker();
    // Stops a worker no longer used; it is deleted on the next event loop turn.
    static void retire(DataThread *worker);

    const int m_type;
    int waitDepth = 0;
    bool deleteAfterWait = false;
    bool m_released = false;
    QString m_servedName;
    QString m_servedPid;
    FirmwareCheck::Gate checkGate;
    // The loops of waitMs under way, innermost last; a release ends them.
    QList<QEventLoop *> m_waitLoops;
};
