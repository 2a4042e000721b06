/*
 * Turns account calls into HTTP requests and runs them one at a time. A public call fills a
 * Pending record, send() queues it, and sendNext() starts the head of the queue and holds it in
 * `reply`. When the answer arrives, replyFinished() takes in the cookies, waits out the pause if
 * one was asked for, and conclude() runs the callback and starts the next request. The QR request
 * occupies `reply` without going through the queue. Uploads bypass both and are tracked in a
 * program-wide table. The `generation` number separates callbacks that are still wanted from those
 * abandon() has dropped.
 */
#include "account/httpmanager.h"

#include "core/global.h"
#include "core/product.h"
#include "core/replylimits.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QHash>
#include <QTimer>

#include <utility>

namespace {

// Passwords travel in the form bodies: only https, or http that never leaves
// the machine.
bool usableRoot(const QUrl &root)
{
    if (!root.isValid() || root.host().isEmpty())
        return false;
    if (root.scheme() == QLatin1String("https"))
        return true;
    if (root.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(root.host());
    return root.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

// Fills in the scheme's default port, so that an https URL without a port and one with :443
// compare as equal in sameOrigin().
int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && portOf(a) == portOf(b);
}

// An empty URL is the sign for "refused": serviceUrl() and getUrl() test for it before they build
// or accept a target.
QUrl rootUrl()
{
    const QUrl root(Product::serviceRoot());
    if (!usableRoot(root)) {
        // Once per root, not once per request.
        static QUrl logged;
        if (logged != root) {
            logged = root;
            qWarning().noquote() << "web service: the root" << root.toString()
                                 << "is neither https nor on this machine, nothing is sent to it";
        }
        return QUrl();
    }
    return root;
}

QString errorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

// True when the reply has no network error and HTTP status 200.
bool counts(QNetworkReply *reply)
{
    // A reply that never got an HTTP status yields 0 here and does not count; neither do other
    // success codes such as 201 or 204.
    return reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// What went wrong, for the log: the error's name, or the HTTP status.
QString failureText(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return errorName(reply->error());
    return QStringLiteral("HTTP %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

// Uploads outlive the instance that sent them, so they are counted for the
// whole program: quitting waits for them.
// With the name of the file each one sends.
QHash<QNetworkReply *, QString> &uploadsInFlight()
{
    // The pointers serve only as keys. uploadEnded() also runs from a reply's destroyed signal,
    // when the reply can no longer be used, so nothing may dereference them there.
    static QHash<QNetworkReply *, QString> replies;
    return replies;
}

QList<QPair<QPointer<QObject>, std::function<void()>>> &uploadWaiters()
{
    static QList<QPair<QPointer<QObject>, std::function<void()>>> waiters;
    return waiters;
}

// Runs twice for an upload that finishes, on finished and again on destroyed; the second call
// finds no entry and returns. With two uploads out, the first to end leaves one entry and returns,
// and the second empties the table and runs the waiters.
void uploadEnded(QNetworkReply *reply)
{
    if (!uploadsInFlight().remove(reply) || !uploadsInFlight().isEmpty())
        return;
    // Taken first: a waiter may send another upload and wait again.
    const auto waiters = std::exchange(uploadWaiters(), {});
    for (const auto &waiter : waiters) {
        // Tested right before each call, because an earlier waiter may have destroyed the context
        // of a later one.
        if (waiter.first)
            waiter.second();
    }
}

} // namespace

int HttpManager::uploadsOut()
{
    return uploadsInFlight().size();
}

QStringList HttpManager::uploadFilesOut()
{
    QStringList files = uploadsInFlight().values();
    // The hash has no stable order. Two uploads of files with the same name stay in the list as
    // two entries.
    files.sort();
    return files;
}

// With nothing out, `then` runs before this function returns, so the caller must be ready for it.
// A null context is accepted only in that case: a stored waiter without a living context is
// skipped.
void HttpManager::whenUploadsDone(QObject *context, std::function<void()> then)
{
    if (uploadsInFlight().isEmpty()) {
        then();
        return;
    }
    uploadWaiters().append({QPointer<QObject>(context), std::move(then)});
}

HttpManager::HttpManager(QObject *parent)
    : QObject(parent)
{
    qDebug() << "HttpManager created";
}

HttpManager::~HttpManager()
{
    abandon();
}

void HttpManager::abandon()
{
    queue.clear();
    ++generation;   // a reply pause or an unsent failure still to come is dropped
    // A request already sent goes on to the service, bounded by its deadline.
    if (QNetworkReply *sent = std::exchange(reply, nullptr)) {
        // Cuts only the connections to this instance; those the reply has to other receivers stay
        // in force.
        disconnect(sent, nullptr, this, nullptr);
        // During the reply pause the request has already finished and will not signal again, so it
        // is deleted here. One still running deletes itself when it finishes, without needing this
        // instance.
        if (sent->isFinished())
            sent->deleteLater();
        else
            connect(sent, &QNetworkReply::finished, sent, &QObject::deleteLater);
    }
}

// Names go out as they are, so they must be plain ASCII without reserved characters. The value "a
// b&é" becomes "a+b%26%C3%A9": the space turns into "+", and each UTF-8 byte outside the allowed
// set is escaped on its own.
QByteArray HttpManager::formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += field.first.toLatin1();
        body += '=';
        for (const char byte : field.second.toUtf8()) {
            // Where char is signed, a byte such as 0xC3 would be negative, and the hex conversion
            // below would not give two digits.
            const auto c = static_cast<unsigned char>(byte);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
                || c == '-' || c == '.' || c == '_') {
                body += char(c);
            } else if (c == ' ') {
                body += '+';
            } else {
                body += '%';
                // Padding keeps every escape at two digits: a line feed is 10, hex "a", and must
                // go out as "%0A".
                body += QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
            }
        }
    }
    return body;
}

QUrl HttpManager::serviceUrl(const QString &path, const QString &segment) const
{
    const QUrl root = rootUrl();
    if (root.isEmpty())
        return QUrl();
    // "." and ".." stay themselves even percent-encoded, and would climb.
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
        qWarning().noquote() << "web service: refused the path segment" << segment;
        return QUrl();
    }
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    // The root is joined as text, so it must end in "/". Path "user-conf/" with segment "a b" adds
    // "v1/user-conf/a%20b"; a "/" inside the segment becomes "%2F" and opens no new level. Strict
    // mode makes a malformed result invalid instead of repairing it, and send() then reports a
    // failure.
    return QUrl(root.toString() + QStringLiteral("v1/") + path + encoded, QUrl::StrictMode);
}

QNetworkRequest HttpManager::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    if (!cookies.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    return request;
}

// A request that cannot be sent never enters the queue, so its failure can reach the caller before
// the answers to requests queued earlier.
void HttpManager::send(Pending pending)
{
    if (!pending.url.isValid() || !sharedNetworkManager()) {
        // Unsent; the caller still hears of it, later, as from any request.
        QTimer::singleShot(0, this, [this, finish = std::move(pending.finish), asked = generation] {
            // The number was captured when the request was made. A call to abandon() since then
            // has raised it, and the callback is dropped.
            if (finish && asked == generation)
                finish(false, QByteArray());
        });
        return;
    }
    queue.append(std::move(pending));
    sendNext();
}

// Safe to call at any moment: it does nothing while `reply` is set, so each place that clears
// `reply` must call it afterwards or the queue stalls.
void HttpManager::sendNext()
{
    if (reply || queue.isEmpty())
        return;
    const Pending pending = queue.takeFirst();
    // Built now, not when queued: it carries the cookies of the answer before it.
    QNetworkRequest req = request(pending.url);
    QByteArray body;
    // An empty form, as heartbeat and log-out pass, still gets the content type but has an empty
    // body.
    if (pending.hasForm) {
        body = formBody(pending.form);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (!pending.form.isEmpty())
            req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    }
    switch (pending.verb) {
    case Verb::Get:
        reply = networkManager->get(req);
        break;
    case Verb::Post:
        reply = networkManager->post(req, body);
        break;
    case Verb::Put:
        reply = networkManager->put(req, body);
        break;
    }
    ReplyLimits::Limits limits = ReplyLimits::request(transferTimeoutMs);
    // The cap depends on the kind of request, so a settings file can be held to a different size
    // than an ordinary service reply.
    limits.maxBytes = ReplyLimits::cap(pending.kind);
    ReplyLimits::watch(reply, limits);
    QNetworkReply *sent = reply;
    // The lambda holds its own copy of the request, since the local one ends with this function.
    // With `this` as context, the connection goes when the instance does.
    connect(sent, &QNetworkReply::finished, this, [this, sent, pending] { replyFinished(sent, pending); });
}

void HttpManager::replyFinished(QNetworkReply *finished, const Pending &pending)
{
    disconnect(finished, nullptr, this, nullptr);
    // Done before the callback and before the next request is built, and for failed replies too,
    // so both see the cookies this answer left in the jar.
    refreshCookies(pending.url.toString());
    if (!pending.pause) {
        conclude(finished, pending);
        return;
    }
    // The request stays in flight through the pause: the next one waits for it.
    QTimer::singleShot(replyPauseMs, this, [this, finished, pending, asked = generation] {
        // When abandon() came during the pause, the reply was still held in `reply` and has been
        // disposed of there; touching it here would use a deleted object.
        if (asked == generation)
            conclude(finished, pending);
    });
}

void HttpManager::conclude(QNetworkReply *finished, const Pending &pending)
{
    // An answer over its size cap is a failure even with HTTP 200, and its body is not read.
    const bool ok = counts(finished) && ReplyLimits::withinCap(finished);
    QByteArray body;
    if (ok)
        body = finished->readAll();
    else if (pending.logAs)
        qWarning().noquote() << pending.logAs << "failed:" << failureText(finished);
    // Deferred, because this may be running inside the reply's own finished signal.
    finished->deleteLater();
    // Cleared before the callback, so that busy() no longer counts this request and a request made
    // from the callback can start the queue.
    if (reply == finished)
        reply = nullptr;
    // The callback may queue more requests (they go after those already
    // waiting) or end this instance's owner.
    QPointer<HttpManager> self(this);
    if (pending.finish)
        pending.finish(ok, body);
    if (self)
        sendNext();
}

void HttpManager::formRequest(Verb verb, const QString &path, const QString &segment, const Fields &form,
                              bool pause, Answer answered, const QByteArray &failure, const char *logAs)
{
    Pending pending;
    pending.verb = verb;
    pending.url = serviceUrl(path, segment);
    pending.hasForm = true;
    pending.form = form;
    pending.pause = pause;
    pending.logAs = logAs;
    // Reduces the outcome to a single byte array: the body on success, otherwise the failure value
    // stored with the request.
    pending.finish = [answered = std::move(answered), failure](bool ok, const QByteArray &body) {
        if (answered)
            answered(ok ? body : failure);
    };
    send(std::move(pending));
}

// Makes no pause and passes no log name, so a failure leaves no trace in the log, and `done` runs
// either way.
void HttpManager::formRequest(Verb verb, const QString &path, const QString &segment, const Fields &form, Done done)
{
    formRequest(verb, path, segment, form, false, [done = std::move(done)](const QByteArray &) {
        if (done)
            done();
    });
}

void HttpManager::loginAccount(const QString &email, const QString &password, Answer answered)
{
    formRequest(Verb::Post, QStringLiteral("login"), QString(),
                {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, true, std::move(answered),
                QByteArray(), "login");
}

// Fills its own Pending because the caller gets the yes or no instead of a body; any 200 reply is
// a yes, whatever its text says.
void HttpManager::sendVerifyEmail(const QString &email, std::function<void(bool)> answered)
{
    Pending pending;
    pending.verb = Verb::Post;
    pending.url = serviceUrl(QStringLiteral("verify/email"));
    pending.hasForm = true;
    pending.form = {{QStringLiteral("email"), email}};
    pending.pause = true;
    pending.logAs = "verification e-mail";
    pending.finish = [answered = std::move(answered)](bool ok, const QByteArray &) {
        if (answered)
            answered(ok);
    };
    send(std::move(pending));
}

void HttpManager::verifyRegistration(const QString &email, const QString &code, Answer answered)
{
    formRequest(Verb::Post, QStringLiteral("register/verify"), QString(),
                {{QStringLiteral("email"), email}, {QStringLiteral("verificationCode"), code}}, true,
                std::move(answered));
}

void HttpManager::registerAccount(const QString &email, const QString &password, const QString &unionid,
                                  Answer answered)
{
    Fields fields = {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (!unionid.isEmpty())
        fields.append({QStringLiteral("wechatUnionid"), unionid});
    formRequest(Verb::Post, QStringLiteral("register"), QString(), fields, true, std::move(answered), QByteArray(),
                "register");
}

void HttpManager::changePassword(const QString &oldPassword, const QString &newPassword, Answer answered)
{
    // A failure hands back the text "error", while a 200 reply passes its body on unchanged, even
    // an empty one.
    formRequest(Verb::Put, QStringLiteral("user/pwd"), QString(),
                {{QStringLiteral("newpwd"), newPassword}, {QStringLiteral("oldpwd"), oldPassword}}, true,
                std::move(answered), QByteArrayLiteral("error"));
}

void HttpManager::resetPassword(const QString &email, const QString &password, const QString &code,
                                Answer answered)
{
    formRequest(Verb::Put, QStringLiteral("user/pwd/reset"), QString(),
                {{QStringLiteral("email"), email},
                 {QStringLiteral("pwd"), password},
                 {QStringLiteral("verificationCode"), code}},
                true, std::move(answered), QByteArrayLiteral("error"));
}

void HttpManager::bindWechat(const QString &unionid, Done done)
{
    // The id travels both as the last path segment and as a form field.
    formRequest(Verb::Post, QStringLiteral("user/wexin/"), unionid, {{QStringLiteral("unionid"), unionid}},
                std::move(done));
}

void HttpManager::sendHeartbeat(Done done)
{
    qDebug() << "HttpManager sendHeartbeat";
    formRequest(Verb::Post, QStringLiteral("login/heart"), QString(), {}, std::move(done));
}

void HttpManager::sendLogout(Done done)
{
    qDebug() << "HttpManager sendLogout";
    formRequest(Verb::Post, QStringLiteral("logout"), QString(), {}, [this, done = std::move(done)] {
        // Emptied in the callback, not on sending, because replyFinished() refills the list from
        // the jar when the answer comes. It happens after a failed log-out too, and before the
        // next queued request is built.
        cookies.clear();
        if (done)
            done();
    });
}

// Keeps the defaults of Pending: a GET without form, pause or log name. The caller gets an empty
// array for a failure and also for an empty file.
void HttpManager::downloadUserConf(const QString &name, Answer answered)
{
    Pending pending;
    pending.url = serviceUrl(QStringLiteral("user-conf/"), name);
    pending.kind = ReplyLimits::Kind::SettingsFile;
    pending.finish = [answered = std::move(answered)](bool ok, const QByteArray &body) {
        if (answered)
            answered(ok ? body : QByteArray());
    };
    send(std::move(pending));
}

void HttpManager::uploadUserConf(const QString &name, const QString &filePath)
{
    const QUrl url = serviceUrl(QStringLiteral("user-conf/"), name);
    if (!url.isValid() || !sharedNetworkManager())
        return;
    auto *file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        // An empty upload would blank the account's copy.
        qWarning().noquote() << "upload: cannot open" << filePath << "- nothing sent";
        delete file;
        return;
    }
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("form-data"));
    const QString fileName = QFileInfo(filePath).fileName();
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    part.setBodyDevice(file);
    // Ownership forms a chain: the file belongs to the multipart body and the body, below, to the
    // reply. Both must live until the transfer ends, as the file is read while it is being sent,
    // and both go when the reply is deleted.
    file->setParent(body);
    body->append(part);

    // Not stored in `reply`: busy() does not count it, abandon() leaves it alone, and queued
    // requests do not wait for it.
    QNetworkReply *pending = networkManager->post(request(url), body);
    body->setParent(pending);
    ReplyLimits::Limits limits = ReplyLimits::request(transferTimeoutMs);
    limits.uploadBytes = file->size();
    limits.minimumBytesPerSecond = ReplyLimits::MinimumBytesPerSecond;
    ReplyLimits::watch(pending, limits);
    // Nobody waits for an upload: its answer is taken in when it comes. A
    // client that goes first leaves the reply to the network manager.
    connect(pending, &QNetworkReply::finished, this, [this, pending, name, url] {
        refreshCookies(url.toString());
        if (!counts(pending))
            qWarning().noquote() << "upload of" << name << "failed:" << failureText(pending);
    });
    // After the slot above: the answer's cookies are taken in before a
    // waiter goes on. A reply deleted unfinished counts as ended too.
    uploadsInFlight().insert(pending, fileName);
    // The reply itself is the context, not this instance, so the upload is still counted as ended
    // after its client has gone.
    connect(pending, &QNetworkReply::finished, pending, [pending] { uploadEnded(pending); });
    connect(pending, &QObject::destroyed, [pending] { uploadEnded(pending); });
    connect(pending, &QNetworkReply::finished, pending, &QObject::deleteLater);
}

void HttpManager::getUrl(const QString &url, Answer answered)
{
    const QUrl target(url, QUrl::StrictMode);
    const QUrl root = rootUrl();
    Pending pending;
    // A refused URL leaves `pending.url` empty, and send() then reports the failure in the usual
    // deferred way. Only the host is logged, which keeps the path and query out of the log.
    if (root.isEmpty() || !target.isValid() || !sameOrigin(target, root))
        qWarning().noquote() << "web service: refused a URL outside the service:" << target.host();
    else
        pending.url = target;
    pending.pause = true;
    pending.finish = [answered = std::move(answered)](bool ok, const QByteArray &body) {
        if (answered)
            answered(ok ? body : QByteArray());
    };
    send(std::move(pending));
}

void HttpManager::getQRconnect()
{
    const QUrl url = serviceUrl(QStringLiteral("wechat/qrconnect"));
    if (!url.isValid() || !sharedNetworkManager()) {
        QTimer::singleShot(0, this, [this] { emit qrBack(QNetworkReply::ProtocolUnknownError, QByteArray()); });
        return;
    }
    // Held in `reply` so that queued requests wait until the slot has cleared it.
    reply = networkManager->get(request(url));
    ReplyLimits::watch(reply, ReplyLimits::request(transferTimeoutMs));
    connect(reply, &QNetworkReply::finished, this, &HttpManager::getQRconnectBack);
}

void HttpManager::getQRconnectBack()
{
    // sender() names the reply only when this runs as the slot of its signal.
    auto *finished = qobject_cast<QNetworkReply *>(sender());
    if (!finished)
        return;
    if (finished == reply)
        reply = nullptr;
    refreshCookies(finished->url().toString());
    // A network error such as the one Qt reports for a 404 keeps its own code. A 204 has none and
    // is turned into UnknownContentError, so state 0 is emitted only together with an accepted
    // reply.
    int state = finished->error();
    QByteArray body;
    if (counts(finished) && ReplyLimits::withinCap(finished))
        body = finished->readAll();
    else if (state == QNetworkReply::NoError)
        state = QNetworkReply::UnknownContentError;   // answered, but not with 200
    finished->deleteLater();
    QPointer<HttpManager> self(this);
    emit qrBack(state, body);
    if (self)
        sendNext();
}

void HttpManager::refreshCookies(const QString &url)
{
    if (!networkManager)
        return;
    // Replaces the list instead of adding to it, with the cookies the jar matches to this URL.
    // request() then sends that list whatever the path of the next request.
    cookies = networkManager->cookieJar()->cookiesForUrl(QUrl(url));
    for (const QNetworkCookie &cookie : qAsConst(cookies))
        qDebug().noquote() << "cookie" << QString::fromLatin1(cookie.name());
}
