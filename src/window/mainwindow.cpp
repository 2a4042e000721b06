#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "manager/dongleset.h"
#include "manager/resourcequeue.h"
#include "platform/archive/unpacker.h"
#include "widget/formslots.h"
#include "widget/mstackedwidget.h"
#include "widget/popup/firmwaredialog.h"
#include "widget/popup/mmessagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace {

QTimer *newTimer(int interval, bool start)
{
    auto *timer = new QTimer;
    if (interval >= 0)
        timer->setInterval(interval);
    if (start)
        timer->start();
    return timer;
}

} // namespace

bool MainWindow::layOutEveryPageAtStart = false;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    // The member objects (web client, release query, settings module and the
    // sound analysis) are built by now, in their declaration order.
    qRegisterMetaType<Dongle>("Dongle");
    defaultFileTime = QStringLiteral("2022-10-11 00:00:00.000");

    QuorBroadcast *bus = QuorBroadcast::create(this);
    bus->subscribe(CUSTOM_EVENT_DRIVER, this, &MainWindow::onDriverEvent);
    bus->subscribe(CUSTOM_EVENT_TML, this, &MainWindow::onTmlEvent);
    bus->subscribe(CUSTOM_EVENT_DONGLE_CONNECTED, this, &MainWindow::onDongleConnectedEvent);
    bus->subscribe(CUSTOM_EVENT_DONGLE_NOTCONNECTED, this, &MainWindow::onDongleNotConnectedEvent);
    bus->subscribe(CUSTOM_EVENT_DEVICE_BIN_DATA, this, &MainWindow::onDeviceBinDataEvent);

    initScale();
    loadDefaultRibbon();

    initLanguage();

    handleMap.clear();
    macroList.clear();
    initLightNames();

    isLogin = false;
    networkManagerOnFirstUse = true;

    // The flags go on before the form: changing them later re-styles every
    // widget of the form once more.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    {
        const MStackedWidget::AdoptPages adopt(layOutEveryPageAtStart ? MStackedWidget::PolishNow
                                                                      : MStackedWidget::HoldPolish);
        ui->setupUi(this);
    }
    FormSlots::connectByName(this);
    // The device managers hand their settings files over; nothing waits for the upload.
    const auto upload = [this](const QString &name, const QString &path) { httpManager.uploadUserConf(name, path); };
    connect(ui->pageKeyboard, &PageKeyboard::uploadRequested, this, upload);
    connect(ui->pageMouse, &PageMouse::uploadRequested, this, upload);
    connect(ui->pageHandset, &PageHandset::uploadRequested, this, upload);
    connect(ui->stackedWidget, &MStackedWidget::pageShowing, this, &MainWindow::layOutShowingPage);
    // A macro that keys call goes only with the user's consent, and with it those keys' binding.
    ui->pageMacro->setMacroBindings([this](int number) { return macroUsers(number); },
                                    [this](int number) { releaseMacro(number); });
    // The program ends only through appQuit: a dialog closed while the window
    // sits hidden in the tray must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    setMinimumSize(scaledSize(1280, 693));
    resize(scaledSize(1280, 693));

    dongleSet = new DongleSet(this);
    registerDeviceNotifications();
    registerColourBroadcast();

    messageBox = new MMessageBox(this);
    messageBox->hide();

    // The same running version as the about box's update tab compares with.
    versionParts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    ui->labVersion->setText(QStringLiteral("%1 %2.%3.%4.%5")
                                .arg(Product::AppTitle, versionParts.value(0), versionParts.value(1),
                                     versionParts.value(2), versionParts.value(3)));
    ui->label1->setText(Product::ServiceEmail);
    ui->label2->setText(Product::SupportEmail);

    createTrayIcon();
    createQuitButton();
    ui->btnHandset->hide();

    initDeviceList(true);
    ui->pageHome->setDeviceList(deviceList);
    ui->pageLumera->setDeviceList(deviceList);
    // The editor announced its modes while it was built, before anything
    // listened; a window kept hidden in the tray is never laid out, which
    // would announce them again.
    on_pageLumera_lumera_changed(ui->pageLumera->lumera);

    on_btnHome_clicked();
    ui->btnTabCustomize->hide();
    ui->btnTabLight->hide();
    ui->btnTabMacro->hide();

    tabBackground = new QLabel(ui->topLayout);
    tabBackground->setGeometry(0, scaled(6), width(), scaled(39));
    tabBackground->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/image/tab_bg2.png);}"));
    tabBackground->lower();
    resizeEnabled = true;
    borderWidth = scaled(4);

    audioTimer = newTimer(60, false);
    connect(audioTimer, &QTimer::timeout, this, &MainWindow::onTimerOut);
    startupTimer = newTimer(100, true);
    connect(startupTimer, &QTimer::timeout, this, &MainWindow::httpTimerOut);
    heartTimer = newTimer(600000, true);
    connect(heartTimer, &QTimer::timeout, this, &MainWindow::heartTimerOut);
    devInTimer = newTimer(-1, false);
    connect(devInTimer, &QTimer::timeout, this, &MainWindow::devInTimerOut);

    installHooks();
    QTimer::singleShot(autoUpdateDelayMs, this, &MainWindow::appUpdateAuto);
}

MainWindow::~MainWindow()
{
    // The icon leaves the tray at once.
    delete trayIcon;
    endSoundCapture();
    // The dongle managers and firmware dialogs point to Dongle records that
    // are members of the window: they go before the records do.
    qDeleteAll(findChildren<FirmwareDialog *>(QString(), Qt::FindDirectChildrenOnly));
    delete dongleSet;
    delete ui;
    delete audioTimer;
    delete startupTimer;
    delete heartTimer;
    delete devInTimer;
    delete languageStore;
}

void MainWindow::createTrayIcon()
{
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setToolTip(Product::AppTitle);
    trayIcon->setIcon(QIcon(QStringLiteral(":/image/logo.png")));

    trayMenu = new QMenu(this);
    QAction *update = trayMenu->addAction(languageText(QStringLiteral("update")));
    update->setObjectName(QStringLiteral("update"));
    trayMenu->addSeparator();
    QAction *open = trayMenu->addAction(languageText(QStringLiteral("open")));
    open->setObjectName(QStringLiteral("open"));
    QAction *quit = trayMenu->addAction(languageText(QStringLiteral("quit")));
    quit->setObjectName(QStringLiteral("quit"));
    styleTrayMenu();

    trayIcon->setContextMenu(trayMenu);
    if (!trayAvailable())
        qDebug() << "no system tray: closing minimises the window, and its title bar offers Quit";
    trayIcon->show();

    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconIsActived);
    connect(update, &QAction::triggered, this, &MainWindow::appUpdate);
    connect(open, &QAction::triggered, this, &QWidget::showNormal);
    connect(quit, &QAction::triggered, this, &MainWindow::appQuit);
}

std::function<bool()> MainWindow::trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

void MainWindow::createQuitButton()
{
    btnQuit = new QPushButton(ui->topLayout);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    btnQuit->setFocusPolicy(Qt::NoFocus);
    btnQuit->setText(languageText(QStringLiteral("quit")));
    ui->btnLayout2->insertWidget(ui->btnLayout2->indexOf(ui->btnMin), btnQuit);
    connect(btnQuit, &QPushButton::clicked, this, &MainWindow::appQuit);
    offerQuitWithoutTray();
}

void MainWindow::offerQuitWithoutTray()
{
    // A tray can come or go while the program runs (a desktop extension).
    if (btnQuit)
        btnQuit->setVisible(!trayAvailable());
}

void MainWindow::putAway()
{
    offerQuitWithoutTray();
    // No key stays grabbed for a window put out of sight (a minimised one
    // keeps its pages shown).
    if (capturePage)
        endCapture();
    if (trayAvailable()) {
        hide();
        return;
    }
    // Hidden, the window could not be found again without a tray.
    showMinimized();
}

void MainWindow::showAtStart(bool autorun)
{
    offerQuitWithoutTray();
    if (!autorun)
        show();
    else if (!trayAvailable())
        showMinimized();
}

void MainWindow::iconIsActived(QSystemTrayIcon::ActivationReason reason)
{
    // Menus open above every other window here; the context request needs nothing.
    if (reason == QSystemTrayIcon::Trigger)
        showNormal();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    qDebug() << "closeEvent";
    event->ignore();
    putAway();
}

void MainWindow::setVisible(bool visible)
{
    if (!visible || shownBefore) {
        QMainWindow::setVisible(visible);
        return;
    }
    shownBefore = true;
    // The page on screen is polished now, the others when they first show.
    ui->stackedWidget->releasePolish(ui->stackedWidget->currentWidget());
    QMainWindow::setVisible(true);
    ui->stackedWidget->endHold();
}

void MainWindow::showEvent(QShowEvent *event)
{
    qDebug() << "showEvent";
    offerQuitWithoutTray();
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

void MainWindow::appQuit()
{
    if (ui->pageLumera->isEdited()) {
        pendingTarget = QStringLiteral("exit");
        askSaveLumera();
        return;
    }
    quitAfterLogout(isLogin);
}

void MainWindow::quitForSession()
{
    // The editor's changes stay unsaved, as when the session ends under any
    // other program that cannot ask. A save question already open is ended
    // with the event loop.
    quitAfterLogout(isLogin);
}

void MainWindow::quitAfterLogout(bool logout)
{
    if (quitting)
        return;
    quitting = true;
    quitLogout = logout;
    quitUploadsOver = false;
    quitWaitOver = false;
    quitAnswered = false;
    quitPauseOver = false;
    quitEnded = false;
    // An unpacking stops at its next step now, not after the devices' leave
    // reports: a sync held by a busy disk may take the whole wait.
    Unpacker::stopInstance();
    // No nested loop: events go on being handled until the quit, and each
    // step goes on from an answer's slot. A request of the window's own still
    // out (a stalled heartbeat) holds nothing up.
    if (logout)
        httpManager.abandon();
    QTimer::singleShot(quitPauseMs, this, [this] {
        quitPauseOver = true;
        endQuitWhenDone();
    });
    if (!quitDeadline) {
        quitDeadline = new QTimer(this);
        quitDeadline->setSingleShot(true);
        quitDeadline->setTimerType(Qt::PreciseTimer);   // a coarse one may end the wait early
        connect(quitDeadline, &QTimer::timeout, this, &MainWindow::quitWaitRanOut);
    }
    // The uploads already sent go out whole before the end, and before the
    // log-out ends the session they were sent in.
    quitDeadline->start(logoutDeadlineMs);
    HttpManager::whenUploadsDone(this, [this] { quitAfterUploads(); });
}

void MainWindow::quitWaitRanOut()
{
    if (!quitUploadsOver) {
        // By name: the account may lack these saves.
        for (const QString &file : HttpManager::uploadFilesOut())
            qWarning().noquote() << "quit: the upload of" << file << "still has no answer";
        quitAfterUploads();
        return;
    }
    quitWaitOver = true;
    endQuitWhenDone();
}

void MainWindow::quitAfterUploads()
{
    if (quitUploadsOver || quitEnded)
        return;
    quitUploadsOver = true;
    if (!quitLogout) {
        quitAnswered = true;
        endQuitWhenDone();
        return;
    }
    // Also after uploads still out: the session ends with the program. The
    // log-out has a wait of its own.
    quitDeadline->start(logoutDeadlineMs);
    logOutNow([this] {
        quitAnswered = true;
        endQuitWhenDone();
    });
}

void MainWindow::endQuitWhenDone()
{
    if (quitEnded || !quitPauseOver || !(quitAnswered || quitWaitOver))
        return;
    quitEnded = true;
    quitDeadline->stop();
    // Nothing more is fetched; a download on its way goes with its partial file.
    ResourceQueue::instance()->endAll();
    QCoreApplication::quit();
}

bool MainWindow::startingUp() const
{
    return startupTimer->isActive() || loggingInAtStart;
}

void MainWindow::httpTimerOut()
{
    if (startTicks < 8) {
        ++startTicks;
        if (startTicks == 6)
            getDeviceList();
        return;
    }
    // Once: a tick that still comes (a test's) while the login runs does nothing.
    if (!startupTimer->isActive())
        return;
    startupTimer->stop();
    // A login goes on in its answer's slot and ends the start-up there.
    if (isLogin) {
        endStartUp();
    } else if (!loginAutomatically()) {
        handDeviceListToPages();
        endStartUp();
    }
    if (std::exchange(updateCheckAfterStartUp, false))
        appUpdateAuto();
}

void MainWindow::endStartUp()
{
    ui->pageLumera->setNoteLocked(false);
}

void MainWindow::heartTimerOut()
{
    if (isLogin)
        httpManager.sendHeartbeat();
}

void MainWindow::handDeviceListToPages()
{
    ui->pageHome->setDeviceList(deviceList);
    ui->pageKeyboard->setDeviceList(deviceList);
    ui->pageMouse->setDeviceList(deviceList);
    ui->pageHandset->setDeviceList(deviceList);
    ui->pageLumera->setDeviceList(deviceList);
}


