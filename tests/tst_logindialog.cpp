// The login dialog and the QR-code window, driven through their object names
// against the fake web service, with a fake web view behind the real view
// layer: the reply table of the e-mail login, the QR path with its callback
// checks and the bind choice, the panel's pages, the restyling script and the
// view's allow-list. Texts are checked by key (a language file mapping every
// key of the English resource to itself, in lower case).

#include "quortest.h"

#include "accounttest.h"
#include "fakewebservice.h"
#include "widgettest.h"
#include "xserver.h"

#include "account/logindialog.h"
#include "account/qrcodedialog.h"
#include "account/registerdialog.h"
#include "account/resetdialog.h"
#include "account/tools.h"
#include "core/languagesettings.h"
#include "platform/webview.h"
#include "widget/popup/loadingdialog.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

using QuorTest::FakeWebService;
using QuorTest::part;
using namespace AccountTest;

namespace {

// Stands in for the web engine: records what it is asked to do; the test
// plays the engine's events through the callbacks the view layer set.
struct FakeBackend : WebBackend
{
    // Every view made through the factory lands here, and `last` then points to the newest one.
    // The widget belongs to its Qt parent, so the destructor does not delete it.
    explicit FakeBackend(QWidget *parent) : view(new QWidget(parent)) { last = this; }
    ~FakeBackend() override
    {
        // A newer backend may already have taken the place in `last` when an older one is
        // destroyed; clearing it without this check would lose the newer one.
        if (last == this)
            last = nullptr;
    }
    QWidget *widget() override { return view; }
    // Only notes the address. No navigation, progress or failure follows by itself, so a test has
    // to call onNavigate, onProgress or onLoadFailed to go on.
    void load(const QUrl &url) override { loads << url; }
    void runScript(const QString &script) override { scripts << script; }

    QWidget *view;
    QList<QUrl> loads;
    QStringList scripts;
    static FakeBackend *last;
};
FakeBackend *FakeBackend::last = nullptr;

// A key that is missing gives an empty string, which the tests read as "not logged in" for the
// quorIn flag.
QString configValue(const QString &key)
{
    return QSettings(Tools::configFile(), QSettings::IniFormat).value(key).toString();
}

QString tip(QObject *dialog)
{
    return part<QLabel>(dialog, "labTip")->text();
}

// The host in this address is also the one that viewAllowList() expects to be let through, so the
// two must change together. It is pasted into JSON replies as it is and may hold no quotes or
// backslashes.
const QByteArray QrPage = "https://qr.example.net/connect?appid=1";

} // namespace

// A test sets the replies of the fake service by path, opens a dialog under the shared `opener`,
// and clicks its widgets by object name. It then reads what came of it from the service's request
// list, the password store, the ini file and FakeBackend::last. A reply must be set before the
// click that causes its request; a path without one gets the fallback "{}".
class TestLoginDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir keysDir;
    QString keysFile;
    std::unique_ptr<FakeWebService> service;
    // Made in init() and deleted in cleanup(). It is not handed to the dialog or to Tools, yet the
    // tests find there what these two have stored.
    QuorTest::MemoryPasswordStore *store = nullptr;
    // Parent of the dialogs for the whole run. cleanup() finds what a test left behind by looking
    // through its direct children.
    QWidget *opener = nullptr;

    LoginDialog *open()
    {
        auto *dialog = new LoginDialog(opener);
        // Short times keep the run fast. They are set before the first request, and on this
        // dialog's own client only: a registration dialog opened from it needs its own setting, as
        // in wechatReplies().
        dialog->webClient.replyPauseMs = 5;
        dialog->webClient.transferTimeoutMs = 2000;
        // Gives the dialog the opener's 700 x 800 pixels, which leaves room around the panel for
        // the geometry and screenshot checks.
        dialog->setGeometry(opener->geometry());
        dialog->show();
        return dialog;
    }

    // The root ends in a slash, so the path is added without one. The default query must stay the
    // same as the one wechatLogin() sets its reply for.
    QString callbackUrl(const QString &query = QStringLiteral("code=1")) const
    {
        return service->root() + QStringLiteral("v1/wechat/callback?") + query;
    }

    // Opens the QR view and lets the page request come back with the page's address.
    QRcodeDialog *openQr(LoginDialog *dialog)
    {
        // Set before the click, since the page request goes out as a result of it.
        service->on("/v1/wechat/qrconnect", 200, "{\"qrconnectUrl\":\"" + QrPage + "\"}");
        click(dialog, "btnWechat");
        QRcodeDialog *qr = dialog->qrWindow();
        // The result is dropped on purpose: when the page does not come, the caller's own checks
        // report it. The window is null when no view could be made, and then there is nothing to
        // wait for.
        if (qr)
            (void)QTest::qWaitFor([] { return FakeBackend::last && !FakeBackend::last->loads.isEmpty(); });
        return qr;
    }

    // The page navigates to `url`; true when the view let it go on.
    static bool navigate(const QString &url)
    {
        // Calls the callback that the view layer set on the backend, just as the engine would ask
        // before following a link. It needs an open QR view, because `last` is null without one.
        return FakeBackend::last->onNavigate(QUrl(url));
    }

    // A WeChat login whose callback reply is `reply`.
    LoginDialog *wechatLogin(const QByteArray &reply)
    {
        // The reply is set for the path with its query. The login is not finished when this
        // function returns: the callback is fetched and answered from the event loop, so callers
        // wait with QTRY_ macros for the page they expect.
        service->on("/v1/wechat/callback?code=1", 200, reply);
        LoginDialog *dialog = open();
        openQr(dialog);
        navigate(callbackUrl());
        return dialog;
    }

private slots:
    void initTestCase()
    {
        if (!networkManager)
            networkManager = new QNetworkAccessManager;
        // Every key of the English resource, shown as itself.
        keysFile = keysDir.filePath(QStringLiteral("keys.ini"));
        AccountTest::writeKeysLanguage(keysFile);
        // A check that fails inside the helper returns from the helper only, so this function has
        // to ask for the result and stop by itself.
        if (QTest::currentTestFailed())
            return;
        opener = new QWidget;
        opener->setGeometry(100, 100, 700, 800);
        // From here on a view gets a FakeBackend as its engine. withoutTheView() takes the factory
        // away for a moment and sets it again.
        WebView::setBackendFactory([](QWidget *parent) { return new FakeBackend(parent); });
    }

    void cleanupTestCase()
    {
        WebView::setBackendFactory({});
        delete opener;
    }

    void init()
    {
        QuorTest::resetScaleAndLanguage();
        languageCode = QStringLiteral("en");
        // The object belongs to whoever sets it: tests that change the texts delete the old one
        // before they assign their own.
        languageSettings = new LanguageSettings(keysFile);
        // The network manager lives through the whole run, so a new jar keeps the cookies of one
        // test out of the next. The manager takes ownership of the jar.
        networkManager->setCookieJar(new QNetworkCookieJar);
        service = std::make_unique<FakeWebService>();
        // "{}" is valid JSON without e-mail or error code. A login answered by it neither succeeds
        // nor shows a message, and a WeChat callback answered by it leads to the bind choice.
        service->fallback = FakeWebService::Reply(200, "{}");
        // The flag and the e-mail live in this ini file. Tests that expect quorIn to be empty
        // after a failed login depend on a start without the file.
        QFile::remove(Tools::configFile());
        // Must follow the creation of the service, which provides the address.
        setServiceRoot(service->root());
        store = new QuorTest::MemoryPasswordStore;
    }

    void cleanup()
    {
        // findChildren() returns a list of its own, so deleting while going through it is fine.
        // Only direct children are taken, as deeper widgets go with their parents and must not be
        // deleted twice.
        for (QWidget *dialog : opener->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete dialog;
        // Handles deletions that closed dialogs still have queued, while the password store
        // exists. The store is deleted only after them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete store;
        store = nullptr;
        QuorTest::resetScaleAndLanguage();
    }

    // ------------------------------------------------------------ e-mail login

    void inputChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        // Both fields are wrong but one message is shown, which fixes the order of the checks: the
        // e-mail comes before the password.
        QTest::newRow("both wrong: e-mail first") << "a@b" << "short" << key("EmailFormat");
        QTest::newRow("empty e-mail") << "" << GoodPassword << key("EmailFormat");
        QTest::newRow("hyphen") << "play-er@kestro.cn" << GoodPassword << key("EmailFormat");
        QTest::newRow("two separators") << "pl..ayer@kestro.cn" << GoodPassword << key("EmailFormat");
        QTest::newRow("separator at @") << "player.@kestro.cn" << GoodPassword << key("EmailFormat");
        QTest::newRow("four-letter domain") << "player@kestro.info" << GoodPassword << key("EmailFormat");
        // Seven characters are one too few; the last row passes with eight, so the two rows
        // enclose the limit.
        QTest::newRow("7 characters") << GoodEmail << "abc_123" << key("PasswordFormat");
        QTest::newRow("empty password") << GoodEmail << "" << key("PasswordFormat");
        // The one row that passes. It shows that "|" and "_" count as separators like the dot,
        // that capitals are accepted, and that the domain may have more than one dot.
        QTest::newRow("8 characters, | and _ and capitals") << "Pl|ay_er@Kes.tro.CN" << "abc_1234" << "";
    }

    // Input checks stop before any request; a passing pair is sent.
    void inputChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        LoginDialog *dialog = open();
        // Bypass the validators: the checks must hold on their own.
        part<QLineEdit>(dialog, "editEmail")->setValidator(nullptr);
        part<QLineEdit>(dialog, "editPassword")->setValidator(nullptr);
        fill(dialog, "editEmail", email);
        fill(dialog, "editPassword", password);
        click(dialog, "btnLogin");
        QCOMPARE(tip(dialog), shown);
        // A refused input must leave the request list empty. The passing pair sends exactly one
        // request, and the fallback reply to it leaves the tip empty.
        QCOMPARE(service->requests.size(), shown.isEmpty() ? 1 : 0);
    }

    void loginReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("signalled");   // empty: no loginSuccess
        const QByteArray email = GoodEmail.toUtf8();
        // The body would be a match, but the status decides first: a failed request does not log
        // in whatever its text says.
        QTest::newRow("network failure") << 500 << QByteArray("{\"email\":\"" + email + "\"}") << key("loginFail") << "";
        QTest::newRow("empty body") << 200 << QByteArray() << key("loginFail") << "";
        QTest::newRow("wrong password") << 200 << QByteArray("{\"errcode\":\"403003\"}") << key("usernamePasswordError") << "";
        QTest::newRow("not activated") << 200 << QByteArray("{\"errcode\":\"500501\"}") << key("emailActivateFail") << "";
        // The code counts only as a JSON string. The same digits as a number give neither the
        // message nor a login.
        QTest::newRow("code as a number") << 200 << QByteArray("{\"errcode\":403003}") << "" << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "" << "";
        QTest::newRow("JSON array") << 200 << QByteArray("[\"" + email + "\"]") << "" << "";
        QTest::newRow("other e-mail") << 200 << QByteArray("{\"email\":\"someone@kestro.cn\"}") << "" << "";
        QTest::newRow("same e-mail") << 200 << QByteArray("{\"email\":\"" + email + "\"}") << "" << GoodEmail;
        // The e-mails are compared without regard to case. The signal carries the spelling of the
        // reply, while the typed spelling is the one stored, as loginReplies() checks at its end.
        QTest::newRow("other letter case") << 200 << QByteArray("{\"email\":\"Player.ONE@kestro.cn\"}") << ""
                                           << "Player.ONE@kestro.cn";
        // An error code that is present does not by itself spoil a login when the e-mail matches.
        QTest::newRow("code beside a match") << 200 << QByteArray("{\"errcode\":\"0\",\"email\":\"" + email + "\"}")
                                             << "" << GoodEmail;
    }

    // Only a matching reply logs in: both credentials stored, the flag set,
    // the dialog closed and gone; every other reply leaves fields and store.
    void loginReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        QFETCH(QString, signalled);
        service->on("/v1/login", status, reply);
        // A successful login deletes the dialog, so the test holds it through a QPointer, which
        // turns null instead of dangling.
        QPointer<LoginDialog> dialog = open();
        // The spy keeps the signals it recorded after the dialog is gone, so the success rows can
        // still read them.
        QSignalSpy success(dialog.data(), &LoginDialog::loginSuccess);
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editPassword", GoodPassword);
        click(dialog, "btnLogin");
        // There is no wait between the click and the checks: the login request, its reply and what
        // follows from it have to run within the click.
        QCOMPARE(service->requests.size(), 1);
        // A login that succeeded may have taken the dialog with it already.
        QVERIFY(!dialog || !dialog->findChild<LoadingDialog *>()
                || !dialog->findChild<LoadingDialog *>()->isVisible());
        if (signalled.isEmpty()) {
            QCOMPARE(tip(dialog), shown);
            QCOMPARE(success.count(), 0);
            // The fields stay filled after a failure so that the user can try again, and neither
            // the store nor the flag has been touched.
            QCOMPARE(part<QLineEdit>(dialog, "editPassword")->text(), GoodPassword);
            QVERIFY(!store->hasEntry);
            QVERIFY(configValue("/config/quorIn").isEmpty());
            QVERIFY(dialog->isVisible());
            return;
        }
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.at(0).at(0).toString(), signalled);
        // The two credentials go to different places: the password to the store as it is, the
        // e-mail to the ini file in scrambled form.
        QCOMPARE(store->entry, GoodPassword);
        QCOMPARE(configValue("/config/quorIn"), QStringLiteral("yes"));
        QCOMPARE(configValue(Tools::emailKey()), Tools::scrambleText(GoodEmail));
        QVERIFY(!dialog || !dialog->isVisible());
        // Closing only queues the deletion of the dialog. Sending the queued events makes it
        // happen now, so that the pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }

    // ------------------------------------------------------------ QR path

    void wechatReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("unionId");
        QTest::newRow("e-mail") << QByteArray("{\"email\":\"" + GoodEmail.toUtf8() + "\",\"wechatUnionid\":\"u1\"}")
                                << "success " + GoodEmail << "u1";
        QTest::newRow("empty e-mail") << QByteArray("{\"email\":\"\",\"wechatUnionid\":\"u2\"}") << "bind" << "u2";
        QTest::newRow("not an e-mail") << QByteArray("{\"email\":\"nobody\",\"wechatUnionid\":\"u3\"}") << "bind" << "u3";
        QTest::newRow("no union id") << QByteArray("{}") << "bind" << "";
        QTest::newRow("empty body") << QByteArray() << "login form, " + key("loginFail") << "";
        QTest::newRow("not JSON") << QByteArray("oops") << "login form, " << "";
    }

    // The callback reply decides: a valid e-mail logs in and writes only the
    // flag; otherwise the bind choice remembers the union id, which a new
    // account then carries.
    void wechatReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        QFETCH(QString, unionId);
        // Puts known credentials in place first. The write count taken after it, and the e-mail
        // read back later, show whether the WeChat login has changed them.
        Tools::storeCredentials(QStringLiteral("kept@kestro.cn"), QStringLiteral("kept_pass1"));
        const int writes = store->writes;
        QPointer<LoginDialog> dialog = wechatLogin(reply);
        // Connecting after navigate() is early enough, since the callback's reply is handled from
        // the event loop, which runs in the waits below.
        QSignalSpy success(dialog.data(), &LoginDialog::loginSuccess);
        // Waiting for the request comes first: a client with no reply pending would also be found
        // before the fetch has begun, and the next wait would then end too early.
        QTRY_VERIFY(!service->requests.isEmpty() && service->requests.last().path() == "/v1/wechat/callback");
        // Its answer handled, after the reply pause.
        QTRY_VERIFY(dialog.isNull() || !dialog->webClient.reply);
        if (outcome.startsWith("success ")) {
            QTRY_VERIFY(dialog.isNull());
            QCOMPARE(success.count(), 1);
            // Skips the eight characters of "success " and leaves the e-mail expected in the
            // signal.
            QCOMPARE(success.at(0).at(0).toString(), outcome.mid(8));
            QCOMPARE(configValue("/config/quorIn"), QStringLiteral("yes"));
            // The reply brings no password, so nothing may be written to the store, and the stored
            // e-mail stays the earlier one although another account has logged in.
            QCOMPARE(store->writes, writes);
            QCOMPARE(Tools::unscrambleText(configValue(Tools::emailKey())), QStringLiteral("kept@kestro.cn"));
            return;
        }
        QCOMPARE(dialog->qrWindow(), nullptr);
        QCOMPARE(success.count(), 0);
        QVERIFY(configValue("/config/quorIn").isEmpty());
        if (outcome.startsWith("login form")) {
            QCOMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("login"));
            // Takes the part after the first ", ". For "login form, " that is an empty text, so
            // the reply that is not JSON must leave no message.
            QCOMPARE(tip(dialog), outcome.section(", ", 1));
            // No back link on the login form itself.
            QVERIFY(part<QWidget>(dialog, "layoutBack")->isHidden());
            return;
        }
        QCOMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("bindAccount1"));
        QCOMPARE(part<QPushButton>(dialog, "btnRegist")->text(), key("bindAccount2"));
        click(dialog, "btnRegist");
        auto *registration = dialog->findChild<RegisterDialog *>();
        QVERIFY(registration);
        // Only a dialog with a union id says "bind".
        QCOMPARE(part<QPushButton>(registration, "btnRegist")->text(), key("bind"));
        // Opening the registration has also brought the dialog behind it back from the bind choice
        // to the plain login form.
        QCOMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("login"));
        service->on("/v1/register", 200, "{}");
        fill(registration, "editEmail", GoodEmail);
        fill(registration, "editPassword1", GoodPassword);
        fill(registration, "editPassword2", GoodPassword);
        // The registration dialog has a client of its own, and its pause must be shortened before
        // the click that sends the request.
        registration->webClient.replyPauseMs = 5;
        click(registration, "btnRegist");
        const auto fields = service->requests.last().formFields();
        QCOMPARE(service->requests.last().path(), QByteArray("/v1/register"));
        // Looks for the exact pair of name and value. With an empty id the pair must be missing: a
        // field sent with an empty value would be found here and fail the row.
        const bool sent = fields.contains({QStringLiteral("wechatUnionid"), unionId});
        QCOMPARE(sent, !unionId.isEmpty());
    }

    // In bind mode a successful login binds the pending union id before it
    // reports the login.
    void bindFormSendsTheBindingFirst()
    {
        QPointer<LoginDialog> dialog = wechatLogin("{\"wechatUnionid\":\"union-7\"}");
        // The callback's reply arrives from the event loop. Only with the bind choice on show does
        // btnLogin lead to the bind form instead of sending a login.
        QTRY_COMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("bindAccount1"));
        click(dialog, "btnLogin");
        QCOMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("bind"));
        service->on("/v1/login", 200, "{\"email\":\"" + GoodEmail.toUtf8() + "\"}");
        // Filled at the moment of the signal, not after the click, since the later list could not
        // tell whether the binding went out before or after the report.
        QList<QByteArray> atSignal;
        connect(dialog.data(), &LoginDialog::loginSuccess, this, [&] {
            for (const FakeWebService::Request &r : service->requests)
                atSignal << r.path();
        });
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editPassword", GoodPassword);
        click(dialog, "btnLogin");
        // Cuts off the QR page and callback requests made earlier. What remains must be exactly
        // the login followed by the binding, which carries the union id as the last part of its
        // path.
        QCOMPARE(atSignal.mid(atSignal.indexOf("/v1/login")),
                 QList<QByteArray>({"/v1/login", "/v1/user/wexin/union-7"}));
        QCOMPARE(store->entry, GoodPassword);
    }

    void callbackChecks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fetched");
        // "%1" is replaced by the address of the running service, whose port is not known when the
        // table is written. Rows without it are taken as they are.
        QTest::newRow("service origin with the marker") << "%1v1/wechat/callback?code=1" << true;
        QTest::newRow("other host") << "https://evil.example.net/wechat/callback?code=1" << false;
        // The whole service address and the marker occur in this text, but inside the query of
        // another host. The row fails if the check only searches the text instead of comparing the
        // origin.
        QTest::newRow("marker in another host's query") << "https://evil.example.net/x?r=%1wechat/callback" << false;
        // The host is the same and only the port differs, which already makes it another origin.
        QTest::newRow("other port") << "http://127.0.0.1:1/wechat/callback?code=1" << false;
        QTest::newRow("marker in capitals") << "%1v1/WECHAT/CALLBACK?code=1" << false;
        QTest::newRow("no marker") << "%1v1/wechat/other?code=1" << false;
    }

    // Only a callback on the service's own origin is reported, stopped in the
    // view and fetched by the dialog; any other navigation goes on unreported.
    void callbackChecks()
    {
        QFETCH(QString, url);
        QFETCH(bool, fetched);
        // QString::arg() prints a warning when the text has no place marker, so it is called only
        // for the rows that have one.
        if (url.contains("%1"))
            url = url.arg(service->root());
        LoginDialog *dialog = open();
        QRcodeDialog *qr = openQr(dialog);
        QVERIFY(qr);
        QSignalSpy reported(qr, &QRcodeDialog::callback);
        const bool goesOn = navigate(url);
        QCOMPARE(reported.count(), fetched ? 1 : 0);
        if (fetched)
            QCOMPARE(reported.at(0).at(0).toString(), url);
        QCOMPARE(goesOn, false);   // stopped, or refused by the allow-list
        // Two requests are the one for the page and the one for the callback; without a fetch only
        // the first is there.
        if (fetched)
            QTRY_COMPARE(service->requests.size(), 2);
        else
            QTest::qWait(50);   // a fetch would have been on its way by then
        QCOMPARE(service->requests.last().path() == "/v1/wechat/callback", fetched);
        QCOMPARE(service->requests.size(), fetched ? 2 : 1);
    }

    // The view lets pages of the allowed hosts through, over https only.
    void viewAllowList_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("page host") << "https://qr.example.net/connect?x=1" << true;
        // Host names do not depend on case, and QUrl turns them into lower case. The path is not
        // limited: any page of the host is let through.
        QTest::newRow("page host, capitals") << "https://QR.example.net/other" << true;
        QTest::newRow("page host over http") << "http://qr.example.net/connect" << false;
        // The host has to match as a whole, so a name that merely ends in it is refused.
        QTest::newRow("sub-domain") << "https://a.qr.example.net/" << false;
        QTest::newRow("other host") << "https://example.org/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("blank start page") << "about:blank" << true;
    }

    void viewAllowList()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        LoginDialog *dialog = open();
        QVERIFY(openQr(dialog));
        // Only the address from the service's reply has been loaded, and once. The navigation
        // checked next is a separate question to the view and adds no load.
        QCOMPARE(FakeBackend::last->loads, QList<QUrl>({QUrl(QString::fromLatin1(QrPage))}));
        QCOMPARE(navigate(url), allowed);
    }

    void pageRequestFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // As with the login, the failed status counts more than the usable address in the body.
        QTest::newRow("network error") << 500 << QByteArray("{\"qrconnectUrl\":\"" + QrPage + "\"}");
        QTest::newRow("empty") << 200 << QByteArray();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        // The address is well formed, but the https rule holds for the first page as well as for
        // later navigations.
        QTest::newRow("page over http") << 200 << QByteArray("{\"qrconnectUrl\":\"http://qr.example.net/\"}");
        QTest::newRow("no address") << 200 << QByteArray("{}");
    }

    // A page that cannot be shown closes the QR view and the busy box, and
    // the login form says the login failed, without the QR view's back link.
    void pageRequestFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        service->on("/v1/wechat/qrconnect", status, body);
        LoginDialog *dialog = open();
        click(dialog, "btnWechat");
        QVERIFY(dialog->qrWindow());
        QVERIFY(dialog->findChild<LoadingDialog *>()->isVisible());
        QTRY_VERIFY(!dialog->qrWindow());
        QVERIFY(dialog->findChild<LoadingDialog *>()->isHidden());
        // The backend may be gone together with the closed window, or may exist without having
        // been given an address; both mean that no page was loaded.
        QVERIFY(FakeBackend::last == nullptr || FakeBackend::last->loads.isEmpty());
        // One request means that the failure is not followed by a second attempt.
        QCOMPARE(service->requests.size(), 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(tip(dialog), key("loginFail"));
        QVERIFY(part<QWidget>(dialog, "layoutBack")->isHidden());
        QCOMPARE(part<QWidget>(dialog, "vLayout")->styleSheet(),
                 QStringLiteral("QWidget#vLayout{background-color:rgb(15,15,15);}"));
    }

    // The service out of reach: the page request fails, and the login form
    // says the login failed (a service that never answers ends the same way
    // at the request's deadline).
    void serviceOutOfReach()
    {
        // Listening for a moment lets the system pick a free port. After close() nothing listens
        // there, so the connection fails without any address outside this machine.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        setServiceRoot(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        LoginDialog *dialog = open();
        click(dialog, "btnWechat");
        QVERIFY(dialog->qrWindow());
        QVERIFY(part<QWidget>(dialog, "layoutBack")->isVisible());
        // The limit is far above the client's 2000 ms transfer timeout, so a slow machine does not
        // turn the expected failure into a failed test.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->qrWindow(), 30000);
        QCOMPARE(tip(dialog), key("loginFail"));
        QVERIFY(part<QWidget>(dialog, "layoutBack")->isHidden());
        QVERIFY(dialog->findChild<LoadingDialog *>()->isHidden());
        QVERIFY(dialog->isVisible());
    }

    void pageLoadFailures_data()
    {
        QTest::addColumn<QString>("before");   // what the page did first
        QTest::addColumn<QString>("failure");  // the engine's report, or the deadline
        QTest::addColumn<bool>("reported");
        QTest::newRow("unreachable or certificate refused") << "" << "engine" << true;
        QTest::newRow("never finishes") << "" << "deadline" << true;
        QTest::newRow("after the page showed") << "shown" << "engine" << false;
        // Stopping the callback navigation in the view makes the engine report a failed load. By
        // then the login goes on through the dialog's own fetch, so that report must not end it.
        QTest::newRow("the stopped callback") << "callback" << "engine" << false;
    }

    // A login page that cannot be shown closes the QR view and its busy box
    // and says the login failed; a failure of the page's own later
    // navigations is not the login's.
    void pageLoadFailures()
    {
        QFETCH(QString, before);
        QFETCH(QString, failure);
        QFETCH(bool, reported);
        service->on("/v1/wechat/qrconnect", 200, "{\"qrconnectUrl\":\"" + QrPage + "\"}");
        // Set before the click: the page's answer may come during it.
        const int keptDeadline = QRcodeDialog::pageDeadlineMs;
        // 50 ms let the deadline row run out quickly; the minute in the other rows keeps the
        // deadline from mixing into an engine failure.
        QRcodeDialog::pageDeadlineMs = failure == "deadline" ? 50 : 60000;
        // The deadline is static and shared by all QR windows. The guard restores it on every way
        // out, including the early return of a failed check.
        const auto restore = qScopeGuard([keptDeadline] { QRcodeDialog::pageDeadlineMs = keptDeadline; });
        LoginDialog *dialog = open();
        click(dialog, "btnWechat");
        QPointer<QRcodeDialog> qr = dialog->qrWindow();
        QVERIFY(qr);
        QSignalSpy failed(qr.data(), &QRcodeDialog::loadFailed);
        QTRY_VERIFY(FakeBackend::last && !FakeBackend::last->loads.isEmpty());
        auto *busy = dialog->findChild<LoadingDialog *>();
        // A value equal to a positive maximum means a completed load, after which the page counts
        // as shown.
        if (before == "shown")
            FakeBackend::last->onProgress(100, 100);
        if (before == "callback")
            QVERIFY(!navigate(callbackUrl()));
        if (failure == "engine")
            FakeBackend::last->onLoadFailed();
        if (!reported) {
            // Gives a wrongly reported failure time to arrive before the count is taken. In the
            // callback row the fetch gets "{}", which shows no message either, so the tip stays
            // empty in both rows.
            QTest::qWait(50);
            QCOMPARE(failed.count(), 0);
            QCOMPARE(tip(dialog), QString());
            return;
        }
        QTRY_VERIFY(!dialog->qrWindow());
        QCOMPARE(failed.count(), 1);
        QVERIFY(busy->isHidden());
        QCOMPARE(tip(dialog), key("loginFail"));
        QCOMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("login"));
        QCOMPARE(part<QWidget>(dialog, "vLayout")->styleSheet(),
                 QStringLiteral("QWidget#vLayout{background-color:rgb(15,15,15);}"));
        QVERIFY(dialog->isVisible());
    }

    // Without a GL context the engine would abort the program: a program
    // beside the module, with no display to draw on, gets no view and lives on.
    void withoutOpenGlTheViewIsUnavailable()
    {
        // The path of the probe program is fixed at build time. The module has to lie beside that
        // program, so the folder is taken from the probe and not from this test.
        const QFileInfo probe(QStringLiteral(QUOR_WEBVIEW_PROBE));
        if (!QFileInfo::exists(probe.absolutePath() + QStringLiteral("/quor_webview.so")))
            QSKIP("the web-engine module is not built");
        // Run as a process of its own, because an engine that ends its program would otherwise
        // take the whole test run with it. A normal exit with code 0 is therefore part of what is
        // checked.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Lets the engine start as root too, where it would otherwise stop at its sandbox.
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        run.start(probe.absoluteFilePath(), QStringList());
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        // Standard output tells the result and standard error the reason; checking both tells this
        // refusal from another cause, such as a missing module.
        QCOMPARE(run.readAllStandardOutput().trimmed(), QByteArray("no view"));
        QVERIFY(run.readAllStandardError().contains("no usable OpenGL context"));
    }

    // The engine ends the program it runs in for the superuser with its
    // sandbox on; the view then turns it down before loading it. The sandbox
    // is only ever turned off by the user's own setting.
    void superuserSandbox_data()
    {
        QTest::addColumn<uint>("user");
        QTest::addColumn<bool>("variableSet");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("refused");
        QTest::newRow("superuser") << 0u << false << QStringList{"--disable-gpu", "-autorun"} << true;
        QTest::newRow("superuser, variable set") << 0u << true << QStringList() << false;
        QTest::newRow("superuser, engine flag") << 0u << false << QStringList{"--disable-gpu", "--no-sandbox"} << false;
        // Switches must match as a whole: neither a longer name nor one without the leading dashes
        // turns the sandbox off.
        QTest::newRow("superuser, look-alike") << 0u << false << QStringList{"--no-sandboxes", "no-sandbox"} << true;
        QTest::newRow("user") << 1000u << false << QStringList() << false;
    }

    void superuserSandbox()
    {
        QFETCH(uint, user);
        QFETCH(bool, variableSet);
        QFETCH(QStringList, switches);
        // User, variable and switches come in as arguments, so the superuser's cases can be
        // checked from any account. QTEST compares the result with the "refused" column of the
        // current row.
        QTEST(WebView::sandboxRefusesUser(user, variableSet, switches), "refused");
    }

    // Run by the superuser, a program beside the module gets no view, says
    // why, and lives on; on a display (where the engine would start and end
    // the program) too.
    void asSuperuserTheViewIsUnavailable_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("no display") << false;
        QTest::newRow("X display") << true;
    }

    void asSuperuserTheViewIsUnavailable()
    {
        QFETCH(bool, display);
        if (geteuid() != 0)
            QSKIP("needs the superuser");
        const QFileInfo probe(QStringLiteral(QUOR_WEBVIEW_PROBE));
        if (!QFileInfo::exists(probe.absolutePath() + QStringLiteral("/quor_webview.so")))
            QSKIP("the web-engine module is not built");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Either of these two variables could already turn the sandbox off in the tester's own
        // environment, and the superuser would then not be refused for the reason checked here.
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (display) {
            const QByteArray x = QuorTest::startXServer();
            if (x.isEmpty())
                QSKIP("no Xvfb");
            // Changes the environment prepared above so that the probe draws on the X server just
            // started. Without this the offscreen platform would stay in force.
            QuorTest::runOnXServer(env, x);
        }
        // Stands after the skip for a missing server, so it runs only once a server is up or none
        // was asked for. It covers the early returns of the checks below.
        const auto stopX = qScopeGuard([display] {
            if (display)
                QuorTest::stopXServer();
        });
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(probe.absoluteFilePath(), QStringList());
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.readAllStandardOutput().trimmed(), QByteArray("no view"));
        QVERIFY(run.readAllStandardError().contains("does not run for the superuser with its sandbox on"));
    }

    // Without the web-engine module the QR login says it failed; the
    // e-mail login is untouched.
    void withoutTheView()
    {
        // With the factory gone, available() answers for the real module. A module found beside
        // the test would open a real view, so the test cannot go on then.
        WebView::setBackendFactory({});
        if (WebView::available())
            QSKIP("a web-engine module lies beside the test program");
        LoginDialog *dialog = open();
        click(dialog, "btnWechat");
        // Set again right after the click and before the checks, because a failing check would
        // leave the function and the following tests would have no view.
        WebView::setBackendFactory([](QWidget *parent) { return new FakeBackend(parent); });
        QCOMPARE(dialog->qrWindow(), nullptr);
        QCOMPARE(tip(dialog), key("loginFail"));
        QVERIFY(part<QWidget>(dialog, "layoutBack")->isHidden());
        // The view is looked for before the service is asked, so nothing is sent when there is
        // none.
        QVERIFY(service->requests.isEmpty());
    }

    // ------------------------------------------------------------ QR window

    void progressEvents_data()
    {
        QTest::addColumn<QList<int>>("events");   // value, maximum pairs
        QTest::addColumn<int>("runs");
        // Value and maximum are equal here and in the next row, yet neither counts as complete:
        // the maximum must be above zero.
        QTest::newRow("zero") << QList<int>{0, 0} << 0;
        QTest::newRow("negative") << QList<int>{-1, -1} << 0;
        QTest::newRow("partial") << QList<int>{10, 100, 99, 100} << 0;
        QTest::newRow("complete") << QList<int>{10, 100, 100, 100} << 1;
        // Three events, two of them complete. The restyling runs again for the second, as a page
        // loaded anew has lost the earlier changes.
        QTest::newRow("repeated") << QList<int>{100, 100, 30, 100, 100, 100} << 2;
    }

    // Every completed load restyles the page, shows the view and says so.
    void progressEvents()
    {
        QFETCH(QList<int>, events);
        QFETCH(int, runs);
        LoginDialog *dialog = open();
        QRcodeDialog *qr = openQr(dialog);
        QSignalSpy shown(qr, &QRcodeDialog::qrcodeShow);
        QWidget *view = FakeBackend::last->widget();
        QVERIFY(view->isHidden());
        // Takes the flat list two at a time; {10, 100, 100, 100} stands for the events 10 of 100
        // and 100 of 100.
        for (int i = 0; i + 1 < events.size(); i += 2)
            FakeBackend::last->onProgress(events.at(i), events.at(i + 1));
        QCOMPARE(FakeBackend::last->scripts.size(), runs);
        QCOMPARE(shown.count(), runs);
        QCOMPARE(view->isHidden(), runs == 0);
        // The busy box and the view take turns: the box stays up until the first completed load
        // and is gone once the view shows.
        QCOMPARE(dialog->findChild<LoadingDialog *>()->isVisible(), runs == 0);
    }

    // Sizes follow the scale in the 'g' form; the texts enter as escaped
    // string literals, so a quote in a translation cannot break the script.
    void restyleScript()
    {
        // At 1.25 the expected sizes come from 11, 200 and 170 units: 13.75, 250 and 212.5 pixels.
        // The 'g' form leaves out trailing zeros, so it is "250px" and not "250.00px".
        scaleFactor = 1.25f;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quotes.ini"));
        QFile texts(file);
        QVERIFY(texts.open(QIODevice::WriteOnly));
        texts.write("[language]\nWeChatLogin=l'ami \\x\nScanOrExit=again\xEF\xBC\x8Cor exit\\\n");
        texts.close();
        delete languageSettings;
        languageSettings = new LanguageSettings(file);
        // Shows that the language file hands a backslash over unchanged. The doubled backslashes
        // found in the script must then come from the escaping there.
        QCOMPARE(languageText("WeChatLogin"), QStringLiteral("l'ami \\x"));
        QCOMPARE(languageText("ScanOrExit"), QStringLiteral("again\uFF0Cor exit\\"));
        const QString script = QRcodeDialog::restyleScript();
        QVERIFY(script.contains(QStringLiteral("fontSize='13.75px'")));
        QVERIFY(script.contains(QStringLiteral("style.width='250px'")));
        QVERIFY(script.contains(QStringLiteral("style.width='212.5px'")));
        // Read without the C++ escapes, the script holds "l'ami \\x" in double quotes. The
        // apostrophe needs no escape there, while the backslash is doubled.
        QVERIFY(script.contains(QStringLiteral("title.innerHTML=\"l'ami \\\\x\";")));
        QVERIFY(script.contains(QStringLiteral("innerHTML=\"again\uFF0Cor exit\\\\\";")));
        // A place marker left over would mean that a size or text was not filled in.
        QVERIFY(!script.contains(QStringLiteral("%1")));
        scaleFactor = 1.0f;
        QVERIFY(QRcodeDialog::restyleScript().contains(QStringLiteral("fontSize='11px'")));
    }

    void qrWindowGeometry()
    {
        scaleFactor = 1.5f;
        LoginDialog *dialog = open();
        QRcodeDialog *qr = openQr(dialog);
        // At 1.5 this is 286 x 310 units. The view inside is 9 pixels larger each way and starts
        // at -4, so it reaches 4 pixels over the window at the left and top and 5 at the right and
        // bottom, which hides its outer edge.
        QCOMPARE(qr->size(), QSize(429, 465));
        QCOMPARE(FakeBackend::last->widget()->geometry(), QRect(-4, -4, 438, 474));
        QVERIFY(qr->windowFlags() & Qt::FramelessWindowHint);
        // Over the logo row, 13 and 5 units in.
        auto *panel = part<QWidget>(dialog, "layout");
        const QPoint logo = part<QWidget>(dialog, "mLayout2")->pos();
        // 13 and 5 units at 1.5 are 19.5 and 7.5 pixels, cut down to 19 and 7. The QR view is a
        // window of its own, so its place is compared in screen coordinates.
        QCOMPARE(qr->pos(), dialog->mapToGlobal(panel->pos()) + logo + QPoint(19, 7));
    }

    // ------------------------------------------------------------ pages

    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("loginText");
        QTest::addColumn<QString>("registText");
        const QStringList loginForm{"mLayout3", "btnForget", "mLayout5", "mLayout6", "btnLogin", "btnRegist", "btnWechat"};
        QTest::newRow("login form") << "login form" << loginForm << QStringList{"layoutBack", "mLayout4"}
                                    << key("login") << key("regist");
        // The QR view lies over the form without replacing it: the form's parts stay visible, and
        // only the back link is added.
        QTest::newRow("QR view") << "QR view" << (QStringList(loginForm) << "layoutBack") << QStringList{"mLayout4"}
                                 << key("login") << key("regist");
        QTest::newRow("bind choice") << "bind choice"
                                     << QStringList{"layoutBack", "mLayout4", "mLayout5", "btnLogin", "btnRegist"}
                                     << QStringList{"mLayout3", "mLayout6"} << key("bindAccount1") << key("bindAccount2");
        // The last text is empty because btnRegist is hidden on this page; pages() then leaves its
        // caption unchecked.
        QTest::newRow("bind form") << "bind form" << QStringList{"layoutBack", "mLayout3", "btnLogin"}
                                   << QStringList{"btnForget", "mLayout4", "mLayout6", "btnRegist", "btnWechat"}
                                   << key("bind") << "";
        QTest::newRow("back from the bind form") << "back from bind" << loginForm
                                                 << QStringList{"layoutBack", "mLayout4"} << key("login") << key("regist");
        QTest::newRow("QR view closed again") << "QR toggled" << loginForm << QStringList{"layoutBack", "mLayout4"}
                                              << key("login") << key("regist");
    }

    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QFETCH(QString, loginText);
        QFETCH(QString, registText);
        LoginDialog *dialog = nullptr;
        if (page == "login form") {
            dialog = open();
        } else if (page.startsWith("QR")) {
            dialog = open();
            openQr(dialog);
            // A second click on the same button closes the QR view again and must leave the plain
            // login form.
            if (page == "QR toggled")
                click(dialog, "btnWechat");
        } else {
            dialog = wechatLogin("{\"wechatUnionid\":\"u\"}");
            QTRY_COMPARE(part<QPushButton>(dialog, "btnLogin")->text(), key("bindAccount1"));
            if (page != "bind choice")
                click(dialog, "btnLogin");
            if (page == "back from bind") {
                fill(dialog, "editEmail", GoodEmail);
                // The press alone is enough, no release follows. Going back also empties the
                // e-mail field filled just before.
                QTest::mousePress(part<QWidget>(dialog, "layoutBack"), Qt::LeftButton);
                QCOMPARE(part<QLineEdit>(dialog, "editEmail")->text(), QString());
            }
        }
        // isVisible() also needs all parents to be shown, while isHidden() looks at the widget's
        // own state. Each list uses the stricter question, so a part that is missing only because
        // its parent is hidden passes neither by accident.
        for (const QString &name : visible)
            QVERIFY2(part<QWidget>(dialog, qPrintable(name))->isVisible(), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(part<QWidget>(dialog, qPrintable(name))->isHidden(), qPrintable(name));
        QCOMPARE(part<QPushButton>(dialog, "btnLogin")->text(), loginText);
        if (!registText.isEmpty())
            QCOMPARE(part<QPushButton>(dialog, "btnRegist")->text(), registText);
        // The panel's background is tied to the QR window: lighter while it is open, dark on all
        // other pages.
        const bool qrOpen = page == "QR view";
        QCOMPARE(dialog->qrWindow() != nullptr, qrOpen);
        QCOMPARE(part<QWidget>(dialog, "vLayout")->styleSheet(),
                 QStringLiteral("QWidget#vLayout{background-color:rgb(%1);}").arg(qrOpen ? "51,51,51" : "15,15,15"));
    }

    // The back link closes the QR view on a left press only.
    void backLinkTakesOnlyTheLeftButton()
    {
        LoginDialog *dialog = open();
        QVERIFY(openQr(dialog));
        auto *back = part<QWidget>(dialog, "layoutBack");
        // The right button comes first, while the view is still open, so that the same view can
        // then show that the left button does close it.
        QTest::mousePress(back, Qt::RightButton);
        QVERIFY(dialog->qrWindow());
        QTest::mousePress(back, Qt::LeftButton);
        QVERIFY(!dialog->qrWindow());
        QVERIFY(back->isHidden());
    }

    void backLinkWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("zh") << "zh" << 68;
        QTest::newRow("en") << "en" << 134;
        // Any language other than Chinese is expected to get the wide link here, the code "kr" the
        // same as "en".
        QTest::newRow("kr") << "kr" << 134;
    }

    void backLinkWidth()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        // Set before open(), since the width is taken when the dialog is built.
        languageCode = language;
        QCOMPARE(part<QWidget>(open(), "layoutBack")->width(), width);
    }

    // "regist" opens the registration with emptied fields; "forgetPassword"
    // the reset dialog; both over the login dialog.
    void otherDialogs()
    {
        LoginDialog *dialog = open();
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editPassword", GoodPassword);
        click(dialog, "btnRegist");
        auto *registration = dialog->findChild<RegisterDialog *>();
        QVERIFY(registration && registration->isVisible());
        QCOMPARE(registration->geometry(), dialog->geometry());
        // Opened from the plain login form there is no union id, so the button says "regist" and
        // not "bind" as it does after the bind choice.
        QCOMPARE(part<QPushButton>(registration, "btnRegist")->text(), key("regist"));
        QCOMPARE(part<QLineEdit>(dialog, "editEmail")->text(), QString());
        QCOMPARE(part<QLineEdit>(dialog, "editPassword")->text(), QString());
        click(dialog, "btnForget");
        QVERIFY(dialog->findChild<ResetDialog *>());
    }

    // Closing takes the QR window and the busy box along.
    void closeTakesTheQrWindow()
    {
        QPointer<LoginDialog> dialog = open();
        QPointer<QRcodeDialog> qr = openQr(dialog);
        click(dialog, "btnClose");
        // Both windows are hidden at once but deleted later, so the pointers can still be used
        // here. They turn null only after the queued deletions have been sent.
        QVERIFY(!qr->isVisible());
        QVERIFY(!dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
        QVERIFY(qr.isNull());
    }

    void wechatIconFollowsTheMouse()
    {
        LoginDialog *dialog = open();
        auto *button = part<QPushButton>(dialog, "btnWechat");
        // QIcon has no comparison of its own, so both icons are drawn at the same size and
        // compared by pixels.
        const auto image = [](const QIcon &icon) { return icon.pixmap(30, 30).toImage(); };
        // The events are sent straight to the button, so the result does not depend on where the
        // real pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(image(button->icon()), image(QIcon(":/image/login_wechat2.png")));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(image(button->icon()), image(QIcon(":/image/login_wechat1.png")));
    }

    // ------------------------------------------------------------ screenshots

    void screenshots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("login form") << "login form";
        QTest::newRow("login failure") << "login failure";
        QTest::newRow("bind choice") << "bind choice";
        QTest::newRow("bind form, Chinese") << "bind form zh";
        QTest::newRow("QR view") << "QR view";
    }

    // What a person sees, in English: the dimming veil, the panel with its
    // frame, and the page's own parts in their colours.
    void screenshots()
    {
        QFETCH(QString, page);
        languageCode = page.endsWith(" zh") ? QStringLiteral("zh") : QStringLiteral("en");
        delete languageSettings;
        // Uses the real texts in place of the keys, because the checks on whether a text fits are
        // about the words a user sees.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_%1.ini").arg(languageCode));
        LoginDialog *dialog = nullptr;
        if (page.startsWith("bind")) {
            dialog = wechatLogin("{\"wechatUnionid\":\"u\"}");
            // Waits for the widget that belongs to the bind choice, not for a caption, as captions
            // differ between the two languages here.
            QTRY_VERIFY(part<QWidget>(dialog, "mLayout4")->isVisible());
            if (page.startsWith("bind form"))
                click(dialog, "btnLogin");
        } else {
            dialog = open();
        }
        if (page == "login failure") {
            service->on("/v1/login", 200, "{\"errcode\":\"403003\"}");
            fill(dialog, "editEmail", GoodEmail);
            fill(dialog, "editPassword", GoodPassword);
            click(dialog, "btnLogin");
        }
        if (page == "QR view")
            openQr(dialog);
        // Every text is shown whole.
        for (const char *name : {"labBack", "labTip", "labTip1", "labTip2"}) {
            auto *label = part<QLabel>(dialog, name);
            // A label that is hidden or empty on this page has no text that could be cut off.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // A wrapping label can grow only downwards, so its height is asked for at its present
            // width. The others must fit their natural size in both directions.
            const QSize needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                                   : label->sizeHint();
            QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(), name);
        }
        for (const char *name : {"btnLogin", "btnRegist", "btnForget"}) {
            auto *button = part<QPushButton>(dialog, name);
            if (button->isVisible())
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width(), name);
        }
        QTest::qWait(20);
        const QString file = QuorTest::saveScreenshot(dialog, QStringLiteral("login_") + QString(page).replace(' ', '_'));
        qInfo().noquote() << "screenshot:" << file;
        // grab() draws the dialog with its child widgets but leaves out child windows. The QR
        // window is therefore not in this picture, and its page is recognised by the panel's
        // lighter colour.
        const QImage shot = dialog->grab().toImage();
        // A point outside the panel: the veil is dark but not opaque, so the alpha of 200 is
        // compared as well.
        QCOMPARE(shot.pixelColor(5, 5).rgba(), qRgba(15, 15, 15, 200));
        auto *panel = part<QWidget>(dialog, "layout");
        const QPoint panelAt = panel->mapTo(dialog, QPoint(0, 0));
        // Two pixels in lies the frame; eight pixels in from the lower left corner, checked below,
        // the inner background has begun.
        QCOMPARE(shot.pixelColor(panelAt + QPoint(2, 2)), QColor(26, 26, 26));
        const QColor inner = page == "QR view" ? QColor(51, 51, 51) : QColor(15, 15, 15);
        QCOMPARE(shot.pixelColor(panelAt + QPoint(8, panel->height() - 8)), inner);
        QVERIFY(QuorTest::showsPicture(part<QLabel>(dialog, "labLogo"), QStringLiteral(":/image/logo3.png")));
        auto *login = part<QPushButton>(dialog, "btnLogin");
        // Three pixels from the left edge at half height lies inside the button but clear of its
        // centred caption.
        QCOMPARE(shot.pixelColor(login->mapTo(dialog, QPoint(3, login->height() / 2))), QColor(255, 90, 50));
        if (page == "bind choice") {
            const QImage tip1 = QuorTest::partOf(shot, dialog, part<QLabel>(dialog, "labTip1"));
            // Smoothed edges of letters mix with the background, so the check counts pixels near
            // the colour and asks for a minimum instead of an exact picture.
            QVERIFY(QuorTest::pixelsNear(tip1, QColor(255, 90, 50), 40) > 20);
            QVERIFY(QuorTest::showsPicture(part<QLabel>(dialog, "labTip3"), QStringLiteral(":/image/drop_down_arrow1.png")));
        }
        if (page == "login failure") {
            const QImage message = QuorTest::partOf(shot, dialog, part<QLabel>(dialog, "labTip"));
            QVERIFY(QuorTest::pixelsNear(message, QColor(255, 0, 0), 60) > 20);
        }
        if (page == "login form") {
            // The e-mail and password rows share one line: three horizontal strokes.
            auto *email = part<QWidget>(dialog, "layoutEmail");
            // A column three pixels inside the right edge crosses the borders of both rows and
            // keeps away from the text at the left. Two separate boxes would give four strokes
            // instead of three.
            const int column = email->mapTo(dialog, QPoint(email->width() - 3, 0)).x();
            QCOMPARE(QuorTest::countRuns(shot, QColor(102, 102, 102), -1, column), 3);
            auto *wechat = part<QPushButton>(dialog, "btnWechat");
            const QImage icon = QuorTest::partOf(shot, dialog, wechat);
            QVERIFY(QuorTest::pixelsNear(icon, QColor(204, 204, 204), 30) > 40);
        }
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc file has to be included after
// it; without that its meta-object code would be missing at link time.
QUOR_TEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
