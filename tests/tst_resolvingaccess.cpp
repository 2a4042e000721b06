// The program's network access manager holds a request to a gated scheme
// until its host resolves: a host that does not resolve fails as the toolkit
// fails it and never loads the TLS library; a host that resolves gets the real
// reply, which the held one passes on whole (body, headers, status,
// redirects, abort).

#include "quortest.h"

#include "fakewebservice.h"

#include "core/resolvingaccessmanager.h"

#include <QNetworkReply>
#include <QSignalSpy>

namespace {

// Sends real GET, HEAD and POST requests through ResolvingAccessManager and compares what the
// caller sees on the returned reply with what the fake service sent or what the failed connection
// should give. One service lives through the whole class, so its routes and recorded requests
// carry over between tests. Qt Test runs the slots in the order they are declared, and that order
// matters: the first needs libssl still unmapped, while the last expects it to be loaded.
bool tlsLibraryLoaded()
{
    // Linux lists every file mapped into the process here, so a library loaded at run time shows
    // up too. A map that cannot be opened counts as not loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libssl");
}

// Runs the event loop for up to 20 seconds, which the look-ups and transfers need to make
// progress. It polls the state instead of waiting for the signal, so a reply that has already
// ended also returns true.
bool finishes(QNetworkReply *reply)
{
    return QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000);
}

} // namespace

class TestResolvingAccess : public QObject
{
    Q_OBJECT

    QuorTest::FakeWebService service;

private slots:
    // First, while nothing in this process has loaded TLS.
    void unresolvedHostFailsWithoutTls()
    {
        QVERIFY(!tlsLibraryLoaded());
        ResolvingAccessManager manager;
        // The .invalid top-level domain is reserved and never resolves, so the outcome does not
        // depend on the network the test runs in.
        const QUrl url(QStringLiteral("https://quor-no-such-host.invalid/v1/file?pn=a"));
        std::unique_ptr<QNetworkReply> first(manager.get(QNetworkRequest(url)));
        std::unique_ptr<QNetworkReply> second(manager.post(QNetworkRequest(url), QByteArray("a=1")));
        QSignalSpy errors(first.get(), &QNetworkReply::errorOccurred);
        // The failure must come later through the event loop, not from within get(); otherwise the
        // spy connected above would have missed errorOccurred and the count of 1 below could not
        // hold.
        QVERIFY(!first->isFinished());
        QVERIFY(finishes(first.get()));
        QVERIFY(finishes(second.get()));
        for (QNetworkReply *reply : {first.get(), second.get()}) {
            QCOMPARE(reply->error(), QNetworkReply::HostNotFoundError);
            QVERIFY(reply->errorString().contains(QStringLiteral("quor-no-such-host.invalid")));
            QVERIFY(reply->readAll().isEmpty());
        }
        QCOMPARE(errors.size(), 1);
        QCOMPARE(first->url(), url);
        QVERIFY(!tlsLibraryLoaded());
    }

    // The held reply stands for the real one: an answer with its status,
    // headers and body, a form posted, a redirect the caller allows.
    void resolvedHostGetsTheRealReply()
    {
        ResolvingAccessManager manager;
        // The fake service speaks plain http, so that scheme is gated here to send its requests
        // through the held reply without needing TLS.
        manager.setGatedSchemes({QStringLiteral("http")});
        QuorTest::FakeWebService::Reply answer(200, QByteArray("{\"code\":0}"));
        answer.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))
                       << qMakePair(QByteArray("X-Quor"), QByteArray("yes"));
        service.on("/v1/file?pn=a", answer);
        QuorTest::FakeWebService::Reply moved(302, QByteArray());
        moved.headers << qMakePair(QByteArray("Location"), service.url(QStringLiteral("/v1/file?pn=a")).toEncoded());
        service.on("/old", moved);
        service.on("/v1/login", 200, QByteArray("posted"));

        std::unique_ptr<QNetworkReply> get(manager.get(QNetworkRequest(service.url(QStringLiteral("/v1/file?pn=a")))));
        QSignalSpy readyRead(get.get(), &QIODevice::readyRead);
        QSignalSpy metaData(get.get(), &QNetworkReply::metaDataChanged);
        QVERIFY(finishes(get.get()));
        QCOMPARE(get->error(), QNetworkReply::NoError);
        QCOMPARE(get->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(get->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json"));
        // The body {"code":0} is 10 bytes long, which both this header and bytesAvailable() below
        // must report.
        QCOMPARE(get->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 10);
        QCOMPARE(get->rawHeader("X-Quor"), QByteArray("yes"));
        QVERIFY(!readyRead.isEmpty());
        QVERIFY(!metaData.isEmpty());
        // Checked before readAll() takes the data: the held reply must offer the whole body for
        // reading by the time it has finished.
        QCOMPARE(get->bytesAvailable(), 10);
        QCOMPARE(get->readAll(), QByteArray("{\"code\":0}"));

        std::unique_ptr<QNetworkReply> post(
            manager.post(QNetworkRequest(service.url(QStringLiteral("/v1/login"))), QByteArray("user=a&pass=b")));
        QVERIFY(finishes(post.get()));
        QCOMPARE(post->readAll(), QByteArray("posted"));
        QCOMPARE(service.requests.last().body, QByteArray("user=a&pass=b"));

        QNetworkRequest request(service.url(QStringLiteral("/old")));
        // Under this policy each redirect waits until the caller emits redirectAllowed, so the
        // held reply has to pass redirected out and the permission back in.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        std::unique_ptr<QNetworkReply> redirected(manager.get(request));
        QNetworkReply *r = redirected.get();
        connect(r, &QNetworkReply::redirected, r, [r] { emit r->redirectAllowed(); });
        QVERIFY(finishes(r));
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // After the redirect, url() names the address that answered and no longer the /old that
        // was asked for.
        QCOMPARE(r->url(), service.url(QStringLiteral("/v1/file?pn=a")));
        QCOMPARE(r->readAll(), QByteArray("{\"code\":0}"));
    }

    // Redirects are followed by the program's manager under the toolkit's
    // rules: each policy, the most allowed, a refusal in the caller's slot,
    // and operations with a body, which are not sent on.
    void redirectsKeepTheirRules_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<int>("most");
        QTest::addColumn<bool>("allow");     // the user-verified caller's answer
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("redirects");  // redirected signals seen
        using R = QNetworkRequest;
        using E = QNetworkReply;
        // /hop1 leads to /hop2 and that to /final, so two redirected signals come before the 200.
        QTest::newRow("no less safe, two hops") << QByteArray("GET") << int(R::NoLessSafeRedirectPolicy) << QByteArray("/hop1") << 50 << true << int(E::NoError) << 200 << 2;
        QTest::newRow("no less safe, another host") << QByteArray("GET") << int(R::NoLessSafeRedirectPolicy) << QByteArray("/elsewhere") << 50 << true << int(E::NoError) << 200 << 1;
        // An origin is scheme, host and port; a different host alone is enough to refuse. The
        // refusal comes before redirected is emitted, and a reply without a status attribute reads
        // as 0.
        QTest::newRow("same origin, another host") << QByteArray("GET") << int(R::SameOriginRedirectPolicy) << QByteArray("/elsewhere") << 50 << true << int(E::InsecureRedirectError) << 0 << 0;
        QTest::newRow("same origin, same host") << QByteArray("GET") << int(R::SameOriginRedirectPolicy) << QByteArray("/hop2") << 50 << true << int(E::NoError) << 200 << 1;
        QTest::newRow("user verified, allowed") << QByteArray("GET") << int(R::UserVerifiedRedirectPolicy) << QByteArray("/hop1") << 50 << true << int(E::NoError) << 200 << 2;
        QTest::newRow("user verified, refused") << QByteArray("GET") << int(R::UserVerifiedRedirectPolicy) << QByteArray("/hop1") << 50 << false << int(E::OperationCanceledError) << 0 << 1;
        // With one redirect allowed, the hop to /hop2 is followed and signalled, and the next one
        // to /final is the one too many: one signal, no status.
        QTest::newRow("more hops than allowed") << QByteArray("GET") << int(R::NoLessSafeRedirectPolicy) << QByteArray("/hop1") << 1 << true << int(E::TooManyRedirectsError) << 0 << 1;
        QTest::newRow("to another scheme") << QByteArray("GET") << int(R::NoLessSafeRedirectPolicy) << QByteArray("/file") << 50 << true << int(E::ProtocolUnknownError) << 0 << 0;
        QTest::newRow("manual") << QByteArray("GET") << int(R::ManualRedirectPolicy) << QByteArray("/hop1") << 50 << true << int(E::NoError) << 302 << 0;
        QTest::newRow("head") << QByteArray("HEAD") << int(R::NoLessSafeRedirectPolicy) << QByteArray("/hop2") << 50 << true << int(E::NoError) << 200 << 1;
        // The POST ends with the 302 itself and its own body, without an error, leaving the next
        // step to the caller.
        QTest::newRow("post is not sent on") << QByteArray("POST") << int(R::NoLessSafeRedirectPolicy) << QByteArray("/hop2") << 50 << true << int(E::NoError) << 302 << 0;
    }

    void redirectsKeepTheirRules()
    {
        QFETCH(QByteArray, operation);
        QFETCH(int, policy);
        QFETCH(QByteArray, from);
        QFETCH(int, most);
        QFETCH(bool, allow);
        QFETCH(int, error);
        QFETCH(int, status);
        QFETCH(int, redirects);
        const auto moved = [](const QByteArray &to) {
            QuorTest::FakeWebService::Reply reply(302, QByteArray("moved"));
            reply.headers << qMakePair(QByteArray("Location"), to);
            return reply;
        };
        // This Location is relative and the one of /hop2 is absolute, so starting at /hop1 covers
        // both forms.
        service.on("/hop1", moved("/hop2"));
        service.on("/hop2", moved(service.url(QStringLiteral("/final")).toEncoded()));
        QUrl otherHost = service.url(QStringLiteral("/final"));
        // Only the host name changes. The port stays, so the same fake service answers and the
        // request for /final can still be counted.
        otherHost.setHost(QStringLiteral("localhost"));
        service.on("/elsewhere", moved(otherHost.toEncoded()));
        service.on("/file", moved("file:///etc/passwd"));
        service.on("/final", 200, QByteArray("final"));
        const auto askedForFinal = [this] {
            return std::count_if(service.requests.cbegin(), service.requests.cend(),
                                 [](const QuorTest::FakeWebService::Request &r) { return r.target == "/final"; });
        };
        // Earlier rows have left their own requests for /final in the service's list, so only the
        // increase from here on belongs to this row.
        const auto finalBefore = askedForFinal();

        ResolvingAccessManager manager;
        QNetworkRequest request(service.url(QString::fromLatin1(from)));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        request.setMaximumRedirectsAllowed(most);
        std::unique_ptr<QNetworkReply> reply(operation == "POST"   ? manager.post(request, QByteArray("a=1"))
                                             : operation == "HEAD" ? manager.head(request)
                                                                   : manager.get(request));
        QNetworkReply *r = reply.get();
        QSignalSpy redirected(r, &QNetworkReply::redirected);
        QSignalSpy ended(r, &QNetworkReply::finished);
        // The refusal aborts the reply from inside its own redirected signal, so the manager must
        // cope with a reply that ends while it is still emitting. The spy was connected first and
        // has recorded the signal by then.
        connect(r, &QNetworkReply::redirected, r, [r, allow] {
            if (allow)
                emit r->redirectAllowed();
            else
                r->abort();
        });
        QVERIFY(finishes(r));
        QCOMPARE(int(r->error()), error);
        QCOMPARE(redirected.size(), redirects);
        // Whatever the hops, refusals or abort, the caller sees a single finished.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // A row ending in 200 must reach /final exactly once; in the others the target must never
        // be asked, which shows that a refused hop sends nothing.
        QCOMPARE(askedForFinal() - finalBefore, status == 200 ? 1 : 0);
        // HEAD also ends in 200 but carries no body, so only GET compares it.
        if (status == 200 && operation == "GET")
            QCOMPARE(r->readAll(), QByteArray("final"));
        if (status == 302)
            QCOMPARE(r->readAll(), QByteArray("moved"));
    }

    // Aborted while its host is looked up, and aborted while the real
    // request runs: each ends once, cancelled and closed.
    void abortEndsTheHeldReply()
    {
        ResolvingAccessManager manager;
        manager.setGatedSchemes({QStringLiteral("http")});
        std::unique_ptr<QNetworkReply> early(manager.get(QNetworkRequest(QUrl(QStringLiteral("http://localhost:9/")))));
        QSignalSpy earlyEnd(early.get(), &QNetworkReply::finished);
        // The event loop has not run since get(), so the look-up's answer cannot have been handled
        // yet. The checks below follow without waiting, so abort() must emit finished before it
        // returns.
        early->abort();
        QCOMPARE(earlyEnd.size(), 1);
        QCOMPARE(early->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!early->isOpen());

        QuorTest::FakeWebService::Reply never(200, QByteArray("late"));
        never.delayMs = -1;
        service.on("/never", never);
        std::unique_ptr<QNetworkReply> late(manager.get(QNetworkRequest(service.url(QStringLiteral("/never")))));
        QSignalSpy lateEnd(late.get(), &QNetworkReply::finished);
        // Waits until one more request has reached the service, so that the abort below meets the
        // running real request and not the look-up.
        QVERIFY(service.waitForRequests(service.requests.size() + 1));
        late->abort();
        QCOMPARE(lateEnd.size(), 1);
        QCOMPARE(late->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!late->isOpen());
        // Nothing comes after the end, also once the look-up answers.
        QTest::qWait(200);
        // The wait gave a late look-up answer time to arrive; it must neither start a request that
        // ends again nor emit a second finished.
        QCOMPARE(earlyEnd.size(), 1);
        QCOMPARE(lateEnd.size(), 1);
    }

    // A host that resolves is asked for over TLS as before: its failure is the
    // real connection's.
    void resolvedTlsHostConnects()
    {
        ResolvingAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(QStringLiteral("https://localhost:9/")))));
        QVERIFY(finishes(reply.get()));
        // A refused connection shows that the look-up succeeded and the real request was tried; a
        // failed look-up would give HostNotFoundError. It relies on nothing listening on port 9.
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
        // The counterpart of the first test: it also shows that the search for libssl does find
        // the library once TLS is in use.
        QVERIFY(tlsLibraryLoaded());
    }
};

QUOR_TEST_MAIN(TestResolvingAccess)
#include "tst_resolvingaccess.moc"
