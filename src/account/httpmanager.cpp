#include "account/httpmanager.h"

#include "core/global.h"
#include "core/product.h"
#include "core/replylimits.h"

#include <QDebug>
#include <QEventLoop>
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
#include <QTimer>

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

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && portOf(a) == portOf(b);
}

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

} // namespace

HttpManager::HttpManager(QObject *parent)
    : QObject(parent)
{
    qDebug() << "HttpManager created";
}

HttpManager::~HttpManager()
{
    // A QR request still out must not call back into a gone instance.
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

QByteArray HttpManager::formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += field.first.toLatin1();
        body += '=';
        for (const char byte : field.second.toUtf8()) {
            const auto c = static_cast<unsigned char>(byte);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
                || c == '-' || c == '.' || c == '_') {
                body += char(c);
            } else if (c == ' ') {
                body += '+';
            } else {
                body += '%';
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
    return QUrl(root.toString() + QStringLiteral("v1/") + path + encoded, QUrl::StrictMode);
}

QNetworkRequest HttpManager::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    if (!cookies.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    return request;
}

bool HttpManager::waitForReply(QNetworkReply *pending)
{
    QPointer<HttpManager> self(this);
    if (!pending->isFinished()) {
        QEventLoop loop;
        connect(pending, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The owner may have gone while we waited; the reply is the network
    // manager's child and goes on its own.
    if (!self) {
        pending->deleteLater();
        return false;
    }
    return true;
}

HttpManager::Outcome HttpManager::send(Verb verb, const QUrl &url, const Fields *form, bool pause,
                                       const char *logAs, ReplyLimits::Kind kind)
{
    Outcome outcome;
    if (!url.isValid() || !networkManager)
        return outcome;

    QNetworkRequest req = request(url);
    QByteArray body;
    if (form) {
        body = formBody(*form);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (!form->isEmpty())
            req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    }
    switch (verb) {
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
    limits.maxBytes = ReplyLimits::cap(kind);
    ReplyLimits::watch(reply, limits);
    QNetworkReply *pending = reply;
    if (!waitForReply(pending))
        return outcome;

    refreshCookies(url.toString());
    if (pause) {
        QPointer<HttpManager> self(this);
        waitMs(replyPauseMs);
        if (!self) {
            pending->deleteLater();
            return outcome;
        }
    }
    outcome.ok = counts(pending) && ReplyLimits::withinCap(pending);
    if (outcome.ok)
        outcome.body = pending->readAll();
    else if (logAs)
        qWarning().noquote() << logAs << "failed:" << failureText(pending);
    pending->deleteLater();
    reply = nullptr;
    return outcome;
}

QByteArray HttpManager::formRequest(Verb verb, const QString &path, const QString &segment, const Fields &form,
                                    bool pause, const QByteArray &failure, const char *logAs)
{
    const Outcome outcome = send(verb, serviceUrl(path, segment), &form, pause, logAs);
    return outcome.ok ? outcome.body : failure;
}

QByteArray HttpManager::loginAccount(const QString &email, const QString &password)
{
    return formRequest(Verb::Post, QStringLiteral("login"), QString(),
                       {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, true, QByteArray(),
                       "login");
}

bool HttpManager::sendVerifyEmail(const QString &email)
{
    const Fields form = {{QStringLiteral("email"), email}};
    return send(Verb::Post, serviceUrl(QStringLiteral("verify/email")), &form, true, "verification e-mail").ok;
}

QByteArray HttpManager::verifyRegistration(const QString &email, const QString &code)
{
    return formRequest(Verb::Post, QStringLiteral("register/verify"), QString(),
                       {{QStringLiteral("email"), email}, {QStringLiteral("verificationCode"), code}}, true);
}

QByteArray HttpManager::registerAccount(const QString &email, const QString &password, const QString &unionid)
{
    Fields fields = {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (!unionid.isEmpty())
        fields.append({QStringLiteral("wechatUnionid"), unionid});
    return formRequest(Verb::Post, QStringLiteral("register"), QString(), fields, true, QByteArray(), "register");
}

QByteArray HttpManager::changePassword(const QString &oldPassword, const QString &newPassword)
{
    return formRequest(Verb::Put, QStringLiteral("user/pwd"), QString(),
                       {{QStringLiteral("newpwd"), newPassword}, {QStringLiteral("oldpwd"), oldPassword}}, true,
                       QByteArrayLiteral("error"));
}

QByteArray HttpManager::resetPassword(const QString &email, const QString &password, const QString &code)
{
    return formRequest(Verb::Put, QStringLiteral("user/pwd/reset"), QString(),
                       {{QStringLiteral("email"), email},
                        {QStringLiteral("pwd"), password},
                        {QStringLiteral("verificationCode"), code}},
                       true, QByteArrayLiteral("error"));
}

void HttpManager::bindWechat(const QString &unionid)
{
    formRequest(Verb::Post, QStringLiteral("user/wexin/"), unionid, {{QStringLiteral("unionid"), unionid}}, false);
}

void HttpManager::sendHeartbeat()
{
    qDebug() << "HttpManager sendHeartbeat";
    formRequest(Verb::Post, QStringLiteral("login/heart"), QString(), {}, false);
}

void HttpManager::sendLogout()
{
    qDebug() << "HttpManager sendLogout";
    QPointer<HttpManager> self(this);
    formRequest(Verb::Post, QStringLiteral("logout"), QString(), {}, false);
    if (self)
        cookies.clear();
}

QByteArray HttpManager::downloadUserConf(const QString &name)
{
    return send(Verb::Get, serviceUrl(QStringLiteral("user-conf/"), name), nullptr, false, nullptr,
                ReplyLimits::Kind::SettingsFile)
        .body;
}

void HttpManager::uploadUserConf(const QString &name, const QString &filePath)
{
    const QUrl url = serviceUrl(QStringLiteral("user-conf/"), name);
    if (!url.isValid() || !networkManager)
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
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(filePath).fileName()));
    part.setBodyDevice(file);
    file->setParent(body);
    body->append(part);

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
    connect(pending, &QNetworkReply::finished, pending, &QObject::deleteLater);
}

QByteArray HttpManager::getUrl(const QString &url)
{
    const QUrl target(url, QUrl::StrictMode);
    const QUrl root = rootUrl();
    if (root.isEmpty() || !target.isValid() || !sameOrigin(target, root)) {
        qWarning().noquote() << "web service: refused a URL outside the service:" << target.host();
        return QByteArray();
    }
    return send(Verb::Get, target, nullptr, true, nullptr).body;
}

void HttpManager::getQRconnect()
{
    const QUrl url = serviceUrl(QStringLiteral("wechat/qrconnect"));
    if (!url.isValid() || !networkManager) {
        QTimer::singleShot(0, this, [this] { emit qrBack(QNetworkReply::ProtocolUnknownError, QByteArray()); });
        return;
    }
    reply = networkManager->get(request(url));
    ReplyLimits::watch(reply, ReplyLimits::request(transferTimeoutMs));
    connect(reply, &QNetworkReply::finished, this, &HttpManager::getQRconnectBack);
}

void HttpManager::getQRconnectBack()
{
    auto *finished = qobject_cast<QNetworkReply *>(sender());
    if (!finished)
        return;
    if (finished == reply)
        reply = nullptr;
    refreshCookies(finished->url().toString());
    int state = finished->error();
    QByteArray body;
    if (counts(finished) && ReplyLimits::withinCap(finished))
        body = finished->readAll();
    else if (state == QNetworkReply::NoError)
        state = QNetworkReply::UnknownContentError;   // answered, but not with 200
    finished->deleteLater();
    emit qrBack(state, body);
}

void HttpManager::refreshCookies(const QString &url)
{
    if (!networkManager)
        return;
    cookies = networkManager->cookieJar()->cookiesForUrl(QUrl(url));
    for (const QNetworkCookie &cookie : qAsConst(cookies))
        qDebug().noquote() << "cookie" << QString::fromLatin1(cookie.name());
}

void HttpManager::waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
