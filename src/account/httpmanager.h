#pragma once
// Client of the maker's web service for the user's account: login, heartbeat,
// log-out, registration, passwords, the QR login and the cloud copy of the
// settings files. Each owner embeds its own instance; all of them send through
// the one `networkManager` and so share its in-memory cookie jar.
//
// No operation waits: each sends and returns at once, and its outcome comes
// to the caller's callback from the reply's slot (after the reply pause for
// the operations that make one). One instance has one request in flight;
// operations called meanwhile wait their turn in calling order, so a request
// always carries the cookies of the answer before it. Replies are handed back
// unread: the callers read the JSON. A reply counts only without a network
// error and with HTTP 200; every other outcome gives the operation's failure
// value. A callback runs only while its instance lives; a request already
// sent when its instance goes still reaches the service (a log-out or a
// binding is not lost with its dialog), its answer then goes unread.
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
#include <QStringList>
#include <QUrl>

#include <functional>

class QNetworkReply;
class QNetworkRequest;

class HttpManager : public QObject
{
    Q_OBJECT

public:
    explicit HttpManager(QObject *parent = nullptr);
    ~HttpManager() override;

    // The reply body when it counts, else the operation's failure value.
    using Answer = std::function<void(const QByteArray &body)>;
    // For the operations whose outcome is not looked at.
    using Done = std::function<void()>;

    void loginAccount(const QString &email, const QString &password, Answer answered);
    // `sent`: the service took the request (no network error, HTTP 200).
    void sendVerifyEmail(const QString &email, std::function<void(bool sent)> answered);
    void verifyRegistration(const QString &email, const QString &code, Answer answered);
    // "wechatUnionid" is sent only when `unionid` is not empty.
    void registerAccount(const QString &email, const QString &password, const QString &unionid, Answer answered);
    // "error" on failure, like resetPassword.
    void changePassword(const QString &oldPassword, const QString &newPassword, Answer answered);
    void resetPassword(const QString &email, const QString &password, const QString &code, Answer answered);
    void bindWechat(const QString &unionid, Done done = {});
    void sendHeartbeat(Done done = {});
    // Empties this instance's cookie list once answered; the shared jar keeps its own.
    void sendLogout(Done done = {});
    void downloadUserConf(const QString &name, Answer answered);
    // Streams the file from disk as the one part "file" of a form-data body.
    // A file that cannot be opened sends nothing. Takes no turn: a failure
    // is logged when the answer comes.
    void uploadUserConf(const QString &name, const QString &filePath);
    // Uploads of every instance that are out: sent, not yet answered or ended.
    static int uploadsOut();
    // The names of their files (no folder), sorted.
    static QStringList uploadFilesOut();
    // Runs `then` once no upload of any instance is out: at once when none
    // is, else from the slot of the last one's answer. Not run when
    // `context` has gone by then.
    static void whenUploadsDone(QObject *context, std::function<void()> then);
    // Fetches a complete URL of the service's origin; any other fails unsent.
    void getUrl(const QString &url, Answer answered);
    // The outcome comes as qrBack.
    void getQRconnect();

    // A request in flight or waiting its turn.
    bool busy() const { return reply || !queue.isEmpty(); }
    // Nobody is called back any more: the requests waiting their turn are
    // dropped, the one already sent goes on unread. As on destruction.
    void abandon();

    // Copies what the shared jar holds for `url` into this instance's list.
    void refreshCookies(const QString &url);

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
    // `ok` when the reply counted; `body` is then its body.
    using Finish = std::function<void(bool ok, const QByteArray &body)>;

    struct Pending
    {
        Verb verb = Verb::Get;
        QUrl url;
        bool hasForm = false;
        Fields form;
        bool pause = false;
        const char *logAs = nullptr;
        ReplyLimits::Kind kind = ReplyLimits::Kind::ServiceReply;
        Finish finish;
    };

    // Root + "v1/" + `path` + `segment` percent-encoded as one path segment.
    // Invalid (and logged) when the service root may not be used or the
    // segment would step out of its place.
    QUrl serviceUrl(const QString &path, const QString &segment = QString()) const;
    QNetworkRequest request(const QUrl &url) const;
    // Queues the request; it is sent when the one before it has been answered.
    void send(Pending pending);
    // A form request whose body, or `failure`, goes to `answered`.
    void formRequest(Verb verb, const QString &path, const QString &segment, const Fields &form, bool pause,
                     Answer answered, const QByteArray &failure = QByteArray(), const char *logAs = nullptr);
    // A form request whose outcome is not looked at.
    void formRequest(Verb verb, const QString &path, const QString &segment, const Fields &form, Done done);
    // Sends the request at the head of the queue unless one is in flight.
    void sendNext();
    // The reply of the request in flight has finished.
    void replyFinished(QNetworkReply *finished, const Pending &pending);
    // Hands the outcome over, then lets the next request go.
    void conclude(QNetworkReply *finished, const Pending &pending);

    QList<Pending> queue;
    quint64 generation = 0;   // counts abandon()
};
