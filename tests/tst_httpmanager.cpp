// The web-service client against the fake web service: what each operation
// sends, how form values are encoded, what failures give back, where cookies
// go, and that nothing secret reaches the log.

#include "quortest.h"
#include "speedlimit.h"

#include "fakewebservice.h"
#include "logcapture.h"

#include "account/httpmanager.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

#include <functional>

using QuorTest::FakeWebService;

namespace {

// A loopback root nobody listens on.
QString closedRoot()
{
    // Listening without a port number makes the system pick a free one. The port is read before
    // `probe` is destroyed at the end of the function, which closes the listener, so a connection
    // to the returned root is refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
}

// No leading slash, because it is appended to a root that ends in one. The "get URL" row expects
// the same text with the slash in front.
const QString CallbackTarget = QStringLiteral("v1/wechat/callback?code=C1&state=S2");

// Waits for the outcome that `start` asks for; "no answer" when none comes.
QByteArray await(const std::function<void(HttpManager::Answer)> &start)
{
    // A flag of its own, since an empty body is a valid outcome and cannot mean "still waiting".
    bool done = false;
    QByteArray result;
    start([&](const QByteArray &body) {
        result = body;
        done = true;
    });
    // Runs the event loop until the callback has come. A callback made inside `start` itself
    // counts too, as the condition is checked first. "no answer" equals none of the results the
    // tests expect, so a silent operation fails its comparison rather than hanging the run.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return "no answer";
    return result;
}

// The outcome of an operation that reports none: "-" once it has been answered.
HttpManager::Done answeredAs(HttpManager::Answer answered)
{
    // Captures by value: the parameter is gone by the time the operation finishes.
    return [answered] { answered("-"); };
}

// Runs the operation named `op` with fixed arguments; the result, or "-" for
// an operation without one.
QByteArray run(HttpManager &client, const QString &op, const QString &root)
{
    // `root` matters to getUrl alone, which takes a whole URL; the other operations build on the
    // root given to setServiceRoot, so callers pass the same one to both. getQRconnect has no
    // callback: its bytes come through the qrBack signal, connected before the call, and the state
    // number is dropped.
    return await([&](HttpManager::Answer answered) {
        // The names are those in the `op` columns of the data functions. An unknown one aborts the
        // run, so a misspelt row cannot pass as an operation that sent nothing.
        if (op == "loginAccount")
            client.loginAccount("user@kestro.example", "pass_w0rd", answered);
        else if (op == "sendVerifyEmail")
            client.sendVerifyEmail("user@kestro.example", [answered](bool sent) { answered(sent ? "-" : "failed"); });
        else if (op == "verifyRegistration")
            client.verifyRegistration("user@kestro.example", "Ab12", answered);
        else if (op == "registerAccount")
            client.registerAccount("user@kestro.example", "pass_w0rd", QString(), answered);
        else if (op == "registerAccount with union id")
            client.registerAccount("user@kestro.example", "pass_w0rd", "o6_union", answered);
        else if (op == "changePassword")
            client.changePassword("old_pass1", "new_pass2", answered);
        else if (op == "resetPassword")
            client.resetPassword("user@kestro.example", "new_pass2", "Ab12", answered);
        else if (op == "bindWechat")
            client.bindWechat("o6_union", answeredAs(answered));
        else if (op == "sendHeartbeat")
            client.sendHeartbeat(answeredAs(answered));
        else if (op == "sendLogout")
            client.sendLogout(answeredAs(answered));
        else if (op == "downloadUserConf")
            client.downloadUserConf("Q110", answered);
        else if (op == "getUrl")
            client.getUrl(root + CallbackTarget, answered);
        else if (op == "getQRconnect")
            QObject::connect(&client, &HttpManager::qrBack, [answered](int, const QByteArray &bytes) { answered(bytes); }),
                client.getQRconnect();
        else
            qFatal("unknown operation");
    });
}

QByteArray logIn(HttpManager &client, const QString &password = QStringLiteral("pass_w0rd"))
{
    // The default password is also the text that cookies() searches the log for; keep the two the
    // same.
    return await([&](HttpManager::Answer answered) { client.loginAccount("user@kestro.example", password, answered); });
}

QByteArray download(HttpManager &client, const QString &name)
{
    // Gives the body of the answer, or an empty array when the download fails or the name is
    // refused.
    return await([&](HttpManager::Answer answered) { client.downloadUserConf(name, answered); });
}

QByteArray fetch(HttpManager &client, const QString &url)
{
    // Takes a full URL, unlike run(), so that a test can aim at an origin other than the service
    // root.
    return await([&](HttpManager::Answer answered) { client.getUrl(url, answered); });
}

} // namespace

// Qt Test runs init() before each test function and, for a data-driven one, before each row. The
// network manager, the service root and the count of uploads under way are shared by all tests, so
// a test that starts an upload has to wait until it is answered.
class TestHttpManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeWebService> service;

    // A client whose waits suit a test.
    static void quick(HttpManager &client)
    {
        // Call this before a test sets its own pause or time-out, because it overwrites both. The
        // 3 s time-out stays below the 10 s that await() allows, so a request that gets stuck ends
        // as a failure of the client, not as "no answer".
        client.replyPauseMs = 10;
        client.transferTimeoutMs = 3000;
    }

private slots:
    void initTestCase()
    {
        // One manager serves the whole run; what must not carry over between tests is reset in
        // init().
        if (!networkManager)
            networkManager = new QNetworkAccessManager;
    }

    void init()
    {
        // The manager takes ownership of the jar. Without a fresh one, a session cookie from an
        // earlier test would go out with the next request and break the check in operations() that
        // no Cookie header is sent.
        networkManager->setCookieJar(new QNetworkCookieJar);
        service = std::make_unique<FakeWebService>();
        // The answer for any path that a test has not set with on().
        service->fallback = FakeWebService::Reply(200, "{\"errcode\":\"0\"}");
        // Has to follow the creation of the service, whose root it passes on; a test that needs
        // another root sets it again in its own body.
        QuorTest::setServiceRoot(service->root());
    }

    void operations_data()
    {
        // `hasResult` is false for operations that hand back no body; run() reports "-" for those.
        // `target` and `body` are compared byte for byte, so the order of the form fields matters.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasResult");

        // The @ is sent as %40, as everywhere in a form body.
        const QByteArray email = "email=user%40kestro.example";
        QTest::newRow("login") << "loginAccount" << QByteArray("POST") << QByteArray("/v1/login")
                               << email + "&password=pass_w0rd" << true;
        QTest::newRow("verify e-mail") << "sendVerifyEmail" << QByteArray("POST") << QByteArray("/v1/verify/email")
                                       << email << false;
        QTest::newRow("verify registration") << "verifyRegistration" << QByteArray("POST")
                                             << QByteArray("/v1/register/verify")
                                             << email + "&verificationCode=Ab12" << true;
        QTest::newRow("register") << "registerAccount" << QByteArray("POST") << QByteArray("/v1/register")
                                  << email + "&password=pass_w0rd" << true;
        // The row above passes an empty union id and expects no wechatUnionid field at all, not
        // one with an empty value; here the field comes last.
        QTest::newRow("register, union id") << "registerAccount with union id" << QByteArray("POST")
                                            << QByteArray("/v1/register")
                                            << email + "&password=pass_w0rd&wechatUnionid=o6_union" << true;
        // The new password goes first.
        QTest::newRow("change password") << "changePassword" << QByteArray("PUT") << QByteArray("/v1/user/pwd")
                                         << QByteArray("newpwd=new_pass2&oldpwd=old_pass1") << true;
        QTest::newRow("reset password") << "resetPassword" << QByteArray("PUT") << QByteArray("/v1/user/pwd/reset")
                                        << email + "&pwd=new_pass2&verificationCode=Ab12" << true;
        // The id travels twice, as the last path segment and as a form field.
        QTest::newRow("bind") << "bindWechat" << QByteArray("POST") << QByteArray("/v1/user/wexin/o6_union")
                              << QByteArray("unionid=o6_union") << false;
        // A POST without fields: operations() still expects the form content type, and a
        // Content-Length of 0.
        QTest::newRow("heartbeat") << "sendHeartbeat" << QByteArray("POST") << QByteArray("/v1/login/heart")
                                   << QByteArray() << false;
        QTest::newRow("log-out") << "sendLogout" << QByteArray("POST") << QByteArray("/v1/logout") << QByteArray()
                                 << false;
        QTest::newRow("download") << "downloadUserConf" << QByteArray("GET") << QByteArray("/v1/user-conf/Q110")
                                  << QByteArray() << true;
        // The query has to arrive as it was given, with its ? and & not encoded.
        QTest::newRow("get URL") << "getUrl" << QByteArray("GET")
                                 << QByteArray("/v1/wechat/callback?code=C1&state=S2") << QByteArray() << true;
        QTest::newRow("QR page") << "getQRconnect" << QByteArray("GET") << QByteArray("/v1/wechat/qrconnect")
                                 << QByteArray() << true;
    }

    void operations()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasResult);

        HttpManager client;
        quick(client);
        // Returns once the operation has been answered, so the request is already recorded when
        // the checks below read it.
        const QByteArray result = run(client, op, service->root());

        // Exactly one: a retry or a second request would show up here.
        QCOMPARE(service->requests.size(), 1);
        const FakeWebService::Request &request = service->requests.first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        QCOMPARE(request.body, body);
        QVERIFY(!request.hasHeader("Cookie"));   // nothing set yet
        if (method == "GET") {
            QVERIFY(!request.hasHeader("Content-Type"));
        } else {
            // The length is that of the encoded body. For the login row it is 46: 27 bytes of
            // e-mail field, where the @ takes three, and 19 for "&password=pass_w0rd".
            QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));
        }
        // The body reaches the caller unchanged; the client does not take the JSON apart.
        QCOMPARE(result, hasResult ? QByteArray("{\"errcode\":\"0\"}") : QByteArray("-"));
    }

    void formEncoding_data()
    {
        // The rules are those of application/x-www-form-urlencoded: a space becomes +, letters,
        // digits and * - . _ stay, and every other UTF-8 byte becomes % and two upper-case hex
        // digits.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("space") << "a b" << QByteArray("a+b");
        QTest::newRow("ampersand") << "a&b" << QByteArray("a%26b");
        QTest::newRow("equals") << "a=b" << QByteArray("a%3Db");
        // A typed + has to become %2B, since a bare + would be read back as a space.
        QTest::newRow("plus") << "a+b&c=d" << QByteArray("a%2Bb%26c%3Dd");
        QTest::newRow("percent") << "100%" << QByteArray("100%25");
        QTest::newRow("at") << "a@b.cn" << QByteArray("a%40b.cn");
        // QUrl::toPercentEncoding() with its defaults would not do for this row and the next: it
        // encodes * and leaves ~ alone.
        QTest::newRow("kept as they are") << "Az09*-._" << QByteArray("Az09*-._");
        QTest::newRow("tilde and slash") << "~/" << QByteArray("%7E%2F");
        // Encoding works on UTF-8 bytes, not characters: the first character gives two escapes,
        // the second three.
        QTest::newRow("non-ASCII") << QString::fromUtf8("ü中") << QByteArray("%C3%BC%E4%B8%AD");
        // An empty value keeps its key, giving "pwd=&x=1".
        QTest::newRow("empty") << "" << QByteArray("");
    }

    void formEncoding()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        // The second field shows that the value ends where it should: "a&b" gives "pwd=a%26b&x=1",
        // still two fields.
        QCOMPARE(HttpManager::formBody({{"pwd", value}, {"x", "1"}}), "pwd=" + encoded + "&x=1");

        // And the service reads back what was typed.
        HttpManager client;
        quick(client);
        logIn(client, value);
        QCOMPARE(service->requests.size(), 1);
        const auto fields = service->requests.first().formFields();
        // Field 0 is the e-mail address. value() gives an empty pair when the index is out of
        // range, so a missing field fails the comparison instead of crashing the test.
        QCOMPARE(fields.value(1).first, QStringLiteral("password"));
        QCOMPARE(fields.value(1).second, value);
    }

    // A value appended to a path stays one segment.
    void pathSegments_data()
    {
        // An empty `target` means that nothing may be sent for this name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("catalogue name") << "Q110 pro.xml" << QByteArray("/v1/user-conf/Q110%20pro.xml");
        // The slashes are encoded, so the name cannot climb out of /v1/user-conf/. The dots may
        // stay, because "..%2Fuser%2Fpwd" as a whole is not a dot segment.
        QTest::newRow("slash") << "../user/pwd" << QByteArray("/v1/user-conf/..%2Fuser%2Fpwd");
        // Left as they are, ? would start a query and # a fragment, which is not sent at all.
        QTest::newRow("query and fragment") << "a?b=1#c" << QByteArray("/v1/user-conf/a%3Fb%3D1%23c");
        // Encoding cannot help here: a dot counts the same written as %2E, and a path ending in
        // ".." resolves to the level above. Such names are refused instead.
        QTest::newRow("dot dot") << ".." << QByteArray();
        QTest::newRow("dot") << "." << QByteArray();
    }

    void pathSegments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, target);
        HttpManager client;
        quick(client);
        const QByteArray result = download(client, name);
        // bindWechat puts its argument into a path too, so it has to meet the same rule; it runs
        // second and is request 1 below.
        await([&](HttpManager::Answer answered) { client.bindWechat(name, answeredAs(answered)); });
        if (target.isEmpty()) {
            QVERIFY(service->requests.isEmpty());
            QVERIFY(result.isEmpty());
            return;
        }
        QCOMPARE(service->requests.size(), 2);
        QCOMPARE(service->requests.at(0).target, target);
        // replace() changes `target` in place, so this has to come after the comparison above.
        // "/v1/user-conf/Q110%20pro.xml" becomes "/v1/user/wexin/Q110%20pro.xml".
        QCOMPARE(service->requests.at(1).target, target.replace("/user-conf/", "/user/wexin/"));
    }

    void upload()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir().mkpath(dir.filePath("xml"));
        // The file name differs from the name given to uploadUserConf, which shows that the path
        // of the request comes from the one and the `filename` of the part from the other.
        const QString path = dir.filePath("xml/Q110 pro.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<root profile=\"1\"/>\n");
        // Closing flushes the content to disk before the client opens the file.
        file.close();

        HttpManager client;
        quick(client);
        client.uploadUserConf("Q110", path);

        // uploadUserConf has no callback, so the test polls for the request to arrive.
        QTRY_COMPARE(service->requests.size(), 1);
        const FakeWebService::Request &request = service->requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/user-conf/Q110"));
        const QByteArray type = request.header("Content-Type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type);
        // 9 is the length of "boundary=". The value may be quoted in the header, but the
        // delimiters in the body never carry the quotes, so they are taken off before the search.
        QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1).chopped(1);
        // The closing delimiter "--boundary--" contains the opening one, hence 2 for a single
        // part.
        QCOMPARE(request.body.count("--" + boundary), 2);   // one part and the end
        QVERIFY(request.body.contains("Content-Type: form-data\r\n"));
        QVERIFY(request.body.contains(
            "Content-Disposition: form-data; name=\"file\"; filename=\"Q110 pro.xml\"\r\n"));
        // The empty line ends the headers of the part. The file's own newline is kept; the \r\n
        // after it belongs to the closing delimiter.
        QVERIFY(request.body.contains("\r\n\r\n<root profile=\"1\"/>\n\r\n--" + boundary + "--"));
        // The base name is all that may leave the machine, not the local directory.
        QVERIFY(!request.body.contains(dir.path().toUtf8()));
        // Its answer too: an upload still out would be the next test's.
        QTRY_COMPARE(HttpManager::uploadsOut(), 0);
    }

    // Uploads outlive their instance: the wait for them spans every
    // instance, ends with the last answer (a failed one too), and skips a
    // waiter that has gone.
    void waitForUploadsOfEveryInstance()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("quor_Q110.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<root/>\n");
        file.close();
        // The delays fix the order of the answers: the 500 for "macro" comes at once, the 200 for
        // "Q110" some 300 ms later, although it was asked for first.
        FakeWebService::Reply slow(200, "{}");
        slow.delayMs = 300;
        service->on("/v1/user-conf/Q110", slow);
        service->on("/v1/user-conf/macro", 500, "{}");

        bool called = false;
        // With nothing under way the callback runs before whenUploadsDone returns. This relies on
        // earlier tests having waited for their own uploads.
        HttpManager::whenUploadsDone(this, [&called] { called = true; });
        QVERIFY(called);   // none out

        // On the heap, so that it can be deleted while its upload is still out.
        auto *first = new HttpManager;
        HttpManager second;
        quick(*first);
        quick(second);
        first->uploadUserConf("Q110", path);
        second.uploadUserConf("macro", path);
        // An upload counts from the call on, before the event loop has run.
        QCOMPARE(HttpManager::uploadsOut(), 2);
        delete first;   // its upload goes on
        // -1 stands for "not called yet". The callback stores how many answers the service had
        // given by then: 1 would mean that the wait ended with the refused upload, 2 that it
        // lasted for both.
        int answersWhenCalled = -1;
        auto gone = std::make_unique<QObject>();
        bool goneCalled = false;
        HttpManager::whenUploadsDone(this, [&] { answersWhenCalled = service->replied.size(); });
        HttpManager::whenUploadsDone(gone.get(), [&goneCalled] { goneCalled = true; });
        // The first argument of whenUploadsDone is the waiter. This one is destroyed while both
        // uploads are out, so its callback must be dropped.
        gone.reset();
        QTRY_COMPARE(answersWhenCalled, 2);   // the refused one, then the slow one
        QCOMPARE(service->replied.last().target, QByteArray("/v1/user-conf/Q110"));
        QCOMPARE(HttpManager::uploadsOut(), 0);
        QVERIFY(!goneCalled);
    }

    // An empty upload would blank the account's copy.
    void uploadOfAMissingFileSendsNothing()
    {
        QuorTest::LogCapture log;
        HttpManager client;
        quick(client);
        // With neither a callback nor a request to look at, the log is where this failure shows.
        client.uploadUserConf("Q110", dataPath + "/xml/none.xml");
        QVERIFY(service->requests.isEmpty());
        // Joined first, because contains() on a string list looks for a whole message and this is
        // just the start of one.
        QVERIFY(log.messages().join('\n').contains("upload: cannot open"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("result");
        // Every operation shares the path that forms the result; these cover
        // both failure values, GET and PUT.
        const QStringList ops = {"loginAccount",     "changePassword", "resetPassword",
                                 "downloadUserConf", "getUrl",         "sendVerifyEmail"};
        // Nine scenarios times six operations make 54 rows. The 201 row is a failure as well: the
        // client accepts 200 and does not go by the 2xx class.
        for (const char *scenario : {"500 with JSON", "404", "201 with a body", "unreachable", "stalled",
                                     "stalled in the body", "trickling", "300 MB", "empty 200"}) {
            for (const QString &op : ops) {
                // The two password operations report a failure as "error"; the others give an
                // empty body, and sendVerifyEmail gives false, which run() turns into "failed".
                QByteArray result = op.contains("Password") ? "error" : "";
                if (op == "sendVerifyEmail")
                    result = "failed";
                // An empty 200 is a success, so the password operations give back the empty body
                // here, not "error". For the login and the two GETs it looks the same as a
                // failure.
                if (QByteArray(scenario) == "empty 200")
                    result = op == "sendVerifyEmail" ? "-" : "";
                QTest::addRow("%s, %s", scenario, qPrintable(op)) << scenario << op << result;
            }
        }
    }

    void failures()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, op);
        QFETCH(QByteArray, result);

        FakeWebService::Reply reply;
        // The names have to match the list in failures_data(). A negative delay means that no
        // answer comes. The trickled body has 1024 bytes, so at 20 ms each it would take about 20
        // s: a time-out restarted by each byte would never fire, and only a deadline for the whole
        // transfer ends it within the limit below. The 300 MB come without a length, so the client
        // cannot tell their size from the headers.
        if (scenario == "500 with JSON")
            reply = {500, "{\"errcode\":\"500\",\"msg\":\"boom\"}"};
        else if (scenario == "404")
            reply = {404, "{\"errcode\":\"404\"}"};
        else if (scenario == "201 with a body")
            reply = {201, "{\"errcode\":\"0\"}"};
        else if (scenario == "stalled")
            reply.delayMs = -1;
        else if (scenario == "stalled in the body")
            reply = {200, "{\"errcode\":\"0\",\"token\":\"t\"}"}, reply.stallAfterBytes = 5;
        else if (scenario == "empty 200")
            reply = {200, ""};
        else if (scenario == "trickling")   // a byte at a time, well within any per-byte time-out
            reply = {200, "{\"errcode\":\"0\",\"pad\":\"" + QByteArray(1000, 'x') + "\"}"}, reply.trickleMs = 20;
        else if (scenario == "300 MB")
            reply.generatedBytes = 300 * 1000 * 1000, reply.withoutLength = true;
        service->fallback = reply;
        // The same root goes to setServiceRoot and to run(): getUrl refuses a URL of another
        // origin, and would then fail for a reason that has nothing to do with the scenario.
        const QString root = scenario == "unreachable" ? closedRoot() : service->root();
        QuorTest::setServiceRoot(root);

        HttpManager client;
        quick(client);
        // Short, so that a stalled reply fails soon; an answer that counts
        // gets a deadline a stalled machine cannot reach, and is read at once:
        // within seconds, a stalled machine's slack, far below that deadline.
        client.transferTimeoutMs = scenario == "empty 200" ? 30000 : 100;
        QuorTest::SpeedClock clock;
        QCOMPARE(run(client, op, root), result);
        // Correct results are not enough: a failure has to come soon, too. The trickled reply read
        // to its end would take four times this limit.
        QVERIFY2(clock.within(5000), qPrintable(clock.describe()));
    }

    void failuresOfLoginAreLogged()
    {
        // 503 is the status that Qt reports as ServiceUnavailableError.
        service->fallback = {503, "{}"};
        QuorTest::LogCapture log;
        HttpManager client;
        quick(client);
        QVERIFY(logIn(client).isEmpty());
        // Has to match a whole message: the operation and the name of the Qt error, without the
        // address or the form values.
        QVERIFY(log.messages().contains("login failed: ServiceUnavailableError"));
    }

    void qrBackStates_data()
    {
        // `ok` means that qrBack carries state 0 and the page address; otherwise the state is not
        // 0 and the bytes are empty.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << 200 << true << true;
        QTest::newRow("500") << 500 << true << false;
        // A success by HTTP rules, but without a body there is no address to pass on, so it counts
        // as a failure.
        QTest::newRow("204") << 204 << true << false;
        // The status is not used in this row, because the root is replaced by one that refuses
        // connections.
        QTest::newRow("unreachable") << 200 << false << false;
    }

    void qrBackStates()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        QFETCH(bool, ok);
        service->on("/v1/wechat/qrconnect", status, status == 204 ? QByteArray() : QByteArray("https://qr/page"));
        if (!reachable)
            QuorTest::setServiceRoot(closedRoot());

        HttpManager client;
        quick(client);
        // Set up before the call, so that no signal can be missed.
        QSignalSpy spy(&client, &HttpManager::qrBack);
        client.getQRconnect();
        QVERIFY(spy.isEmpty());   // does not wait
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt() == 0, ok);
        // The 500 has a body too; it must not be passed on as if it were the page address.
        QCOMPARE(spy.at(0).at(1).toByteArray(), ok ? QByteArray("https://qr/page") : QByteArray());
        // The instance has let go of its reply by now and can take the next request.
        QVERIFY(!client.reply);
    }

    void cookies()
    {
        // A text that occurs nowhere else, so that finding it in the log below proves a leak.
        const QByteArray secret = "s3cr3t-cookie-value";
        FakeWebService::Reply login{200, "{\"errcode\":\"0\"}"};
        login.headers.append({"Set-Cookie", "SESSION=" + secret + "; Path=/; HttpOnly"});
        service->on("/v1/login", login);
        // A second service on the same host. It differs in its port alone, which is enough to make
        // it another origin.
        FakeWebService foreign;

        QuorTest::LogCapture log;
        HttpManager first;
        quick(first);
        logIn(first);
        QCOMPARE(first.cookies.size(), 1);
        // The log may name a cookie, but not show its value.
        QVERIFY(log.messages().contains("cookie SESSION"));

        // The same instance sends its copy.
        run(first, "sendHeartbeat", service->root());
        QCOMPARE(service->requests.last().header("Cookie"), "SESSION=" + secret);

        // A fresh instance reaches the service with the jar's cookies, then copies them.
        HttpManager second;
        quick(second);
        QCOMPARE(download(second, "Q110"), QByteArray("{\"errcode\":\"0\"}"));
        QCOMPARE(service->requests.last().header("Cookie"), "SESSION=" + secret);
        // The list was empty until the download was answered; the cookie sent with that request
        // came from the shared jar.
        QCOMPARE(second.cookies.size(), 1);

        // Nothing goes to another origin, with or without cookies.
        QVERIFY(fetch(first, foreign.root() + "v1/wechat/callback?code=1").isEmpty());
        QVERIFY(fetch(first, "https://elsewhere.example/v1/login").isEmpty());
        QVERIFY(foreign.requests.isEmpty());

        // Log-out empties the instance's own list only.
        run(first, "sendLogout", service->root());
        QVERIFY(first.cookies.isEmpty());
        QCOMPARE(second.cookies.size(), 1);
        // The session stays in the jar, so an instance created after this log-out would still send
        // it.
        QCOMPARE(networkManager->cookieJar()->cookiesForUrl(QUrl(service->root())).size(), 1);
        QCOMPARE(service->requests.last().target, QByteArray("/v1/logout"));

        // Comes last, so that it covers the log-in, the cookie copies, the refused URLs and the
        // log-out together.
        for (const QString &line : log.messages()) {
            QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(!line.contains("pass_w0rd"), qPrintable(line));
        }
    }

    // Passwords travel in the bodies: nothing goes out over plain http to
    // another machine, or over any other scheme.
    void unsafeRootsSendNothing_data()
    {
        // %1 takes the port of the running fake service. The last two rows point at that very
        // service, so a request let through would have a listener to reach. The first uses an
        // address reserved for documentation.
        QTest::addColumn<QString>("root");
        QTest::newRow("http, other host") << "http://192.0.2.7:%1/";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/";
        QTest::newRow("no scheme") << "127.0.0.1:%1/";
    }

    void unsafeRootsSendNothing()
    {
        QFETCH(QString, root);
        root = root.arg(service->port());
        QuorTest::setServiceRoot(root);
        QuorTest::LogCapture log;
        HttpManager client;
        quick(client);
        // To the caller a refusal looks like any other failure: an empty body here, "error" for
        // the password change.
        QVERIFY(logIn(client).isEmpty());
        QCOMPARE(run(client, "changePassword", root), QByteArray("error"));
        client.uploadUserConf("Q110", QuorTest::fixture("."));
        QSignalSpy spy(&client, &HttpManager::qrBack);
        client.getQRconnect();
        // The refused QR request still emits qrBack, and from the event loop, so a caller waiting
        // for the signal is not left hanging.
        QVERIFY(spy.wait(1000));
        QVERIFY(spy.at(0).at(0).toInt() != 0);
        QVERIFY(!client.reply);
        QVERIFY(service->requests.isEmpty());
        // Four operations were refused above, but the log is to say so once, not once for each
        // request.
        int refusals = 0;
        for (const QString &line : log.messages())
            refusals += line.contains("nothing is sent to it") ? 1 : 0;
        QCOMPARE(refusals, 1);
    }

    // Requests of different instances overlap: each caller gets its own reply.
    void overlappingInstances()
    {
        FakeWebService::Reply slow{200, "login reply"};
        // Long enough for the quick download, asked for second, to overtake the log-in. If
        // instances shared one queue, "settings file" could not arrive first.
        slow.delayMs = 300;
        service->on("/v1/login", slow);
        service->on("/v1/user-conf/Q110", 200, "settings file");

        HttpManager first;
        HttpManager second;
        quick(first);
        quick(second);
        QByteArray outer;
        QByteArray inner;
        first.loginAccount("user@kestro.example", "pass_w0rd", [&](const QByteArray &body) { outer = body; });
        second.downloadUserConf("Q110", [&](const QByteArray &body) { inner = body; });
        QTRY_COMPARE(inner, QByteArray("settings file"));
        QVERIFY(outer.isEmpty());   // the slow one is still out
        QTRY_COMPARE(outer, QByteArray("login reply"));
        QCOMPARE(service->requests.size(), 2);
    }

    // One instance has one request out: the next waits its turn, in calling
    // order, and carries the cookies the answer before it brought.
    void oneRequestAtATime()
    {
        FakeWebService::Reply login{200, "{\"errcode\":\"0\"}"};
        login.headers.append({"Set-Cookie", QByteArray("SESSION=abc; Path=/")});
        // The delay keeps the log-in out while the other two calls are made, so that they really
        // have to queue.
        login.delayMs = 200;
        service->on("/v1/login", login);
        service->on("/v1/user-conf/Q110", 200, "settings file");

        HttpManager client;
        quick(client);
        QStringList order;
        // -1 stands for "not answered". The callback notes how many requests had reached the
        // service when the log-in was answered.
        int sentAtLoginAnswer = -1;
        client.loginAccount("user@kestro.example", "pass_w0rd", [&](const QByteArray &) {
            order << "login";
            sentAtLoginAnswer = service->requests.size();
        });
        client.downloadUserConf("Q110", [&](const QByteArray &) { order << "download"; });
        client.sendHeartbeat([&] { order << "heartbeat"; });
        QVERIFY(client.busy());
        QTRY_COMPARE(order, QStringList({"login", "download", "heartbeat"}));
        QCOMPARE(sentAtLoginAnswer, 1);   // the download waited for the login's answer
        QVERIFY(!client.busy());
        QCOMPARE(service->requests.at(1).target, QByteArray("/v1/user-conf/Q110"));
        // The jar was empty when downloadUserConf was called, so this cookie shows that a queued
        // request gets its headers when its turn comes, not when it is queued.
        QCOMPARE(service->requests.at(1).header("Cookie"), QByteArray("SESSION=abc"));
        QCOMPARE(service->requests.at(2).target, QByteArray("/v1/login/heart"));
    }

    // The account operations pause before handing the reply back; the
    // heartbeat does not. No operation waits before it returns.
    void replyPause()
    {
        FakeWebService::Reply slow{200, "{}"};
        slow.delayMs = 100;
        service->fallback = slow;
        HttpManager client;
        quick(client);
        // Three times the service's delay, so the pause makes up most of the time measured below.
        const int pauseMs = 300;
        client.replyPauseMs = pauseMs;
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        client.loginAccount("user@kestro.example", "pass_w0rd", [&](const QByteArray &) { answered = true; });
        // The call has returned before the answer is in, so it did not wait for it.
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
        // At least 390 ms: the pause of 300 and the 100 of the service, less 10 for coarse timers.
        // There is no upper bound, since a loaded machine can make it longer.
        QVERIFY(clock.elapsed() >= pauseMs + 90);
        // A pause far longer than a stalled machine delays an answer: the
        // heartbeat's answer comes within the 10 s that run() waits only
        // without it.
        client.replyPauseMs = 600000;
        QCOMPARE(run(client, "sendHeartbeat", service->root()), QByteArray("-"));
    }

    // An owner that goes while its request is out is not called back; the
    // request still reaches the service, and what waited its turn is dropped.
    void clientGoneWhileWaiting()
    {
        FakeWebService::Reply slow{200, "late"};
        slow.delayMs = 200;
        service->on("/v1/login", slow);
        auto *client = new HttpManager;
        quick(*client);
        bool called = false;
        client->loginAccount("user@kestro.example", "pass_w0rd", [&](const QByteArray &) { called = true; });
        // Queued behind the log-in; it would be sent after the log-in's answer if the client were
        // still there.
        client->sendLogout([&] { called = true; });
        // The client is deleted only after the log-in has reached the service; earlier, the
        // request might not have gone out at all.
        QTRY_COMPARE(service->requests.size(), 1);
        delete client;
        // Twice the delay of the answer, so a late callback or a log-out sent after all would have
        // shown by now.
        QTest::qWait(400);
        QVERIFY(!called);
        QCOMPARE(service->requests.size(), 1);
        QCOMPARE(service->requests.first().target, QByteArray("/v1/login"));
    }

    // Abandoned during the reply pause: nobody hears of the answer, and the
    // instance takes new requests.
    void abandonedDuringThePause()
    {
        HttpManager client;
        quick(client);
        // Long enough to catch the client between the end of the transfer and the hand-over of its
        // answer.
        client.replyPauseMs = 600;
        bool called = false;
        client.loginAccount("user@kestro.example", "pass_w0rd", [&](const QByteArray &) { called = true; });
        // The reply is finished but still held by the client, which is the state during the pause.
        QTRY_VERIFY(client.reply && client.reply->isFinished());
        client.abandon();
        QVERIFY(!client.busy());
        QCOMPARE(run(client, "downloadUserConf", service->root()), QByteArray("{\"errcode\":\"0\"}"));
        // Longer than the 600 ms pause, so a timer left over from the abandoned request would have
        // fired before the check.
        QTest::qWait(700);
        QVERIFY(!called);
    }
};

// The macro supplies main(). The .moc include after it is needed because a Q_OBJECT class is
// defined in this .cpp and not in a header.
QUOR_TEST_MAIN(TestHttpManager)
#include "tst_httpmanager.moc"
