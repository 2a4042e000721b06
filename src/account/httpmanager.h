#pragma once
// Client of the maker's web service for the user's account: login, heartbeat,
// log-out, registration, passwords, the QR login and the cloud copy of the
// settings files. Each owner embeds its own instance; all of them send through
// the one `networkManager` and so share its in-memory cookie jar.
//
// Every operation but getQRconnect waits for its reply in a local event loop
// that holds user input back (timers, network and queued events still run),
// so one instance has one request in flight at a time; other instances may
// nest theirs meanwhile. Replies are handed back unread: the callers read the
// JSON. A reply counts only without a network error and with HTTP 200; every
// other outcome gives the operation's failure value.
//
// Requests go only to the service root's origin, over https (plain http only
// on the loopback interface), so neither passwords nor this instance's
// cookies reach anyone else. Cookie values, passwords and bodies are never
// logged.

#include "core/replylimits.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;

class HttpManager : public QObject
{
    Q_OBJECT

public:
    explicit HttpManager(QObject *parent = nullptr);
    ~HttpManager() override;

    QByteArray loginAccount(const QString &email, const QString &password);
    // True when the service took the request (no network error, HTTP 200).
    bool sendVerifyEmail(const QString &email);
    QByteArray verifyRegistration(const QString &email, const QString &code);
    // "wechatUnionid" is sent only when `unionid` is not empty.
    QByteArray registerAccount(const QString &email, const QString &password, const QString &unionid);
    // "error" on failure, like resetPassword.
    QByteArray changePassword(const QString &oldPassword, const QString &newPassword);
    QByteArray resetPassword(const QString &email, const QString &password, const QString &code);
    void bindWechat(const QString &unionid);
    void sendHeartbeat();
    // Empties this instance's cookie list afterwards; the shared jar keeps its own.
    void sendLogout();
    QByteArray downloadUserConf(const QString &name);
    // Streams the file from disk as the one part "file" of a form-data body.
    // A file that cannot be opened sends nothing. Does not wait: a failure
    // is logged when the answer comes.
    void uploadUserConf(const QString &name, const QString &filePath);
    // Fetches a complete URL of the service's origin; any other fails unsent.
    QByteArray getUrl(const QString &url);
    // Does not wait: the outcome comes as qrBack.
    void getQRconnect();

    // Copies what the shared jar holds for `url` into this instance's list.
    void refreshCookies(const QString &url);
    // Waits `ms` in a local event loop that processes every event, user input included.
    void waitMs(int ms);

    QNetworkReply *reply = nullptr;        // the request in flight
    QList<QNetworkCookie> cookies;         // sent as the Cookie header when not empty

    // A request ends as a network error this long after its start, however
    // its bytes trickle in (an upload has more time by its size), or as soon
    // as its answer grows past the service's cap (ReplyLimits).
    int transferTimeoutMs = ReplyLimits::RequestDeadlineMs;
    // The pause most account operations make before handing the reply back.
    int replyPauseMs = 500;

    // The body of a form request: name=value pairs joined by "&", each value
    // as UTF-8 percent-encoded the way HTML forms send it (space as "+").
    static QByteArray formBody(const QList<QPair<QString, QString>> &fields);

signals:
    // `state` is the reply's network error (0 for none; non-zero also for an
    // HTTP status other than 200), `bytes` the body when it counts, else empty.
    void qrBack(int state, QByteArray bytes);

private slots:
    void getQRconnectBack();

private:
    enum class Verb { Get, Post, Put };
    using Fields = QList<QPair<QString, QString>>;

    struct Outcome
    {
        bool ok = false;
        QByteArray body;
    };

    // Root + "v1/" + `path` + `segment` percent-encoded as one path segment.
    // Invalid (and logged) when the service root may not be used or the
    // segment would step out of its place.
    QUrl serviceUrl(const QString &path, const QString &segment = QString()) const;
    QNetworkRequest request(const QUrl &url) const;
    // Sends, waits, refreshes the cookies and, with `pause`, waits the
    // reply pause; reads the body only when the reply counts.
    Outcome send(Verb verb, const QUrl &url, const Fields *form, bool pause, const char *logAs,
                 ReplyLimits::Kind kind = ReplyLimits::Kind::ServiceReply);
    // Sends a form request; `failure` is the result when it does not count.
    QByteArray formRequest(Verb verb, const QString &path, const QString &segment, const Fields &form,
                           bool pause, const QByteArray &failure = QByteArray(), const char *logAs = nullptr);
    bool waitForReply(QNetworkReply *pending);
};
