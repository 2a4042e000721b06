#pragma once
// The program's network access manager. An encrypted connection loads and sets
// up the TLS library (some 5 MiB that stay resident for the program's life),
// and the toolkit does that as soon as a request for the host is queued, also
// for a host that never resolves: a newcomer without the service, or offline,
// would carry it for nothing. So a request to a host of a gated scheme (https)
// is held until a look-up of the host answers: then it goes out as it was made,
// or it fails as the toolkit fails it (HostNotFoundError), and nothing of TLS
// was loaded. A host that resolved once is not looked up again here.
//
// The caller gets a reply that stands for the real one: it forwards its data,
// headers, attributes, progress and end, and passes abort and close on.
// Every web request gets one (http, https), and its real request is made
// from the event loop, once the caller set the reply's read-buffer limit:
// the limit then goes to the network thread with the request (see
// ReplyLimits::keepReadBufferLimit), not a moment after it.
//
// Redirects are followed here, not by the toolkit: a request the toolkit
// sends on after a redirect reaches its network thread before the reply's
// read-buffer limit can, and while the reply's thread is busy that thread
// takes in the new answer as fast as it comes (hundreds of megabytes seen).
// A GET or HEAD whose policy follows redirects gets a standing-in reply that
// asks each new address itself, with the limit set as it asks; the policies
// (no less safe, same origin, user verified with redirectAllowed) and the
// most redirects allowed are the toolkit's. Other operations are not sent on:
// their 3xx answer is the answer.
//
// Every request asks for its body as it is (Accept-Encoding: identity). Left
// to itself the toolkit asks for gzip and inflates the body on its network
// thread, before any size cap sees it: a small answer could grow there to
// hundreds of megabytes. An answer encoded all the same fails its cap
// (ReplyLimits). Every manager of the program is of this class.

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QHostInfo;
class ResolvingAccessManager;

class HeldReply : public QNetworkReply
{
    Q_OBJECT

public:
    HeldReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QIODevice *outgoingData,
              QObject *parent);

    // From now on this reply stands for `real`, which it takes as its child.
    void attach(QNetworkReply *real);
    // Ends the reply with `code` unless it ended already.
    void fail(NetworkError code, const QString &text);

    QIODevice *outgoingData() const { return m_outgoing; }
    bool isAttached() const { return m_real; }
    // The request to make next: the one asked for, or the redirect's.
    QNetworkRequest nextRequest() const { return m_next; }
    // Follows redirects under `policy` from now on, at most `most` of them.
    void followRedirects(QNetworkRequest::RedirectPolicy policy, int most);

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void takeMetaData();
    // Where the real reply sends this one on; empty when it does not.
    QUrl redirectTarget() const;
    void redirect(const QUrl &to);
    void follow();
    // Has the manager make the next request, or fails when it is gone.
    void placeAgain();
    friend class ResolvingAccessManager;

    QPointer<QNetworkReply> m_real;
    QPointer<QIODevice> m_outgoing;
    QNetworkRequest m_next;
    // Makes the redirect's request; the reply may have been given another parent.
    QPointer<ResolvingAccessManager> m_manager;
    QNetworkRequest::RedirectPolicy m_policy = QNetworkRequest::ManualRedirectPolicy;
    int m_redirectsLeft = 0;
    // A redirect waiting for redirectAllowed.
    QUrl m_waitingFor;
};

class ResolvingAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit ResolvingAccessManager(QObject *parent = nullptr);
    ~ResolvingAccessManager() override;

    // The schemes whose requests wait for their host's look-up; "https" by default.
    void setGatedSchemes(const QStringList &schemes) { m_gated = schemes; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    friend class HeldReply;
    // Makes `held`'s next request now, or once its host resolved.
    void place(HeldReply *held);
    // `held`'s next request, made with its read limit.
    QNetworkReply *makeReal(HeldReply *held);
    void lookedUp(const QString &host, const QHostInfo &info);

    QStringList m_gated;
    QSet<QString> m_resolved;
    // Per host being looked up, the replies waiting for it.
    QHash<QString, QList<QPointer<HeldReply>>> m_waiting;
};
