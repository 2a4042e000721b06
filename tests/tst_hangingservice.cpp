// The window and the device pages with a web service that never answers:
// the window is built without asking it anything, and a device plugged in
// meanwhile is on its page, and usable, while its resources wait.

#include "quortest.h"
#include "speedlimit.h"

#include "cataloguetest.h"
#include "fakewebservice.h"
#include "simtest.h"
#include "windowparts.h"

#include "account/logindialog.h"
#include "account/tools.h"
#include "widget/popup/loadingdialog.h"
#include "manager/dkmanager.h"
#include "manager/resourcequeue.h"
#include "page/keyboard/pagekeyboard.h"
#include "window/mainwindow.h"

#include "simhid.h"
#include "simmodels.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <algorithm>
#include <QUrlQuery>

using namespace SimHid;

namespace {

QStringList asked(const QuorTest::FakeWebService &service)
{
    QStringList list;
    for (const auto &request : service.requests)
        list << QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("pn", QUrl::FullyDecoded);
    return list;
}

bool wasAsked(const QuorTest::FakeWebService &service, const QByteArray &path)
{
    return std::any_of(service.requests.cbegin(), service.requests.cend(),
                       [&path](const auto &request) { return request.path() == path; });
}

} // namespace

class TestHangingService : public QuorTest::SimWindowTest
{
    Q_OBJECT

    QuorTest::FakeWebService service;

private slots:
    void initTestCase()
    {
        service.fallback.delayMs = -1;   // never answers
    }

    void init()
    {
        SimHid::reset();
        handleMap.clear();
        QVERIFY(QuorTest::installCatalogue());
        QDir(dataPath + QStringLiteral("/image")).removeRecursively();
        QuorTest::setServiceRoot(service.root());
        service.requests.clear();
    }

    void cleanup()
    {
        window.reset();
        isLogin = false;
        Tools::setAutoLogin(false);
        QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot);
        // The jobs of the window's parts went with them.
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        QuorTest::closeAndCheckHandles();
    }

    // Every row lacks its pictures and a dongle is plugged: all of it is
    // asked for only once the event loop runs, one request at a time.
    void buildingTheWindowAsksNothing()
    {
        plug(keyboard(0x0140, ProductInfo{1, 0x05, 1}));
        plug(dongle(0x0D01, DongleVersion{2, 0x10, 5}));
        window = std::make_unique<MainWindow>();
        QVERIFY(service.requests.isEmpty());
        QVERIFY(ResourceQueue::instance()->pending() > 0);
        QTRY_COMPARE(service.requests.size(), 1);
        // The dongle's firmware went ahead of the home rows' pictures.
        QVERIFY2(asked(service).first().startsWith("release/kestro-d1/bin/"), qPrintable(asked(service).first()));
    }

    // Plugged while the service hangs, the keyboard is on its page within a
    // second, and its button opens it there.
    void pluggedDeviceIsServedAtOnce()
    {
        MainWindow &w = start();
        const QuorTest::WindowParts form(w);
        plug(keyboard(0x0140, ProductInfo{1, 0x05, 1}));
        QuorTest::arrive(w, QStringLiteral("0140"));
        const auto served = [&] {
            for (DKManager *manager : form.pageKeyboard->managers()) {
                if (manager->device.name == QLatin1String("kestro-q140"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(served(), QuorTest::speedLimitMs(1000));
        QVERIFY(!asked(service).contains("release/kestro-q140/bin/kestro-q140_1.bin"));

        form.btnKeyboard->click();
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageKeyboard);
        QCOMPARE(form.pageKeyboard->currentDevice(), QStringLiteral("kestro-q140"));
        // The device's reports go out as ever: its worker runs.
        QVERIFY(form.pageKeyboard->managers().first()->currentWorker());

        // A save returns while its upload hangs; the window sent it.
        isLogin = true;
        form.pageKeyboard->managers().first()->saveConfig();
        isLogin = false;
        QTRY_VERIFY(std::any_of(service.requests.cbegin(), service.requests.cend(), [](const auto &request) {
            return request.target == "/v1/user-conf/kestro-q140";
        }));
    }

    // The start-up's automatic login and the heartbeat return at once while
    // their requests hang, the event loop runs on, and a tab button works.
    void accountRequestsLeaveTheWindowAnswering()
    {
        Tools::storeCredentials(QStringLiteral("player.one@kestro.cn"), QStringLiteral("pass_w0rd"));
        Tools::setAutoLogin(true);
        window = std::make_unique<MainWindow>();
        MainWindow &w = *window;
        w.autoLoginWaitMs = 0;
        const QuorTest::WindowParts form(w);
        for (int tick = 0; tick < 8; ++tick)
            QMetaObject::invokeMethod(&w, "httpTimerOut");

        // A nested wait would run this before the slot returns.
        bool eventsRan = false;
        QTimer::singleShot(0, &w, [&eventsRan] { eventsRan = true; });
        QMetaObject::invokeMethod(&w, "httpTimerOut");   // the ninth tick: the automatic login
        QVERIFY(!eventsRan);
        QTRY_VERIFY(wasAsked(service, "/v1/login"));
        QVERIFY(w.startingUp());   // still waiting for the answer
        QVERIFY(!isLogin);

        form.btnMacro->click();
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageMacro);

        isLogin = true;
        eventsRan = false;
        QTimer::singleShot(0, &w, [&eventsRan] { eventsRan = true; });
        QMetaObject::invokeMethod(&w, "heartTimerOut");
        QVERIFY(!eventsRan);
        QTRY_VERIFY(eventsRan);
        form.btnHome->click();
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
    }

    // The login dialog's request hanging leaves the window's loop running:
    // the press returns at once and the busy box lies over the dialog.
    void loginDialogLeavesTheLoopRunning()
    {
        MainWindow &w = start();
        const QuorTest::WindowParts form(w);
        QuorTest::part<QPushButton>(&w, "btnLogin")->click();
        auto *dialog = w.findChild<LoginDialog *>();
        QVERIFY(dialog);
        QuorTest::part<QLineEdit>(dialog, "editEmail")->setText(QStringLiteral("player.one@kestro.cn"));
        QuorTest::part<QLineEdit>(dialog, "editPassword")->setText(QStringLiteral("pass_w0rd"));

        bool eventsRan = false;
        QTimer::singleShot(0, &w, [&eventsRan] { eventsRan = true; });
        QTest::mouseClick(QuorTest::part<QPushButton>(dialog, "btnLogin"), Qt::LeftButton);
        QVERIFY(!eventsRan);
        QVERIFY(dialog->webClient.busy());
        QVERIFY(dialog->findChild<LoadingDialog *>()->isVisible());
        QTRY_VERIFY(wasAsked(service, "/v1/login"));
        QVERIFY(eventsRan);

        // The window's own work goes on meanwhile.
        form.btnMacro->click();
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageMacro);
        QVERIFY(dialog->webClient.busy());
    }
};

QUOR_TEST_MAIN(TestHangingService)
#include "tst_hangingservice.moc"
