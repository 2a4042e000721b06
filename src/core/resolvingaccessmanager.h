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
// headers, attributes, progress, redirects and end, and passes abort, close and
// redirectAllowed on.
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

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void takeMetaData();

    QPointer<QNetworkReply> m_real;
    QPointer<QIODevice> m_outgoing;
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
    void lookedUp(const QString &host, const QHostInfo &info);

    QStringList m_gated;
    QSet<QString> m_resolved;
    // Per host being looked up, the replies waiting for it.
    QHash<QString, QList<QPointer<HeldReply>>> m_waiting;
};
