#pragma once
// The application's single top-level window. Its members are grouped by
// area; the implementation is split into one source file per area
// (mainwindow.cpp and mainwindow_*.cpp).

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariant>

#include "account/httpmanager.h"
#include "core/device.h"
#include "core/settingsxml.h"
#include "manager/versionmanager.h"
#include "widget/levelmeter.h"
#include "widget/spectrumanalyser.h"

class DongleSet;
class LoadingDialog;
class MMessageBox;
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
    void devInTimerOut();              // devices
    void appUpdate(bool init);         // update relays
    void appUpdateAuto();              // update relays
    void on_btnHome_clicked();         // navigation

private:
    void initScale();                  // language and scale
    void initLightNames();             // language and scale
    void initDeviceList(bool atStart); // devices
    void getDeviceList();              // devices
    void registerDeviceNotifications();// devices
    void registerColourBroadcast();    // input hooks
    void installHooks();               // input hooks
    bool loginAutomatically();         // web account: true when it logged in
    void askSaveLumera();              // navigation
    void goPendingTarget();            // navigation
    void onDriverEvent(QVariant data);                // driver check
    void onTmlEvent();                                // device catalogue
    void onDongleConnectedEvent(QVariantList data);   // devices
    void onDongleNotConnectedEvent(QVariantList data);// devices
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



    // ================================================================
    // Driver check, bootloader handle, firmware offers, relays (mainwindow_firmware.cpp)
    // ================================================================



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
