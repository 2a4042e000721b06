#pragma once
// The application's single top-level window. Its members are grouped by
// area; the implementation is split into one source file per area
// (mainwindow.cpp and mainwindow_*.cpp).

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariant>

#include <memory>
#include <vector>

#include "account/httpmanager.h"
#include "core/device.h"
#include "core/settingsxml.h"
#include "manager/versionmanager.h"
#include "widget/levelmeter.h"
#include "widget/spectrumanalyser.h"

class DeviceMonitor;
class DongleSet;
class FirmwareDialog;
class LoadingDialog;
class MMessageBox;
class PowerMonitor;
class QLabel;
class QMenu;
class QSettings;
class QTimer;

namespace Ui {
class MainWindow;
}

#include "core/device.h"

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // ================================================================
    // Construction, timers, tray icon and shutdown (mainwindow.cpp)
    // ================================================================

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void appQuit();
    void iconIsActived(QSystemTrayIcon::ActivationReason reason);
    void httpTimerOut();
    void heartTimerOut();

private:
    void createTrayIcon();
    // Copies of deviceList to the home page, the device pages and the editor.
    void handDeviceListToPages();
    // Waits 200 ms in a local event loop, events still handled, then ends
    // the program's event loop.
    void quitAfterWait();

    Ui::MainWindow *ui;
    QString pendingTarget;
    MMessageBox *messageBox = nullptr;
    LoadingDialog *loadingDialog = nullptr;
    QStringList versionParts;
    QSettings *languageStore = nullptr;
    int borderWidth = 0;
    bool resizeEnabled = false;
    bool dragging = false;
    QPoint dragPosition;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
    QLabel *tabBackground = nullptr;
    // Constructed in this order, before the constructor's body runs.
    HttpManager httpManager;
    VersionManager versionManager;
    SettingsXml settingsXml;
    SpectrumAnalyser spectrumAnalyser;
    LevelMeter levelMeter;
    QList<Device> deviceList;
    DongleSet *dongleSet = nullptr;
    QTimer *devInTimer = nullptr;
    QTimer *audioTimer = nullptr;
    QTimer *startupTimer = nullptr;
    QTimer *heartTimer = nullptr;
    int startTicks = 0;

    // ---- Placeholders for members of other areas that the constructor and
    // the timers call; each area replaces its own when it is built.
private slots:
    void onTimerOut();                 // sound
    void appUpdate(bool init);         // update relays
    void appUpdateAuto();              // update relays
    void on_btnHome_clicked();         // navigation

private:
    void initScale();                  // language and scale
    void initLightNames();             // language and scale
    void registerColourBroadcast();    // input hooks
    void installHooks();               // input hooks
    bool loginAutomatically();         // web account: true when it logged in
    void askSaveLumera();              // navigation
    void goPendingTarget();            // navigation
    void onDriverEvent(QVariant data);                // driver check
    void onDeviceBinDataEvent(QVariantList data);     // firmware offers


    // ================================================================
    // HID handle map, device opening, arrival queries (mainwindow_hid.cpp)
    // ================================================================
public:
    // Open a product's handles into handleMap and set its opened flag.
    void openDevice(Device &device);
    void openDongle(Dongle *dongle);
    void openDeviceInterface(Device &device);
    QString vidFromPath(const QString &path) const;
    QString pidFromPath(const QString &path) const;
    // Ask a just-opened product what it is and what firmware it runs.
    bool readDongleVersion(Dongle *dongle);
    bool readDeviceInfo(Device &device);
    void GetDeviceData(const QString &key, QString &pid, int &firmwareKind, int &edition2, int &layoutVariant);


    // ================================================================
    // Device catalogue, hot-plug, power events, pairing (mainwindow_devices.cpp)
    // ================================================================
public:
    // The known products. The Dongle records belong to the window and stay
    // valid for its whole life, also after a reload has replaced them.
    const QList<Device> &knownDevices() const { return deviceList; }
    const QList<Dongle *> &knownDongles() const { return dongleList; }

    // Bring one arrived product id online / take one offline; closeHandles is
    // false when the handles belong to a dongle.
    void deviceIn(const QString &vid, const QString &pid);
    void deviceOut(const QString &vid, const QString &pid, bool closeHandles);
    // A dongle reports its paired device connected / dropped.
    void dongleConnectDevice(const QString &donglePid, const QString &devicePid);
    void dongleNotConnectDevice(const QString &devicePid);
    // The listed dongle with that product id, else an empty record that is
    // not in the list.
    Dongle *findDongle(const QString &pid);

    // Waits in milliseconds; tests shorten them.
    int arrivalSettleMs = 1000;         // quiet time after the last arrival notification
    int viaDongleArrivalWaitMs = 500;   // arrival of a device that is online through its dongle
    int pairingRecheckMs = 500;         // a pairing waits while the device is on its cable
    int catalogueReloadDelayMs = 10000; // after a new catalogue has been unpacked

public slots:
    // Device-change and power notifications of the platform layers.
    void onDeviceArrived(const QString &vid, const QString &pid);
    void onDeviceRemoved(const QString &vid, const QString &pid);
    void onSuspend();
    void onResume();

private slots:
    void devInTimerOut();
    void deviceTimerOut();
    void recheckPendingPairings();

private:
    void initDeviceList(bool atStart);
    void getDeviceList();
    void registerDeviceNotifications();
    void onTmlEvent();
    void onDongleConnectedEvent(QVariantList data);
    void onDongleNotConnectedEvent(QVariantList data);

    void dongleIn(Dongle *dongle);
    void completePairing(const QString &donglePid, const QString &devicePid);
    // Stops the workers of `name` when its entry holds a handle, closes the
    // handles when asked, and leaves the entry with null handles.
    void releaseHandles(const QString &name, bool close);
    // Before a reload: every open product's workers stopped, its handles closed.
    void releaseAllProducts();
    void queueArrival(const QString &pid);
    int deviceIndex(const QString &pid) const;
    // Online through its own cable, not through a dongle.
    bool isOnCable(const QString &pid) const;
    // Into deviceList at the entry with the same pid, when there still is one.
    void storeDevice(const Device &device);
    void handDeviceToPages(const Device &device);
    void dropFirmwareDialogFor(const QString &pid);

    QList<Dongle *> dongleList;
    // Owners of every Dongle record made in this run: managers and a firmware
    // dialog keep pointers to records of an earlier load.
    std::vector<std::unique_ptr<Dongle>> dongleRecords;
    Dongle emptyDongle;
    QStringList pendingPids;
    // Pairings that wait for the device to leave its cable: device pid -> dongle pid.
    QMap<QString, QString> pendingPairings;
    QTimer *pairingTimer = nullptr;
    DeviceMonitor *deviceMonitor = nullptr;
    PowerMonitor *powerMonitor = nullptr;



    // ================================================================
    // Driver check, bootloader handle, firmware offers, relays (mainwindow_firmware.cpp)
    // ================================================================
private:
    // Stand-ins until the driver check and the firmware offers are built; the
    // device handling calls them where the real ones run.
    void checkDongleDriver(Dongle *dongle);
    void checkDeviceDriver(Device &device);
    void initBootHandle();
    FirmwareDialog *firmwareDialog = nullptr;



    // ================================================================
    // Frame, form, input hooks, window messages (mainwindow_frame.cpp, mainwindow_input.cpp)
    // ================================================================



    // ================================================================
    // Page navigation and page relays (mainwindow_navigation.cpp)
    // ================================================================



    // ================================================================
    // Language and UI scale (mainwindow_language.cpp)
    // ================================================================



    // ================================================================
    // Default gradient table (mainwindow_ribbon.cpp)
    // ================================================================

    // Fills defRibbonList from the free-RGB default gradient resource.
    void loadDefaultRibbon();


};
