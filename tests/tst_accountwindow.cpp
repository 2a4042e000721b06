// The main window's account side with simulated devices, the in-memory
// password store and the fake web service: the automatic login at the ninth
// start-up tick, the account's settings files that replace the local ones
// before the pages get the device list, the heartbeat, the user pop-up,
// log-out, and quitting with uploads out.

#include "quortest.h"
#include "speedlimit.h"

#include "cataloguetest.h"
#include "fakewebservice.h"
#include "logcapture.h"
#include "simtest.h"
#include "widgettest.h"
#include "windowparts.h"

#include "account/logindialog.h"
#include "account/tools.h"
#include "account/updatedialog.h"
#include "account/userinfopopup.h"
#include "manager/resourcequeue.h"
#include "manager/keydevicemanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "manager/dkmanager.h"
#include "core/settingsxml.h"
#include "page/lumera/pagelumera.h"
#include "widget/popup/loadingdialog.h"
#include "window/mainwindow.h"

#include "simhid.h"
#include "simmodels.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QLineEdit>
#include <QNetworkCookieJar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using QuorTest::FakeWebService;
using QuorTest::part;
using namespace SimHid;

namespace {

const QString Email = QStringLiteral("player.one@kestro.cn");
const QString Password = QStringLiteral("pass_w0rd");
const QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root from=\"account\"/>";
const QByteArray LocalXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root from=\"local\"/>";

// The window makes its busy overlay when it first shows it.
bool busyOverlayUp(const MainWindow &window)
{
    const auto *busy = window.findChild<LoadingDialog *>();
    return busy && busy->isVisible();
}

QString xmlFile(const QString &name)
{
    return dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString configValue(const QString &key)
{
    return QSettings(Tools::configFile(), QSettings::IniFormat).value(key).toString();
}

int requestsTo(const FakeWebService &service, const QByteArray &path)
{
    int n = 0;
    for (const FakeWebService::Request &r : service.requests)
        n += r.path() == path ? 1 : 0;
    return n;
}

// The account's requests from the `from`th on, by path. The device pictures
// download in the background and may come in at any time; they are left out.
QList<QByteArray> accountRequestsSince(const FakeWebService &service, int from)
{
    QList<QByteArray> paths;
    for (int i = from; i < service.requests.size(); ++i) {
        if (service.requests.at(i).path() != "/v1/file")
            paths << service.requests.at(i).path();
    }
    return paths;
}

// The account's requests from the `from`th on, the device pictures left out.
QList<FakeWebService::Request> accountRequestsFrom(const FakeWebService &service, int from)
{
    QList<FakeWebService::Request> account;
    for (int i = from; i < service.requests.size(); ++i) {
        if (!service.requests.at(i).path().startsWith("/v1/file"))
            account << service.requests.at(i);
    }
    return account;
}

// A login answer that starts the session `id`.
FakeWebService::Reply loginStarting(const QByteArray &id)
{
    FakeWebService::Reply login(200, "{\"email\":\"" + Email.toUtf8() + "\"}");
    login.headers.append({"Set-Cookie", "session=" + id + "; Path=/"});
    return login;
}

// Runs the program's event loop as main does and starts `begin` in it.
// Returns 0 when the program quit, 9 when nothing ended the loop in 30 s.
int runEventLoop(const std::function<void()> &begin)
{
    QObject guard;   // its timers die with it
    QTimer::singleShot(0, &guard, begin);
    QTimer::singleShot(30000, &guard, [] { QCoreApplication::exit(9); });
    return QApplication::exec();
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(24, 24).toImage();
}

} // namespace

class TestAccountWindow : public QuorTest::SimWindowTest
{
    Q_OBJECT

    std::unique_ptr<FakeWebService> service;
    QList<QByteArray> served;   // user-conf requests, in order
    QHash<QByteArray, QByteArray> confs;   // the account's files by name; others answer 404
    int keyboardManagersAtLastDownload = -1;
    bool busyAtEveryDownload = true;   // the busy overlay lay over the window at each fetch

    // The window started as the program starts it, with short waits; the
    // service's replies are scripted before.
    MainWindow &startWithService()
    {
        window = std::make_unique<MainWindow>();
        window->arrivalSettleMs = 100;
        window->catalogueReloadDelayMs = 0;
        window->autoLoginWaitMs = 10;
        window->httpManager.replyPauseMs = 5;
        window->httpManager.transferTimeoutMs = 2000;
        KeyDeviceManager::readerTimeoutMs = 50;
        QuorTest::finishStartUp(*window);
        return *window;
    }

    PageKeyboard *keyboardPage() const { return window->findChild<PageKeyboard *>("pageKeyboard"); }

    bool loginIconShown(const char *name) const
    {
        return iconImage(part<QPushButton>(window.get(), "btnLogin")->icon())
            == iconImage(QIcon(QStringLiteral(":/image/%1.png").arg(QLatin1String(name))));
    }

    // Logs in through the automatic login with the stored credentials.
    void storeCredentials()
    {
        Tools::storeCredentials(Email, Password);
        Tools::setAutoLogin(true);
    }

private slots:
    void initTestCase()
    {
        if (!networkManager)
            networkManager = new QNetworkAccessManager;
    }

    void init()
    {
        SimHid::reset();
        handleMap.clear();
        isLogin = false;
        QVERIFY(QuorTest::installCatalogue());
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        QDir().mkpath(dataPath + QStringLiteral("/xml"));
        QFile::remove(Tools::configFile());
        networkManager->setCookieJar(new QNetworkCookieJar);
        service = std::make_unique<FakeWebService>();
        served.clear();
        confs.clear();
        keyboardManagersAtLastDownload = -1;
        busyAtEveryDownload = true;
        service->handler = [this](const FakeWebService::Request &request) {
            if (request.path().startsWith("/v1/user-conf/")) {
                const QByteArray name = request.path().mid(14);
                served << name;
                busyAtEveryDownload = busyAtEveryDownload && window && busyOverlayUp(*window);
                if (name == "lumera" && keyboardPage())
                    keyboardManagersAtLastDownload = keyboardPage()->managers().size();
                if (confs.contains(name))
                    return FakeWebService::Reply(200, confs.value(name));
            }
            return FakeWebService::Reply(404, "<?xml version=\"1.0\"?><error/>");
        };
        QVERIFY(QuorTest::setSetting(Tools::configFile(), QStringLiteral("/service/root"), service->root()));
    }

    void cleanup()
    {
        window.reset();
        isLogin = false;
        SimHid::reset();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    // Tick 9 logs in with the stored credentials (the reply's e-mail matched
    // regardless of letter case), fetches every file in order, keeps local
    // files the account has no XML for, and only then hands the pages the list.
    void automaticLogin()
    {
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        storeCredentials();
        service->on("/v1/login", 200, "{\"email\":\"Player.One@kestro.cn\"}");
        confs["kestro-q140-halvet"] = Xml;
        confs["kestro-q140"] = "not a settings file";
        confs["kestro-q150"] = "";
        confs["kestro-m1"] = Xml;
        confs["macro"] = Xml;
        confs["lumera"] = Xml;
        QVERIFY(writeFile(xmlFile("kestro-q140"), LocalXml));
        QVERIFY(writeFile(xmlFile("kestro-q150"), LocalXml));
        QVERIFY(writeFile(xmlFile("lumera"), LocalXml));
        QVERIFY(writeFile(xmlFile("kestro-m2"), LocalXml));
        served.clear();

        MainWindow &w = startWithService();
        QVERIFY(isLogin);
        QCOMPARE(w.userEmail, QStringLiteral("Player.One@kestro.cn"));
        QVERIFY(loginIconShown("icon_login_in"));
        QVERIFY(!busyOverlayUp(w));
        QCOMPARE(requestsTo(*service, "/v1/login"), 1);
        for (const FakeWebService::Request &r : service->requests) {
            if (r.path() == "/v1/login")
                QVERIFY(r.formFields().contains({QStringLiteral("password"), Password}));
        }

        QList<QByteArray> expected;
        for (const Device &device : w.knownDevices()) {
            if (device.name == "kestro-q140" || device.name == "kestro-q150")
                expected << device.name.toUtf8() + "-halvet";
            expected << device.name.toUtf8();
        }
        expected << "macro" << "lumera";
        QVERIFY(expected.contains("kestro-q140-halvet") && expected.contains("kestro-m2"));
        QCOMPARE(served, expected);

        QCOMPARE(readFile(xmlFile("kestro-q140-halvet")), Xml);
        QCOMPARE(readFile(xmlFile("kestro-m1")), Xml);
        QCOMPARE(readFile(xmlFile("macro")), Xml);
        QCOMPARE(readFile(xmlFile("kestro-q140")), LocalXml);   // not XML
        QCOMPARE(readFile(xmlFile("kestro-q150")), LocalXml);   // empty
        QCOMPARE(readFile(xmlFile("kestro-m2")), LocalXml);     // HTTP 404 with an XML body
        QCOMPARE(readFile(xmlFile("lumera")), Xml);
        QVERIFY(!QFile::exists(xmlFile("kestro-k10")));

        QCOMPARE(keyboardManagersAtLastDownload, 0);
        QCOMPARE(keyboardPage()->managers().size(), 1);
        // No edit could be made to a file while the account's copy replaced it.
        QVERIFY(busyAtEveryDownload);
    }

    // The lighting editor shows the account's copy of its file after the
    // login, and a save then keeps and uploads that copy, not the older one.
    void accountEditorFileIsShown()
    {
        storeCredentials();
        service->on("/v1/login", 200, "{\"email\":\"" + Email.toUtf8() + "\"}");
        const auto document = [](const QStringList &names) {
            Lumera lumera;
            for (const QString &name : names) {
                LumeraMode mode;
                mode.index = lumera.modes.size();
                mode.name = name;
                lumera.modes << mode;
            }
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
            return SettingsXml::writeLumeraFile(lumera, path) ? readFile(path) : QByteArray();
        };
        confs["lumera"] = document({"Account A", "Account B"});
        QVERIFY(confs["lumera"].contains("?xml"));
        QVERIFY(writeFile(xmlFile("lumera"), document({"Local"})));

        MainWindow &w = startWithService();
        QVERIFY(isLogin);
        auto *editor = w.findChild<PageLumera *>("pageLumera");
        auto *modes = part<QComboBox>(editor, "cboxMode");
        QStringList shown;
        for (int i = 0; i < modes->count(); ++i)
            shown << modes->itemText(i);
        QCOMPARE(shown, (QStringList{"Account A", "Account B"}));
        QCOMPARE(editor->noteList.size(), 1);
        QVERIFY(!editor->isEdited());

        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the start's resource checks
        const int before = service->requests.size();
        QMetaObject::invokeMethod(editor, "on_btnSave_clicked");
        // The upload, among whatever the start's timers ask meanwhile (the update check).
        const auto uploaded = [&]() -> int {
            for (int i = before; i < service->requests.size(); ++i) {
                if (service->requests.at(i).path() == "/v1/user-conf/lumera")
                    return i;
            }
            return -1;
        };
        while (uploaded() < 0 && service->waitForRequests(service->requests.size() + 1, QuorTest::diskPatienceMs())) {
        }
        QVERIFY(uploaded() >= 0);
        const FakeWebService::Request &upload = service->requests.at(uploaded());
        QVERIFY(upload.body.contains("Account B"));
        QVERIFY(!upload.body.contains("Local"));
        QVERIFY(readFile(xmlFile("lumera")).contains("Account B"));
    }

    void refusedAutomaticLogin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("credentials");
        QTest::newRow("changed password") << 200 << QByteArray("{\"errcode\":\"403003\"}") << true;
        QTest::newRow("no e-mail") << 200 << QByteArray("{\"errcode\":\"0\"}") << true;
        QTest::newRow("other e-mail") << 200 << QByteArray("{\"email\":\"other@kestro.cn\"}") << true;
        QTest::newRow("no network") << 500 << QByteArray("{\"email\":\"player.one@kestro.cn\"}") << true;
        QTest::newRow("flag off") << 200 << QByteArray("{\"email\":\"player.one@kestro.cn\"}") << false;
    }

    // Without a login the pages still get the device list, and nothing is fetched.
    void refusedAutomaticLogin()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, credentials);
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        Tools::storeCredentials(Email, Password);
        Tools::setAutoLogin(credentials);
        service->on("/v1/login", status, reply);
        MainWindow &w = startWithService();
        QVERIFY(!isLogin);
        QVERIFY(loginIconShown("icon_login_out"));
        QVERIFY(!busyOverlayUp(w));
        QCOMPARE(requestsTo(*service, "/v1/login"), credentials ? 1 : 0);
        QVERIFY(served.isEmpty());
        QCOMPARE(keyboardPage()->managers().size(), 1);
        // The start-up runs once.
        QVERIFY(!w.startupTimer->isActive());
    }

    // A login through the dialog during start-up skips the automatic one;
    // the dialog covers the window and its success logs the window in.
    void dialogLogin()
    {
        service->on("/v1/login", 200, "{\"email\":\"" + Email.toUtf8() + "\"}");
        window = std::make_unique<MainWindow>();
        MainWindow &w = *window;
        w.httpManager.replyPauseMs = 5;
        w.setGeometry(50, 60, 900, 700);
        part<QPushButton>(&w, "btnLogin")->click();
        auto *dialog = w.findChild<LoginDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->geometry(), w.geometry());
        dialog->webClient.replyPauseMs = 5;
        part<QLineEdit>(dialog, "editEmail")->setText(Email);
        part<QLineEdit>(dialog, "editPassword")->setText(Password);
        QTest::mouseClick(part<QPushButton>(dialog, "btnLogin"), Qt::LeftButton);
        QTRY_VERIFY(isLogin);
        QCOMPARE(w.userEmail, Email);
        Tools::setAutoLogin(true);
        for (int tick = 0; tick < 9; ++tick)
            QMetaObject::invokeMethod(&w, "httpTimerOut");
        QCOMPARE(requestsTo(*service, "/v1/login"), 1);
    }

    // The heartbeat goes out only while logged in.
    void heartbeat()
    {
        MainWindow &w = startWithService();
        QMetaObject::invokeMethod(&w, "heartTimerOut");
        QCOMPARE(requestsTo(*service, "/v1/login/heart"), 0);
        isLogin = true;
        QMetaObject::invokeMethod(&w, "heartTimerOut");
        QTRY_COMPARE(requestsTo(*service, "/v1/login/heart"), 1);
    }

    // The pop-up opens just below the account button with the e-mail; a
    // right press does nothing; "Log Out" logs out and turns the automatic
    // login off, keeping the stored credentials; "Change Password" opens
    // the change dialog over the window.
    void userPopUp()
    {
        storeCredentials();
        service->on("/v1/login", 200, "{\"email\":\"" + Email.toUtf8() + "\"}");
        MainWindow &w = startWithService();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(isLogin);
        auto *button = part<QPushButton>(&w, "btnLogin");
        button->click();
        QPointer<UserInfoPopUp> popup = w.findChild<UserInfoPopUp *>();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->pos(), button->mapToGlobal(QPoint(0, button->height())));
        // 100 by 75, wider only where the e-mail needs it.
        QCOMPARE(popup->height(), 75);
        QVERIFY(popup->width() >= 100);
        QVERIFY(part<QLabel>(popup, "labUser")->sizeHint().width() <= part<QLabel>(popup, "labUser")->width());
        QCOMPARE(part<QLabel>(popup, "labUser")->text(), Email);
        QCOMPARE(part<QLabel>(popup, "labUpdate")->text(), languageText("resetPassword"));
        QCOMPARE(part<QLabel>(popup, "labExit")->text(), languageText("logout"));
        const QString shot = QuorTest::saveScreenshot(popup, QStringLiteral("account_user_popup"));
        qInfo().noquote() << "screenshot:" << shot;
        const QImage image = popup->grab().toImage();
        QCOMPARE(image.pixelColor(1, image.height() - 2), QColor(15, 15, 15));
        QVERIFY(QuorTest::pixelsNear(QuorTest::partOf(image, popup, part<QLabel>(popup, "labUser")), QColor(204, 204, 204), 60) > 10);

        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the start's resource checks
        const int before = service->requests.size();
        QTest::mousePress(part<QLabel>(popup, "labExit"), Qt::RightButton);
        QVERIFY(popup->isVisible());
        QCOMPARE(accountRequestsSince(*service, before), QList<QByteArray>());

        QTest::mousePress(part<QLabel>(popup, "labExit"), Qt::LeftButton);
        QVERIFY(!isLogin);   // at once, the request going on without the window
        QTRY_COMPARE(accountRequestsSince(*service, before), QList<QByteArray>{"/v1/logout"});
        QVERIFY(w.userEmail.isEmpty());
        QVERIFY(loginIconShown("icon_login_out"));
        QCOMPARE(configValue("/config/quorIn"), QStringLiteral("no"));
        QString email, password;
        Tools::setAutoLogin(true);
        QVERIFY(Tools::readCredentials(email, password));
        QCOMPARE(email, Email);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());

        // Logged out, the button opens the login dialog; logged in, "update".
        button->click();
        QVERIFY(w.findChild<LoginDialog *>());
        isLogin = true;
        button->click();
        popup = w.findChild<UserInfoPopUp *>();
        QTest::mousePress(part<QLabel>(popup, "labUpdate"), Qt::LeftButton);
        auto *change = w.findChild<UpdateDialog *>();
        QVERIFY(change && change->isVisible());
        QCOMPARE(change->geometry(), w.geometry());
    }

    // "Log Out" goes out at once, past a heartbeat the service never
    // answers, and carries the session it ends; a login through the dialog
    // right after it starts a session that the log-out leaves alone, and
    // the account's files are fetched in that new session.
    void logOutGoesBeforeTheNextLogin()
    {
        storeCredentials();
        service->on("/v1/login", loginStarting("A"));
        service->on("/v1/logout", 200, "{}");
        MainWindow &w = startWithService();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(isLogin);
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the start's resource checks
        FakeWebService::Reply never;
        never.delayMs = -1;
        service->on("/v1/login/heart", never);
        QMetaObject::invokeMethod(&w, "heartTimerOut");
        QTRY_COMPARE(requestsTo(*service, "/v1/login/heart"), 1);
        const int before = service->requests.size();

        auto *button = part<QPushButton>(&w, "btnLogin");
        button->click();
        auto *popup = w.findChild<UserInfoPopUp *>();
        QVERIFY(popup);
        QTest::mousePress(part<QLabel>(popup, "labExit"), Qt::LeftButton);
        QVERIFY(!isLogin);

        service->on("/v1/login", loginStarting("B"));
        served.clear();
        button->click();
        auto *dialog = w.findChild<LoginDialog *>();
        QVERIFY(dialog);
        dialog->webClient.replyPauseMs = 5;
        part<QLineEdit>(dialog, "editEmail")->setText(Email);
        part<QLineEdit>(dialog, "editPassword")->setText(Password);
        QTest::mouseClick(part<QPushButton>(dialog, "btnLogin"), Qt::LeftButton);
        QTRY_VERIFY(isLogin);
        QTRY_VERIFY(served.contains("lumera") && !busyOverlayUp(w));

        const QList<FakeWebService::Request> sent = accountRequestsFrom(*service, before);
        QVERIFY(sent.size() > 2);
        QCOMPARE(sent.at(0).path(), QByteArray("/v1/logout"));
        QCOMPARE(sent.at(0).header("Cookie"), QByteArray("session=A"));
        QCOMPARE(sent.at(1).path(), QByteArray("/v1/login"));
        for (int i = 2; i < sent.size(); ++i) {
            QVERIFY2(sent.at(i).path().startsWith("/v1/user-conf/"), sent.at(i).target.constData());
            QCOMPARE(sent.at(i).header("Cookie"), QByteArray("session=B"));
        }
        QCOMPARE(requestsTo(*service, "/v1/logout"), 1);
    }

    void quitWaitsForUploads_data()
    {
        QTest::addColumn<bool>("fromEditor");   // the editor's own client, else the window's
        QTest::addColumn<int>("uploadDelayMs");   // negative: never answered
        QTest::addColumn<bool>("logoutAnswered");
        QTest::newRow("keyboard save, late answer") << false << 400 << true;
        QTest::newRow("editor save, late answer") << true << 400 << true;
        QTest::newRow("log-out never answered") << false << 300 << false;
        QTest::newRow("upload never answered") << true << -1 << true;
        QTest::newRow("nothing answered") << false << -1 << false;
    }

    // A save made just before Quit reaches the service whole, and the
    // log-out follows its answer, or the quit's wait when it has none (the
    // log then names its file); the program ends at most the quit's wait
    // after the last answer, and at most twice that after the quit.
    void quitWaitsForUploads()
    {
        QFETCH(bool, fromEditor);
        QFETCH(int, uploadDelayMs);
        QFETCH(bool, logoutAnswered);
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        storeCredentials();
        service->on("/v1/login", 200, "{\"email\":\"" + Email.toUtf8() + "\"}");
        MainWindow &w = startWithService();
        QVERIFY(isLogin);
        const int wait = 1000;
        w.logoutDeadlineMs = wait;
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the start's resource checks
        QCOMPARE(keyboardPage()->managers().size(), 1);
        DKManager *manager = keyboardPage()->managers().first();

        const QByteArray target = "/v1/user-conf/" + (fromEditor ? QByteArray("lumera") : manager->device.name.toUtf8());
        FakeWebService::Reply upload(200, "{}");
        upload.delayMs = uploadDelayMs;
        service->on(target, upload);
        FakeWebService::Reply logout(200, "{}");
        logout.delayMs = logoutAnswered ? 0 : -1;
        service->on("/v1/logout", logout);
        const int before = service->requests.size();

        QuorTest::LogCapture log;
        qint64 quitAt = 0;
        const int result = runEventLoop([&] {
            if (fromEditor)
                QMetaObject::invokeMethod(w.findChild<PageLumera *>("pageLumera"), "on_btnSave_clicked");
            else
                manager->renameConfig(QStringLiteral("Quit test"));
            QVERIFY(HttpManager::uploadsOut() > 0);
            quitAt = service->clock.elapsed();
            QMetaObject::invokeMethod(&w, "appQuit");
        });
        const qint64 endAt = service->clock.elapsed();
        QCOMPARE(result, 0);

        // What the service had by the end of the program's loop.
        const QList<FakeWebService::Request> sent = accountRequestsFrom(*service, before);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().path(), target);   // whole, or it would not be logged
        const QString path = xmlFile(fromEditor ? QStringLiteral("lumera") : manager->device.name);
        const QByteArray file = readFile(path);
        QVERIFY(file.contains("?xml"));
        QVERIFY(sent.first().body.contains(file));
        QVERIFY(sent.first().body.endsWith("--\r\n"));
        qint64 lastAnswerAt = quitAt;
        qint64 uploadAnsweredAt = -1;
        for (const FakeWebService::Replied &reply : qAsConst(service->replied)) {
            if (reply.target == target && reply.atMs >= quitAt)
                uploadAnsweredAt = reply.atMs;
            if ((reply.target == target || reply.target == "/v1/logout") && reply.atMs >= quitAt)
                lastAnswerAt = qMax(lastAnswerAt, reply.atMs);
        }
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).path(), QByteArray("/v1/logout"));
        const QStringList unanswered = log.messages().filter("quit: the upload of");
        if (uploadDelayMs < 0) {
            QCOMPARE(uploadAnsweredAt, qint64(-1));
            QVERIFY2(sent.at(1).receivedMs - quitAt >= wait, qPrintable(QString::number(sent.at(1).receivedMs - quitAt)));
            QCOMPARE(unanswered, QStringList("quit: the upload of " + QFileInfo(path).fileName() + " still has no answer"));
        } else {
            QVERIFY(uploadAnsweredAt >= quitAt);
            QVERIFY2(sent.at(1).receivedMs >= uploadAnsweredAt,
                     qPrintable(QStringLiteral("log-out at %1 ms, upload answered at %2 ms")
                                    .arg(sent.at(1).receivedMs).arg(uploadAnsweredAt)));
            QVERIFY(unanswered.isEmpty());
        }
        // Not before the last answer, nor (the log-out unanswered) before its wait ran out.
        QVERIFY(endAt >= lastAnswerAt);
        if (!logoutAnswered) {
            const qint64 loggingOutAt = uploadDelayMs < 0 ? quitAt + wait : uploadAnsweredAt;
            QVERIFY2(endAt - loggingOutAt >= wait, qPrintable(QString::number(endAt - loggingOutAt)));
        }
        // A margin for a stalled machine (seconds), well short of the
        // requests' own deadlines (15 s).
        QVERIFY2(endAt - lastAnswerAt <= wait + QuorTest::speedLimitMs(3000),
                 qPrintable(QString::number(endAt - lastAnswerAt)));
        QVERIFY2(endAt - quitAt <= 2 * wait + QuorTest::speedLimitMs(3000),
                 qPrintable(QString::number(endAt - quitAt)));
        // An upload still out ends when the service goes.
        service.reset();
        QTRY_COMPARE(HttpManager::uploadsOut(), 0);
    }

    // A pop-up dismissed by a click outside goes too.
    void dismissedPopUpIsFreed()
    {
        MainWindow &w = startWithService();
        isLogin = true;
        part<QPushButton>(&w, "btnLogin")->click();
        QPointer<UserInfoPopUp> popup = w.findChild<UserInfoPopUp *>();
        QVERIFY(popup);
        popup->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());
    }
};

QUOR_TEST_MAIN(TestAccountWindow)
#include "tst_accountwindow.moc"
