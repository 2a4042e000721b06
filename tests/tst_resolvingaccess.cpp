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

bool tlsLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libssl");
}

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
        const QUrl url(QStringLiteral("https://quor-no-such-host.invalid/v1/file?pn=a"));
        std::unique_ptr<QNetworkReply> first(manager.get(QNetworkRequest(url)));
        std::unique_ptr<QNetworkReply> second(manager.post(QNetworkRequest(url), QByteArray("a=1")));
        QSignalSpy errors(first.get(), &QNetworkReply::errorOccurred);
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
        QCOMPARE(get->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 10);
        QCOMPARE(get->rawHeader("X-Quor"), QByteArray("yes"));
        QVERIFY(!readyRead.isEmpty());
        QVERIFY(!metaData.isEmpty());
        QCOMPARE(get->bytesAvailable(), 10);
        QCOMPARE(get->readAll(), QByteArray("{\"code\":0}"));

        std::unique_ptr<QNetworkReply> post(
            manager.post(QNetworkRequest(service.url(QStringLiteral("/v1/login"))), QByteArray("user=a&pass=b")));
        QVERIFY(finishes(post.get()));
        QCOMPARE(post->readAll(), QByteArray("posted"));
        QCOMPARE(service.requests.last().body, QByteArray("user=a&pass=b"));

        QNetworkRequest request(service.url(QStringLiteral("/old")));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        std::unique_ptr<QNetworkReply> redirected(manager.get(request));
        QNetworkReply *r = redirected.get();
        connect(r, &QNetworkReply::redirected, r, [r] { emit r->redirectAllowed(); });
        QVERIFY(finishes(r));
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(r->url(), service.url(QStringLiteral("/v1/file?pn=a")));
        QCOMPARE(r->readAll(), QByteArray("{\"code\":0}"));
    }

    // Aborted while its host is looked up, and aborted while the real
    // request runs: each ends once, cancelled and closed.
    void abortEndsTheHeldReply()
    {
        ResolvingAccessManager manager;
        manager.setGatedSchemes({QStringLiteral("http")});
        std::unique_ptr<QNetworkReply> early(manager.get(QNetworkRequest(QUrl(QStringLiteral("http://localhost:9/")))));
        QSignalSpy earlyEnd(early.get(), &QNetworkReply::finished);
        early->abort();
        QCOMPARE(earlyEnd.size(), 1);
        QCOMPARE(early->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!early->isOpen());

        QuorTest::FakeWebService::Reply never(200, QByteArray("late"));
        never.delayMs = -1;
        service.on("/never", never);
        std::unique_ptr<QNetworkReply> late(manager.get(QNetworkRequest(service.url(QStringLiteral("/never")))));
        QSignalSpy lateEnd(late.get(), &QNetworkReply::finished);
        QVERIFY(service.waitForRequests(service.requests.size() + 1));
        late->abort();
        QCOMPARE(lateEnd.size(), 1);
        QCOMPARE(late->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!late->isOpen());
        // Nothing comes after the end, also once the look-up answers.
        QTest::qWait(200);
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
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(tlsLibraryLoaded());
    }
};

QUOR_TEST_MAIN(TestResolvingAccess)
#include "tst_resolvingaccess.moc"
