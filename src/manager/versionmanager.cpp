/*
 * Asks the web service for the newest release and passes its version and download address to a
 * callback. ask() builds and checks the address and starts the request through get(); read()
 * judges the finished reply and copies two values into release. getVersion() and
 * checkInBackground() share these steps and therefore release, which keeps its earlier values when
 * a query fails. A null reply from ask() counts as a failed query for both.
 */
#include "manager/versionmanager.h"

#include "core/global.h"
#include "core/product.h"
#include "core/resolvingaccessmanager.h"
#include "manager/resourcequeue.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// QHostAddress parses literal addresses only and is null for a name, so no lookup takes place and
// "localhost" has to be compared as text.
bool isLoopback(const QString &host)
{
    const QHostAddress address(host);
    return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

} // namespace

VersionManager::VersionManager(QObject *parent)
    : QObject(parent)
{
    qDebug() << "VersionManager created";
}

bool VersionManager::isTrustedAddress(const QUrl &url)
{
    const QUrl root(Product::serviceRoot());
    // The whole host must match, ignoring case, so a subdomain of the service's host fails.
    if (!url.isValid() || url.host().isEmpty() || url.host().compare(root.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // The host already equals the service's here, so http passes only when the service itself is
    // set to this machine.
    return url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

QNetworkReply *VersionManager::get(QNetworkAccessManager *manager, const QUrl &url, const ReplyLimits::Limits &limits)
{
    QNetworkRequest request(url);
    // With this policy Qt holds each redirect until redirectAllowed is emitted, which leaves the
    // decision to the lambda below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    ReplyLimits::watch(reply, limits);
    // Kept from the first address, so that every hop of a redirect chain is compared with the host
    // first asked, not with the hop before.
    const QString host = url.host();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, host](const QUrl &to) {
        if (to.scheme() == QLatin1String("https") && to.host().compare(host, Qt::CaseInsensitive) == 0) {
            emit reply->redirectAllowed();
            return;
        }
        qDebug().noquote() << "refused a redirect to" << to.toDisplayString(QUrl::RemoveQuery);
        // An aborted reply finishes with an error, so counts() rejects it and the caller sees a
        // failed query.
        reply->abort();
    });
    return reply;
}

QString VersionManager::failureKey()
{
    return Product::serviceRootSet() ? QStringLiteral("checkUpdateFail") : QStringLiteral("noService");
}

bool VersionManager::counts(QNetworkReply *reply)
{
    // A reply without a status code gives 0 here and does not count either.
    return reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

QNetworkReply *VersionManager::ask()
{
    qDebug() << "VersionManager getVersion";
    // The placeholder's host does not resolve: not even its name is looked up.
    if (!Product::serviceRootSet()) {
        qDebug() << "VersionManager: no web service set, no release query";
        return nullptr;
    }
    // The path is appended without a separator, so serviceRoot() has to end with a slash.
    QUrl url(Product::serviceRoot() + QStringLiteral("v1/file"), QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pn"), QStringLiteral("release/update.html"));
    url.setQuery(query);
    if (!isTrustedAddress(url)) {
        qDebug().noquote() << "VersionManager: no release query to" << url.toDisplayString(QUrl::RemoveQuery);
        return nullptr;
    }
    // The program's one manager where there is one: each manager keeps a
    // thread and connection state of its own for as long as it lives.
    QNetworkAccessManager *through = sharedNetworkManager();
    if (!through) {
        // Created at the first query that needs it and reused afterwards; as a child it is deleted
        // with this object.
        if (!manager)
            manager = new ResolvingAccessManager(this);
        through = manager;
    }
    return get(through, url, ReplyLimits::request(transferTimeoutMs));
}

bool VersionManager::read(QNetworkReply *reply)
{
    if (!counts(reply) || !ReplyLimits::withinCap(reply)) {
        qDebug().noquote() << "VersionManager:" << reply->errorString();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "error:" << error.errorString();
        return false;
    }
    if (!document.isObject())
        return false;
    // Only the first entry of the "version" array is used: {"version":[{"versionName":"2.1"}]}
    // gives the version "2.1". The failure paths above return before release is touched.
    const QJsonObject first = document.object().value(QStringLiteral("version")).toArray().at(0).toObject();
    release.insert(QStringLiteral("version"), first.value(QStringLiteral("versionName")).toString());
    release.insert(QStringLiteral("url"), first.value(QStringLiteral("download")).toString());
    return true;
}

void VersionManager::getVersion(Answered answered)
{
    QNetworkReply *reply = ask();
    if (!reply) {
        // Deferred to the event loop so that the callback does not run before getVersion()
        // returns, just as with a real reply. With this object as context, the call is dropped if
        // the object goes first.
        QTimer::singleShot(0, this, [this, answered] { answered(release, false); });
        return;
    }
    // The reply is its own context here, so it is deleted even if this object is gone. deleteLater
    // only acts once control is back in the event loop, so the slot below can still read the
    // reply.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply, answered] {
        const bool ok = read(reply);
        answered(release, ok);
    });
}

void VersionManager::checkInBackground(Answered answered)
{
    ResourceQueue::Options options;
    options.owner = this;
    options.label = QStringLiteral("update.html");
    ResourceQueue::instance()->add(options, [this, answered](ResourceJob &job) {
        // ask() runs when the job's turn comes, so the service root is checked as it is set then.
        job.request(ask(), [this, answered](ResourceJob &asked, QNetworkReply *reply) {
            const bool ok = reply && read(reply);
            // The job ends before the callback runs, so the callback does not hold it open. The
            // outcome is the same for success and failure; the result travels in ok.
            asked.finish(ResourceSync::UpToDate);
            answered(release, ok);
        });
    });
}
