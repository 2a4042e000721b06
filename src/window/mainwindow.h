#pragma once
// The application's single top-level window. Its members are grouped by
// area; the implementation is split into one source file per area
// (mainwindow.cpp and mainwindow_*.cpp).

#include <QList>
#include <QMainWindow>
#include <QHash>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "account/httpmanager.h"
#include "audio/audioformat.h"
#include "audio/levelmeter.h"
#include "audio/spectrumanalyser.h"
#include "core/device.h"
#include "core/hidlink.h"
#include "core/lumera.h"
#include "core/settingsxml.h"
#include "core/spectrumbar.h"
#include "manager/versionmanager.h"
#include "platform/soundmodule.h"
#include "platform/windowframe.h"

class ColourBroadcast;
struct ChromaEffect;
class DeviceMonitor;
class DevicePopUp;
class DongleSet;
class FirmwareDialog;
class InputHooks;
class LoadingDialog;
class MMessageBox;
class PowerMonitor;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QThread;
class QTimer;
class SoundManager;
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

public:
    // The first showing polishes only what is on screen; a hidden page is
    // polished when it first comes on screen (MStackedWidget::holdPolish).
    void setVisible(bool visible) override;
    // The start-up's ticks have not all run yet.
    bool startingUp() const;
    // How main shows the window: with "-autorun" it stays hidden in the tray,
    // or starts minimised where there is no tray to bring it back from.
    void showAtStart(bool autorun);
    // The session or the terminal ends the program: the orderly end of the
    // Quit button, without the editor's save question, which nobody is left
    // to answer.
    void quitForSession();
    // Whether the desktop shows tray icons; tests put a fixed answer here.
    static std::function<bool()> trayAvailable;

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
    // The title bar's Quit, offered only while there is no tray (whose menu
    // quits otherwise).
    void createQuitButton();
    void offerQuitWithoutTray();
    // What closing does: hidden to the tray, or minimised without one, so
    // that the window can always be found again.
    void putAway();
    // Copies of deviceList to the home page, the device pages and the editor.
    void handDeviceListToPages();
    // Ends the program's event loop quitPauseMs from now at the soonest. The
    // uploads out are waited for first, then the log-out (when `logout`) is
    // sent and waited for; each wait ends after logoutDeadlineMs. Uploads
    // still out then are logged by their files' names, and the log-out goes
    // all the same.
    void quitAfterLogout(bool logout);
    // quitDeadline's end: of the wait for the uploads, or for the log-out.
    void quitWaitRanOut();
    // The uploads are answered, or were waited for long enough.
    void quitAfterUploads();
    void endQuitWhenDone();
    // The start-up's last step: from here on the editor's changes are the user's.
    void endStartUp();
    bool quitting = false;
    bool quitLogout = false;        // the quit sends a log-out
    bool quitUploadsOver = false;   // the wait for the uploads is over
    bool quitAnswered = false;      // the log-out has been answered, or the uploads when none is sent
    bool quitWaitOver = false;      // quitDeadline ran out on the log-out
    bool quitPauseOver = false;
    bool quitEnded = false;         // the event loop has been told to end
    QTimer *quitDeadline = nullptr;

    Ui::MainWindow *ui;
    QString pendingTarget;
    MMessageBox *messageBox = nullptr;
    LoadingDialog *loadingDialog = nullptr;   // made by showBusy
    QStringList versionParts;
    QSettings *languageStore = nullptr;
    int borderWidth = 0;
    bool resizeEnabled = false;
    bool dragging = false;
    QPoint dragPosition;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
    QPushButton *btnQuit = nullptr;
    QLabel *tabBackground = nullptr;
    bool shownBefore = false;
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
    // The automatic update check came before the start-up's last tick: it
    // goes after that step. A stalled machine loses ticks of the start-up's
    // repeating timer, while the check's single shot keeps its time.
    bool updateCheckAfterStartUp = false;

    // ================================================================
    // Web account: login, user pop-up, cloud copies (mainwindow_account.cpp)
    // ================================================================
private slots:
    void on_btnLogin_clicked();
    void onLoginSuccess(QString email);
    void onUserInfoPopUpItemClicked(QString type);

private:
    // Shows the busy box and logs in with the stored credentials after
    // autoLoginWaitMs, going on in the answer's slot; false without them.
    bool loginAutomatically();
    // Sends the log-out at once, ahead of whatever the window's client had
    // out or waiting (dropped unread), so that it carries the session it ends.
    void logOutNow(HttpManager::Done done = {});
    int accountSession = 0;            // counts logins: a newer one ends an older one's downloads
    bool loggingInAtStart = false;     // the start-up's login and its downloads run

public:
    QString userEmail;                 // of the logged-in user
    int autoLoginWaitMs = 500;         // before the automatic login; tests shorten it
    int quitPauseMs = 200;             // from the quit to the end of the event loop at the least
    // The longest a quit waits for the uploads out, and then again for its
    // log-out's answer: the program ends at most twice this long after the quit.
    int logoutDeadlineMs = 2000;

private:
    // The busy overlay over the whole window. It is made when first shown:
    // a child window is polished with the main window, and its pictures
    // would be decoded at every start for an account that is seldom used.
    void showBusy();
    void hideBusy();
    // Logs in when the reply names the stored e-mail; hides the busy box.
    void parseLoginReply(const QByteArray &reply, const QString &storedEmail);
    struct AccountFile
    {
        QString name;
        std::function<void()> stored;   // run when the account's copy replaced the local one
    };
    // The account's copies of the settings files replace the local ones, one
    // request after another; `done` runs after the last answer.
    void downloadUserConfs(std::function<void()> done);
    void fetchAccountFiles(int session, QList<AccountFile> files, std::function<void()> done);
    // Stores `body` as quor_<name>.xml when it is an XML document.
    bool storeAccountFile(const QString &name, const QByteArray &body);
    friend class TestAccountWindow;


    // ================================================================
    // Sound linkage: capture, level and spectrum for the pages (mainwindow_sound.cpp)
    // ================================================================
    friend class TestSoundLinkage;

public:
    // The output device names, the default first (empty without a sound
    // server), and the capture each new SoundManager reads; tests put their
    // own here.
    std::function<QStringList()> outputDeviceNames = &SoundModule::outputNames;
    std::function<std::unique_ptr<SoundCapture>()> newSoundCapture = &SoundModule::newCapture;
    // How long replacing or ending a capture waits for its thread.
    int captureStopWaitMs = 1000;

private slots:
    // A page's device switched to a sound-driven mode: the capture starts
    // unless one runs.
    void on_pageKeyboard_soundLinkage();
    void on_pageMouse_soundLinkage();
    void on_pageHandset_soundLinkage();
    // The audio timer: lets the next block through, replaces the capture when
    // the default output changed.
    void onTimerOut();
    void audioDataChanged(QByteArray byArr);
    void spectrumChanged(FrequencySpectrum spectrum);

private:
    void startSoundCapture();
    // Stops the capture and waits a bounded time for its thread; both go
    // when the thread has ended.
    void endSoundCapture();
    void measureLevel(const QByteArray &block);

    QString lastOutputName;
    AudioFormat audioFormat;
    bool analysisGate = false;
    QVector<SpectrumBar> spectrumBars;
    QThread *captureThread = nullptr;
    SoundManager *soundManager = nullptr;


    // ================================================================
    // HID handle map, device opening, arrival queries (mainwindow_hid.cpp)
    // ================================================================
public:
    // Open a product's handles into handleMap and set its opened flag.
    void openDevice(Device &device);
    void openDongle(Dongle *dongle);
    void openDeviceInterface(Device &device);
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

public:
    // Device-change and power notifications of the platform layers (plain
    // members: the layers connect to them with functor connections).
    void onDeviceArrived(const QString &vid, const QString &pid);
    void onDeviceRemoved(const QString &vid, const QString &pid);
    void onSuspend();
    void onResume();

private slots:
    void devInTimerOut();
    void deviceTimerOut();

private:
    void recheckPendingPairings();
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
    void handDeviceToPages(Device &device);
    // Stores `device`, hands it to the pages and stores what their take-over
    // loaded into it, unless an arrival, removal or pairing of that product
    // was handled meanwhile (inside a manager's wait): the newer state stands.
    void handOverDevice(Device &device);
    void dropFirmwareDialogFor(const QString &pid);

    QList<Dongle *> dongleList;
    // Owners of every Dongle record made in this run: managers and a firmware
    // dialog keep pointers to records of an earlier load.
    std::vector<std::unique_ptr<Dongle>> dongleRecords;
    Dongle emptyDongle;
    QStringList pendingPids;
    // Hand-overs begun, by product id: one handled inside another's wait
    // tells the outer one that its copy is stale.
    QHash<QString, quint64> deviceHandOvers;
    // Pairings that wait for the device to leave its cable: device pid -> dongle pid.
    QMap<QString, QString> pendingPairings;
    QTimer *pairingTimer = nullptr;
    DeviceMonitor *deviceMonitor = nullptr;
    PowerMonitor *powerMonitor = nullptr;



    // ================================================================
    // Driver check, bootloader handle, firmware offers, relays
    // (mainwindow_drivers.cpp, mainwindow_firmware.cpp, mainwindow_relays.cpp)
    // ================================================================
    friend class TestDriverCheck;
    friend class TestFirmwareOffers;
    friend class TestRelays;

public:
    // Tells the user `text` under the title "Warning" and waits for the
    // answer; while a message is shown, only its texts change.
    void showMessage(const QString &text);

    // How long the bootloader has to answer its query; tests shorten it.
    int bootReplyTimeoutMs = HidLink::BootloaderTimeoutMs;

private slots:
    void initBootHandle();
    // initBootHandle after a change of scale or screen, unless an upgrade
    // already holds a bootloader handle.
    void bootHandleAfterRescale();
    void onFirmwareClose(QString devName);
    void onFirmwareRetry();
    void appUpdate(bool init);
    void appUpdateAuto();
    void on_btnMore_clicked();
    void on_pageLumera_lumera_changed(Lumera lumera);

private:
    // Driver check. A driver pair is "driver file,installer"; fewer parts
    // name no driver.
    QString installedDriverVersion(const QString &driver);
    QString shippedDriverVersion(const QString &name, const QString &driver);
    // When the product's driver is missing or older than the one its package
    // ships: the product is taken offline, its workers stopped and its
    // handles closed, and then its installer runs.
    void checkDongleDriver(Dongle *dongle);
    void checkDeviceDriver(Device &device);
    // For a product whose handles could not all be opened: true when its
    // installer was started; without one its package is fetched.
    bool installDriverPackage(const QString &name, const QString &driver);
    void getDeviceDriver(const QString &name);
    void initDeviceDriver(const QString &name);
    void onDriverEvent(QVariant data);
    bool driverOutdated(const QString &name, const QString &driver);
    // The installer of the product's package, when there is one: true when it started.
    bool runDriverInstaller(const QString &name, const QString &driver);

    // Bootloader handle and firmware offers.
    bool loadFirmwareFile(const QString &name, int kind);
    void onDeviceBinDataEvent(QVariantList data);
    // Shows the head of firmwareOffers unless a dialog, an update offer or a
    // message is in the way; offers whose product is gone are skipped.
    void showFirmwareDialog();
    // A dialog over the window, connected, held in firmwareDialog.
    FirmwareDialog *newFirmwareDialog();
    // Closes and releases `dialog`, and drops the head offer when it is for
    // that dialog's product. Other dialogs and offers stay as they are.
    void endFirmwareDialog(FirmwareDialog *dialog);

    // Offers: isDevice, product id, image length, image; the head is shown.
    QList<QVariantList> firmwareOffers;
    QPointer<FirmwareDialog> firmwareDialog;
    // The last image loadFirmwareFile read.
    QByteArray firmwareImage;
    // The offer whose cable message is about to be shown / is shown.
    QVariantList tipOffer;

    // About box and update relays.
    void openAboutBox(int page);
    QHash<QString, QString> releaseInfo;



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
    void routeColourBroadcast(const ChromaEffect *colours);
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
    // The keys and buttons that call a macro on every keyboard and mouse: the
    // pages' devices, and the settings files of those not connected. One line
    // per device and profile.
    QStringList macroUsers(int number) const;
    // The macro is going: those keys and buttons get their own function back.
    void releaseMacro(int number);
    // The settings files of keyboards and mice that no page serves now, each
    // once, as the record that reads it: every device of the catalogue, and
    // an edition keyboard's model and edition both, whichever is connected.
    QList<Device> devicesOffline() const;
    // The unsaved-editor question; a discard goes on to pendingTarget.
    void askSaveLumera();
    void goPendingTarget();
    // True when the editor's unsaved changes took over the click going to `target`.
    bool editorInterrupts(const QString &target);
    // What a device page's button (`type` as below) does once the editor is clean.
    void openDevicePage(int type);
    // The open chooser offers what the page of `type` lists now; it closes
    // when that is nothing.
    void chooserFollows(int type);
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

    // The one device chooser, while it is open, and the device type it offers.
    QPointer<DevicePopUp> chooser;
    int chooserType = 0;


    // ================================================================
    // Language and UI scale (mainwindow_language.cpp)
    // ================================================================
public:
    // The scale factor of a logical DPI (cut to whole dots): 1.0 at 96 up to
    // 3.5 at 336; `current` for a DPI the table does not list.
    static float scaleForDpi(qreal logicalDpi, float current);
    // Where the window reads the primary screen's logical DPI and the size
    // of the screen it is on; tests put fixed values in their place.
    static std::function<qreal()> screenDpi;
    static std::function<QSize(const QWidget *)> screenSize;
    // The wait after a change of scale or screen before the window is laid
    // out again (each further change restarts it); tests shorten it.
    static int rescaleWaitMs;
    // For tests: every page is polished and laid out at start, as if nothing
    // waited for its first showing; what a user, a device or a file sees must
    // be the same either way. Set before the window is built.
    static bool layOutEveryPageAtStart;
    friend class TestStartupEquivalence;
    friend class TestStartupEditorFrames;
    // The wait after start-up before the automatic update check; tests that
    // check for updates themselves put it out of their way.
    static int autoUpdateDelayMs;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_comboBox_activated(int index);

private:
    // The stored language, English when there is none; no texts applied yet.
    void initLanguage();
    void initScale();
    void initLightNames();
    void setScale();
    // Stores the scale and screen, lays the window out and texts it again.
    void applyRescale();
    void setLanguage();
    void styleTrayMenu();

    float lastScale = 1.0f;
    int lastScreenWidth = 0;
    int lastScreenHeight = 0;
    QTimer *rescaleTimer = nullptr;
    // When the last change started the wait and when the window was last laid
    // out (ms, QElapsedTimer's reference clock), and how many times it was:
    // tests tell the order from these, as a stalled machine makes a wait say nothing.
    qint64 rescaleWaitStartedAt = 0;
    qint64 laidOutAt = 0;
    int layouts = 0;
    friend class TestLanguage;
    // The first layout lays out the page on screen only; the others are laid
    // out when they first come on screen (layOutShowingPage).
    bool laidOutBefore = false;
    void layOutShowingPage(QWidget *page);



    // ================================================================
    // Default gradient table (mainwindow_ribbon.cpp)
    // ================================================================

    // Fills defRibbonList from the free-RGB default gradient resource.
    void loadDefaultRibbon();


};
