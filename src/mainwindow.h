#pragma once
// The application's single top-level window. Its members are grouped by
// area; the implementation is split into one source file per area
// (mainwindow.cpp and mainwindow_*.cpp).

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariant>

#include "account/httpmanager.h"
#include "core/device.h"
#include "core/lumera.h"
#include "core/settingsxml.h"
#include "manager/versionmanager.h"
#include "platform/windowframe.h"
#include "widget/levelmeter.h"
#include "widget/spectrumanalyser.h"

class ColourBroadcast;
class DongleSet;
class InputHooks;
class LoadingDialog;
class MMessageBox;
class QLabel;
class QMenu;
class QSettings;
class QTimer;
class TabButton;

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
    // Further slots of the form, connected by name or by their owners.
    void initBootHandle();                             // firmware offers
    void on_btnLogin_clicked();                        // web account
    void on_btnMore_clicked();                         // update relays
    void onLoginSuccess(QString email);                // web account
    void on_pageKeyboard_soundLinkage();               // sound
    void on_pageMouse_soundLinkage();                  // sound
    void on_pageHandset_soundLinkage();                // sound
    void on_pageLumera_lumera_changed(Lumera lumera);  // update relays
    void on_comboBox_activated(int index);             // language and scale
    void onUserInfoPopUpItemClicked(QString type);     // web account
    void onFirmwareClose(QString devName);             // firmware offers
    void onFirmwareRetry();                            // firmware offers
    void deviceTimerOut();                             // device catalogue
    void audioDataChanged(QByteArray byArr);           // sound
    void spectrumChanged(FrequencySpectrum spectrum);  // sound

private:
    void initScale();                  // language and scale
    void initLightNames();             // language and scale
    void initDeviceList(bool atStart); // devices
    void getDeviceList();              // devices
    void registerDeviceNotifications();// devices
    bool loginAutomatically();         // web account: true when it logged in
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
protected:
    // Title-bar drag for presses the widgets leave alone.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The resize bands (on the window's own events, before any widget sees
    // them) and the end of a capture when its page is hidden.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The hook and broadcast messages.
    void customEvent(QEvent *event) override;

private slots:
    void on_btnMin_clicked();
    void on_btnMax_clicked();
    void on_btnClose_clicked();
    void on_pageKeyboard_recordStart(QString type);
    void on_pageKeyboard_recordStop();
    void on_pageMouse_recordStart(QString type);
    void on_pageMouse_recordStop();
    void on_pageMacro_recordStart(QString type);
    void on_pageMacro_recordStop();

private:
    // The frame's answer for a point in global coordinates.
    WindowFrame::Hit hitTest(const QPoint &globalPos) const;
    bool frameEvent(QEvent *event);
    void registerColourBroadcast();
    void installHooks();
    // recordMode and the keyboard grab follow these; a capture also ends when
    // `page` is hidden, so that no key stays grabbed.
    void startCapture(QWidget *page, const QString &type);
    void endCapture();
    void routeKeyboardHook(int message, int vkCode);
    void routeMouseHook(int message);
    void routeColourBroadcast(const void *colours);
    void setModifierHeld(int vkCode, bool held);

    InputHooks *inputHooks = nullptr;
    ColourBroadcast *colourBroadcast = nullptr;
    QPointer<QWidget> capturePage;
    Qt::Edges hoverEdges;
    int lastKey = -1;
    bool ctrlHeld = false;
    bool shiftHeld = false;
    bool altHeld = false;
    bool winHeld = false;


    // ================================================================
    // Page navigation and page relays (mainwindow_navigation.cpp)
    // ================================================================
    friend class TestNavigation;

private slots:
    void on_btnHome_clicked();
    void on_btnKeyboard_clicked();
    void on_btnMouse_clicked();
    void on_btnHandset_clicked();
    void on_btnMacro_clicked();
    void on_btnLumera_clicked();
    // Title bar and tab strip as page `w` needs them; shows no page.
    void initTabButton(QWidget *w);
    void on_btnTabCustomize_clicked();
    void on_btnTabLight_clicked();
    void on_pageHome_itemClicked(QString pid);
    void on_pageKeyboard_deviceChanged(Device device);
    void on_pageKeyboard_device_count_changed(int count);
    void on_pageKeyboard_macroChanged();
    void on_pageKeyboard_lumeraPowerChanged(QString devName, bool power);
    void on_pageKeyboard_lumeraIndexChanged(int index);
    void on_pageKeyboard_lumeraEdit();
    void on_pageMouse_deviceChanged(Device device);
    void on_pageMouse_device_count_changed(int count);
    void on_pageMouse_macroChanged();
    void on_pageMouse_lumeraPowerChanged(QString devName, bool power);
    void on_pageMouse_lumeraIndexChanged(int index);
    void on_pageMouse_lumeraEdit();
    void on_pageHandset_deviceChanged(Device device);
    void on_pageHandset_device_count_changed(int count);
    void on_pageHandset_lumeraPowerChanged(QString devName, bool power);
    void on_pageHandset_lumeraIndexChanged(int index);
    void on_pageHandset_lumeraEdit();
    void on_pageLumera_deviceList_changed(QList<Device> devList);
    void on_pageLumera_devicePoint_changed(QString devName, QPoint point);
    void onDeviceButtonClicked(QString devName, bool power);
    void onDevicePopUpItemClicked(Device device);

private:
    // Macro numbers edited on the macro page go to the keyboard and mouse pages.
    void syncMacros();
    // The unsaved-editor question; a discard goes on to pendingTarget.
    void askSaveLumera();
    void goPendingTarget();
    // True when the editor's unsaved changes took over the click going to `target`.
    bool editorInterrupts(const QString &target);
    // What a device page's button does once the editor is clean.
    template<class Page> void openDevicePage(Page *page, TabButton *button);
    // Calls `f(page, button)` with the device page of `type` (1 keyboard,
    // 2 mouse, 3 headset) and its title-bar button; false for another type.
    template<class F> bool withDevicePage(int type, F &&f);
    // Font, colour, letter spacing and state every page button starts from.
    void resetPageButtons();
    // The tab strip shows the device page tab `tab` ("zdy" or "light"; other texts change nothing).
    void checkTab(const QString &tab);
    // The same, and the shown device page switches to it.
    void chooseTab(const QString &tab);
    // The deviceList entry with this name, or null.
    Device *knownDevice(const QString &name);


    // ================================================================
    // Language and UI scale (mainwindow_language.cpp)
    // ================================================================



    // ================================================================
    // Default gradient table (mainwindow_ribbon.cpp)
    // ================================================================

    // Fills defRibbonList from the free-RGB default gradient resource.
    void loadDefaultRibbon();


};
