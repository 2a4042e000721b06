// The main window's construction, its start-up timers, its tray icon, hiding
// on close and the way out of the program.

#include "quortest.h"

#include <algorithm>

#include "fakewebservice.h"
#include "logcapture.h"

#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "manager/dongleset.h"
#include "window/mainwindow.h"
#include "manager/filemanager.h"
#include "manager/resourcequeue.h"
#include "page/lumera/pagelumera.h"
#include "widget/popup/loadingdialog.h"
#include "widget/popup/mmessagebox.h"
#include "widget/popup/tipdialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QSystemTrayIcon>

#include <functional>

namespace {

QAction *trayAction(MainWindow &window, const QString &name)
{
    return window.findChild<QMenu *>()->findChild<QAction *>(name);
}

// Runs the program's event loop as main does and starts `begin` in it.
// Returns 0 when the program quit, 7 when `begin` returned with the program
// still running, 9 when nothing ended the loop within five seconds.
int runEventLoop(const std::function<void()> &begin)
{
    QObject guard;   // pending timers die with it
    QTimer::singleShot(0, &guard, [&] {
        begin();
        // Late enough that a quit requested by `begin` (after its pause and
        // its log-out's answer or deadline) has ended the loop first.
        QTimer::singleShot(1500, &guard, [] { QCoreApplication::exit(7); });
    });
    QTimer::singleShot(30000, &guard, [] { QCoreApplication::exit(9); });
    return QApplication::exec();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    QuorTest::FakeWebService service;   // heartbeat and log-out go here

private slots:
    void initTestCase()
    {
        QuorTest::setServiceRoot(service.root());
    }

    void init()
    {
        MainWindow::trayAvailable = [] { return true; };
        scaleFactor = 1.0f;
        MainWindow::screenDpi = [] { return 96.0; };
        languageCode = QStringLiteral("en");
        isLogin = false;
        QFile::remove(dataPath + QStringLiteral("/data/language.ini"));
    }

    void buildsInOrder()
    {
        QuorTest::LogCapture log;
        macroList.append(Macro());
        defRibbonList.clear();
        lightNames.clear();
        MainWindow::screenDpi = [] { return 144.0; };
        MainWindow window;
        // The home page checks its carousel archive once the event loop runs,
        // not while the window is being built.
        QCOMPARE(log.count("FileManager lastModified image_ads.zip"), 0);
        QTRY_COMPARE(log.count("FileManager lastModified image_ads.zip"), 1);

        QVERIFY(log.inOrder({
            "HttpManager created", "VersionManager created", "SpectrumAnalyser created", "LevelMeter created",
            "PageKeyboard created", "PageMouse created", "PageHandset created",
            "PageMacro created", "PageLumera created",
            "DongleSet created, event bus ready",
            "registerDeviceNotifications", "colour broadcast: no runtime on this system, broadcasts stay off",
            "initDeviceList true 0 0", "PageLumera setDeviceList 0",
            "input hooks: not on X11, keys are captured inside the program's windows only",
            "FileManager lastModified image_ads.zip",
        }));
        // The device pages wait for the start-up timer.
        QCOMPARE(log.count("PageKeyboard setDeviceList 0"), 0);
        QCOMPARE(scaleFactor, 1.5f);   // from the screen's 144 dpi, before anything was sized
        QCOMPARE(window.minimumSize(), QSize(1920, 1039));
        QCOMPARE(lightNames.size(), 19);

        QVERIFY(QMetaType::type("Dongle") != QMetaType::UnknownType);
        QCOMPARE(defaultFileTime, QStringLiteral("2022-10-11 00:00:00.000"));
        QCOMPARE(defRibbonList.value(6).value(1).size(), 8);   // default gradients loaded
        QVERIFY(macroList.isEmpty());
        QVERIFY(networkManager);
        QVERIFY(QuorBroadcast::instance());
        QCOMPARE(languageCode, QStringLiteral("en"));

        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestro Quor Engine"));
        QCOMPARE(window.findChild<QLabel *>("labVersion")->text(),
                 QStringLiteral("Kestro Quor Engine ") + QStringLiteral(QUOR_VERSION));
        auto *stack = window.findChild<QStackedWidget *>("stackedWidget");
        QCOMPARE(stack->count(), 6);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageHome"));
        QVERIFY(window.findChild<QPushButton *>("btnHome")->isChecked());
        for (const char *hidden : {"btnHandset", "btnTabCustomize", "btnTabLight", "btnTabMacro"})
            QVERIFY2(window.findChild<QWidget *>(hidden)->isHidden(), hidden);
        QVERIFY(window.findChild<MMessageBox *>()->isHidden());
        // The busy overlay is made when first needed; none is up at start.
        const auto *busy = window.findChild<LoadingDialog *>();
        QVERIFY(!busy || busy->isHidden());
        QVERIFY(window.findChild<DongleSet *>());

        auto *tray = window.findChild<QSystemTrayIcon *>();
        QCOMPARE(tray->toolTip(), QStringLiteral("Kestro Quor Engine"));
        QCOMPARE(tray->contextMenu(), window.findChild<QMenu *>());
        QStringList entries;
        for (const QAction *action : tray->contextMenu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(entries, QStringList({"update", "-", "open", "quit"}));
    }

    // The window's own bus subscriptions reach its handlers.
    void subscribesToTheBus()
    {
        QuorTest::LogCapture log;
        MainWindow window;
        QuorBroadcast *bus = QuorBroadcast::instance();
        bus->broadcast(CUSTOM_EVENT_DRIVER, QVariant(QStringLiteral("q140")));
        bus->broadcast(CUSTOM_EVENT_TML);
        bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{"D001", "0140"});
        bus->broadcast(CUSTOM_EVENT_DONGLE_NOTCONNECTED, QVariantList{"0140"});
        bus->broadcast(CUSTOM_EVENT_DEVICE_BIN_DATA, QVariantList{true, "0140", 3, QByteArray("abc")});
        QVERIFY(log.inOrder({"收到广播：CUSTOM_EVENT_DRIVER q140", "initDeviceDriver q140",
                             "收到广播：CUSTOM_EVENT_TML，刷新设备列表",
                             "收到广播：CUSTOM_EVENT_DONGLE_CONNECTED，dongle和设备连接",
                             "收到广播：CUSTOM_EVENT_DONGLE_NOTCONNECTED，dongle和设备断开",
                             "dongleNotConnectDevice 0140", "firmware offer skipped 0140"}));
    }

    void sizesFollowTheScale_data()
    {
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QString>("padding");
        QTest::addColumn<int>("fontPixels");
        QTest::newRow("96 dpi") << 96.0 << QSize(1280, 693) << "padding:3px 12px;" << 11;
        QTest::newRow("150 %") << 144.0 << QSize(1920, 1039) << "padding:4.5px 18px;" << 16;
    }

    void sizesFollowTheScale()
    {
        QFETCH(qreal, dpi);
        QFETCH(QSize, minimum);
        QFETCH(QString, padding);
        QFETCH(int, fontPixels);
        MainWindow::screenDpi = [dpi] { return dpi; };
        MainWindow window;
        QCOMPARE(window.minimumSize(), minimum);
        QCOMPARE(window.size(), minimum);
        auto *menu = window.findChild<QMenu *>();
        QVERIFY2(menu->styleSheet().contains(padding), qPrintable(menu->styleSheet()));
        QCOMPARE(menu->font().pixelSize(), fontPixels);
        QCOMPARE(menu->font().family(), QStringLiteral("Microsoft YaHei UI"));
    }

    void storedLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("code");
        QTest::newRow("Korean") << "kr" << "kr";
        QTest::newRow("Traditional Chinese") << "tc" << "tc";
        QTest::newRow("not a language") << "../../etc/x" << "en";
    }

    void storedLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, code);
        QVERIFY(QuorTest::setSetting(dataPath + QStringLiteral("/data/language.ini"), QStringLiteral("/language/language"),
                                     stored));
        MainWindow window;
        QCOMPARE(languageCode, code);
        QVERIFY(languageSettings);
        QCOMPARE(languageSettings->fileName(), QStringLiteral(":/language/language_%1.ini").arg(code));
    }

    // About 0.6 s after start the catalogue check, about 0.9 s after start the
    // device list to every page once; two seconds after start the update check.
    void startupSequence()
    {
        QuorTest::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        MainWindow window;
        QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains("VersionManager getVersion"), 30000);
        // A two-second single shot may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= 1900);
        QVERIFY(log.inOrder({"input hooks: not on X11, keys are captured inside the program's windows only",
                             "getDeviceList", "PageKeyboard setDeviceList 0",
                             "PageMouse setDeviceList 0", "PageHandset setDeviceList 0",
                             "PageLumera setDeviceList 0", "自动检查更新", "VersionManager getVersion"}));
        QCOMPARE(log.count("getDeviceList"), 1);
        QCOMPARE(log.count("PageKeyboard setDeviceList 0"), 1);
        QCOMPARE(log.count("VersionManager getVersion"), 1);
        // The catalogue check downloaded nothing: its file manager is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChildren<FileManager *>().isEmpty());
    }

    void heartbeatOnlyWhileLoggedIn()
    {
        QuorTest::LogCapture log;
        MainWindow window;
        QTRY_COMPARE(log.count("FileManager lastModified image_ads.zip"), 1);
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // and the rows' picture checks
        service.requests.clear();
        QMetaObject::invokeMethod(&window, "heartTimerOut");
        QCOMPARE(log.count("HttpManager sendHeartbeat"), 0);
        isLogin = true;
        QMetaObject::invokeMethod(&window, "heartTimerOut");
        QCOMPARE(log.count("HttpManager sendHeartbeat"), 1);
        QTRY_COMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests.first().target, QByteArray("/v1/login/heart"));
    }

    // Closing only hides; the tray brings the window back in its normal state.
    void closeHidesAndTrayShows()
    {
        QuorTest::LogCapture log;
        MainWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.findChild<QPushButton *>("btnQuit")->isHidden());   // the tray's menu quits

        QVERIFY(!window.close());
        QVERIFY(window.isHidden());
        QCOMPARE(log.count("closeEvent"), 1);
        window.showNormal();
        window.findChild<QPushButton *>("btnClose")->click();
        QVERIFY(window.isHidden());

        QMetaObject::invokeMethod(&window, "iconIsActived", Q_ARG(QSystemTrayIcon::ActivationReason,
                                                                  QSystemTrayIcon::DoubleClick));
        QVERIFY(window.isHidden());
        QMetaObject::invokeMethod(&window, "iconIsActived", Q_ARG(QSystemTrayIcon::ActivationReason,
                                                                  QSystemTrayIcon::Trigger));
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMaximized());

        window.close();
        trayAction(window, "open")->trigger();
        QVERIFY(window.isVisible());
    }

    // Without a tray a closed window is minimised, never hidden where nothing
    // could bring it back, and the title bar offers Quit, which ends the program.
    void withoutTrayCloseMinimisesAndQuitIsOffered()
    {
        MainWindow::trayAvailable = [] { return false; };
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *quit = window.findChild<QPushButton *>("btnQuit");
        QVERIFY(quit->isVisible());
        QCOMPARE(quit->text(), QStringLiteral("Quit"));
        // In the title bar, before the window's own buttons.
        auto *bar = window.findChild<QWidget *>("topLayout");
        QCOMPARE(quit->parentWidget(), bar);
        QVERIFY(bar->rect().contains(quit->geometry()));
        QVERIFY(quit->geometry().right() < window.findChild<QPushButton *>("btnMin")->x());

        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());
        window.showNormal();
        window.findChild<QPushButton *>("btnClose")->click();
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());

        window.showNormal();
        QCOMPARE(runEventLoop([&] { quit->click(); }), 0);
    }

    // "-autorun" keeps the window hidden only where the tray can bring it back.
    void startShowing_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("autorun");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("tray") << true << false << true << false;
        QTest::newRow("tray, autorun") << true << true << false << false;
        QTest::newRow("no tray") << false << false << true << false;
        QTest::newRow("no tray, autorun") << false << true << true << true;
    }

    void startShowing()
    {
        QFETCH(bool, tray);
        QFETCH(bool, autorun);
        MainWindow::trayAvailable = [tray] { return tray; };
        MainWindow window;
        window.showAtStart(autorun);
        QTEST(window.isVisible(), "visible");
        QTEST(window.isMinimized(), "minimised");
        QCOMPARE(window.findChild<QPushButton *>("btnQuit")->isHidden(), tray);
    }

    void quitEndsTheProgramAfterTheWait_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("hanging");
        QTest::addColumn<bool>("heartbeatOut");
        QTest::newRow("logged out") << false << false << false;
        QTest::newRow("logged in") << true << false << false;
        QTest::newRow("logged in, the log-out hangs") << true << true << false;
        QTest::newRow("logged in, a heartbeat hangs") << true << false << true;
    }

    void quitEndsTheProgramAfterTheWait()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, hanging);
        QFETCH(bool, heartbeatOut);
        QuorTest::FakeWebService::Reply never;
        never.delayMs = -1;
        if (hanging)
            service.on("/v1/logout", never);
        QuorTest::LogCapture log;
        MainWindow window;
        window.logoutDeadlineMs = 400;
        isLogin = loggedIn;
        service.requests.clear();
        // The log-out must not wait behind a request the quit then drops.
        if (heartbeatOut) {
            service.on("/v1/login/heart", never);
            QMetaObject::invokeMethod(&window, "heartTimerOut");
            QTRY_VERIFY(std::any_of(service.requests.cbegin(), service.requests.cend(),
                                    [](const auto &request) { return request.target == "/v1/login/heart"; }));
        }
        QElapsedTimer clock;
        bool waitedInside = true;
        bool eventsRan = false;
        const int result = runEventLoop([&] {
            clock.start();
            // A nested wait would run this before the quit returns.
            QTimer::singleShot(0, &window, [&eventsRan] { eventsRan = true; });
            trayAction(window, "quit")->trigger();
            waitedInside = eventsRan;
        });
        isLogin = false;
        service.on("/v1/logout", 200);
        service.on("/v1/login/heart", 200);
        QVERIFY(!waitedInside);
        QCOMPARE(result, 0);
        QVERIFY(clock.elapsed() >= (hanging ? 400 : 200));
        QCOMPARE(log.count("HttpManager sendLogout"), loggedIn ? 1 : 0);
        // The log-out reached the service before the program's loop ended.
        bool loggedOut = false;
        for (const auto &request : service.requests)
            loggedOut = loggedOut || request.target == "/v1/logout";
        QCOMPARE(loggedOut, loggedIn);
    }

    // With unsaved editor changes quitting asks first; only discarding goes on
    // to quit (with a logout request in any case).
    void quitAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<bool>("stillEdited");
        QTest::newRow("save") << "btnOk" << 7 << "PageLumera finishEdit 0" << false;
        QTest::newRow("discard") << "btnNotOk" << 0 << "PageLumera finishEdit 1" << false;
        QTest::newRow("cancel") << "btnCancel" << 7 << "PageLumera finishEdit 2" << true;
        QTest::newRow("escape") << "" << 7 << "" << true;
    }

    void quitAsksAboutUnsavedChanges()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(QString, finish);
        QFETCH(bool, stillEdited);
        QuorTest::LogCapture log;
        MainWindow window;
        auto *editor = window.findChild<PageLumera *>("pageLumera");
        editor->markEdited();

        bool asked = false;
        // Looks for the question until it shows: on a loaded machine it may
        // come later than any fixed wait.
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto *dialog = window.findChild<TipDialog *>();
            if (!dialog || !dialog->isVisible())
                return;
            answerer.stop();
            asked = true;
            if (button.isEmpty())
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QPushButton *>(button)->click();
        });
        answerer.start();
        const int ran = runEventLoop([&] { trayAction(window, "quit")->trigger(); });

        QVERIFY(asked);
        QCOMPARE(ran, result);
        if (!finish.isEmpty())
            QCOMPARE(log.count(finish), 1);
        QCOMPARE(editor->isEdited(), stillEdited);
        QCOMPARE(log.count("HttpManager sendLogout"), result == 0 ? 1 : 0);
    }
};

QUOR_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
