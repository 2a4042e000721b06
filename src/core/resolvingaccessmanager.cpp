/*
 * Gives the caller of an http or https request a held reply at once, and starts the toolkit's own
 * request later, from the event loop and, for https, only after the host name was looked up.
 * createRequest makes the held reply, place sends it on or queues it behind a lookup, makeReal
 * starts the request and attach ties its signals to the held reply. A redirect takes the same way
 * again: the toolkit is told not to follow, and the held reply checks the target and has itself
 * placed anew. Before the start and between two hops there is no real reply, so code using m_real
 * must allow for null.
 */
#include "core/resolvingaccessmanager.h"

#include "core/replylimits.h"

#include <QHostInfo>

HeldReply::HeldReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                     QIODevice *outgoingData, QObject *parent)
    : QNetworkReply(parent)
    , m_outgoing(outgoingData)
    , m_next(request)
    , m_manager(qobject_cast<ResolvingAccessManager *>(parent))
{
    // Unbuffered, so that the body stays in the real reply until a read: a buffer here would hold
    // bytes outside the limit set on the real one.
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(this, &QNetworkReply::redirectAllowed, this, &HeldReply::follow);
}

void HeldReply::followRedirects(QNetworkRequest::RedirectPolicy policy, int most)
{
    m_policy = policy;
    m_redirectsLeft = most;
}

void HeldReply::attach(QNetworkReply *real)
{
    // A limit the caller set before there was a real reply is remembered by the base class and
    // handed on here, before the keeper is made, which passes on whatever the real reply has.
    m_real = real;
    real->setParent(this);
    if (readBufferSize() > 0)
        real->setReadBufferSize(readBufferSize());
    ReplyLimits::keepReadBufferLimit(real);
    // An answer that sends this reply on is not this reply's answer: as the
    // toolkit does, its headers, body and progress are not passed on.
    connect(real, &QNetworkReply::metaDataChanged, this, [this] {
        if (!redirectTarget().isEmpty())
            return;
        takeMetaData();
        emit metaDataChanged();
    });
    connect(real, &QIODevice::readyRead, this, [this] {
        if (redirectTarget().isEmpty())
            emit readyRead();
        else
            m_real->skip(m_real->bytesAvailable());   // read on to its end, kept by no one
    });
    connect(real, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (redirectTarget().isEmpty())
            emit downloadProgress(received, total);
    });
    connect(real, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(real, &QNetworkReply::errorOccurred, this, [this](NetworkError code) {
        setError(code, m_real->errorString());
        emit errorOccurred(code);
    });
    connect(real, &QNetworkReply::finished, this, [this] {
        // A slot on an earlier signal may have ended this reply already; finished must not go out
        // twice.
        if (isFinished())
            return;
        const QUrl to = redirectTarget();
        if (!to.isEmpty()) {
            redirect(to);
            return;
        }
        takeMetaData();
        if (m_real->error() != NoError)
            setError(m_real->error(), m_real->errorString());
        // An aborted reply is closed; so is this one then.
        if (!m_real->isOpen())
            QNetworkReply::close();
        setFinished(true);
        emit finished();
    });
}

// An empty result means that the real reply's answer is the final one, which also holds while no
// status has come (it reads as 0). A relative Location is resolved: for a request to "/a/x", "y"
// gives "/a/y" and "/b" gives "/b" on the same host.
QUrl HeldReply::redirectTarget() const
{
    if (m_policy == QNetworkRequest::ManualRedirectPolicy || !m_real || m_real->error() != NoError)
        return QUrl();
    switch (m_real->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301: case 302: case 303: case 305: case 307: case 308:
        break;
    default:
        return QUrl();
    }
    const QByteArray location = m_real->rawHeader("Location");
    if (location.isEmpty())
        return QUrl();
    return m_real->url().resolved(QUrl::fromEncoded(location));
}

void HeldReply::redirect(const QUrl &to)
{
    const QUrl from = m_real->url();
    // This runs inside the real reply's finished signal, so that reply may only be deleted later.
    // It is set to null at once because follow does nothing while a real reply is there.
    disconnect(m_real, nullptr, this, nullptr);
    m_real->deleteLater();
    m_real = nullptr;
    const QString scheme = to.scheme().toLower();
    const bool https = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Tested before it is counted down: with 2 left, two redirects are followed and the third
    // fails.
    if (m_redirectsLeft-- <= 0) {
        fail(TooManyRedirectsError, tr("Too many redirects"));
        return;
    }
    // Without this check place would pass the new address straight to the toolkit, which also
    // opens other schemes, such as local files.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        fail(ProtocolUnknownError, tr("Unsupported redirect scheme"));
        return;
    }
    const bool lessSafe = https && scheme == QLatin1String("http");
    // A missing port counts as the scheme's default, so https without a port and https with 443
    // are one origin, while 8443 is another.
    const bool otherOrigin = scheme != from.scheme().toLower() || to.host().compare(from.host(), Qt::CaseInsensitive) != 0
                             || to.port(scheme == QLatin1String("https") ? 443 : 80)
                                    != from.port(https ? 443 : 80);
    if ((m_policy == QNetworkRequest::NoLessSafeRedirectPolicy && lessSafe)
        || (m_policy == QNetworkRequest::SameOriginRedirectPolicy && otherOrigin)) {
        fail(InsecureRedirectError, tr("Insecure redirect"));
        return;
    }
    // Set before the signal, so that a slot answering with redirectAllowed at once finds a target.
    // follow clears it, and a second call then does nothing.
    m_waitingFor = to;
    emit redirected(to);
    // A user-verified redirect waits for redirectAllowed, which the slot
    // may have sent already; an abort there ended this reply.
    if (m_policy != QNetworkRequest::UserVerifiedRedirectPolicy)
        follow();
}

void HeldReply::follow()
{
    if (isFinished() || m_real || m_waitingFor.isEmpty())
        return;
    m_next.setUrl(m_waitingFor);
    m_waitingFor.clear();
    setUrl(m_next.url());
    placeAgain();
}

// Serves the first start, queued by createRequest, as well as each redirect followed.
void HeldReply::placeAgain()
{
    if (m_manager)
        m_manager->place(this);
    else
        fail(OperationCanceledError, tr("Operation canceled"));
}

void HeldReply::fail(NetworkError code, const QString &text)
{
    if (isFinished())
        return;
    // Marked finished before the signals, so that a slot calling abort gets an early return and
    // not a second end.
    setError(code, text);
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}

// Needs a real reply. Runs when headers come and once more at the end, for what was set in
// between.
void HeldReply::takeMetaData()
{
    setUrl(m_real->url());
    const QList<RawHeaderPair> headers = m_real->rawHeaderPairs();
    for (const RawHeaderPair &header : headers)
        setRawHeader(header.first, header.second);
    // The toolkit's attributes all lie below User.
    for (int a = 0; a < int(QNetworkRequest::User); ++a) {
        const auto attribute = QNetworkRequest::Attribute(a);
        const QVariant value = m_real->attribute(attribute);
        if (value.isValid())
            setAttribute(attribute, value);
    }
}

void HeldReply::abort()
{
    if (isFinished())
        return;
    // As the toolkit's replies do: closed first, then ended with the signals.
    // What the real one sends as it ends (its last progress, its end) is not
    // passed on: this reply, not yet marked ended, would show it as going on.
    QNetworkReply::close();
    if (m_real) {
        disconnect(m_real, nullptr, this, nullptr);
        m_real->abort();
    }
    fail(OperationCanceledError, tr("Operation canceled"));
}

void HeldReply::close()
{
    // Unlike in abort, the real reply stays connected, so its end still passes through attach.
    // Without one nothing else would send finished.
    if (m_real)
        m_real->close();
    else
        fail(OperationCanceledError, tr("Operation canceled"));
    QNetworkReply::close();
}

// The body of a redirect counts as nothing, so ReplyLimits::withinCap measures a held reply by its
// final answer alone.
qint64 HeldReply::bytesAvailable() const
{
    const bool answer = m_real && m_real->isOpen() && redirectTarget().isEmpty();
    return QNetworkReply::bytesAvailable() + (answer ? m_real->bytesAvailable() : 0);
}

void HeldReply::setReadBufferSize(qint64 size)
{
    // Kept in the base class too, since the real reply of a later hop takes its limit from there.
    QNetworkReply::setReadBufferSize(size);
    if (m_real)
        m_real->setReadBufferSize(size);
}

qint64 HeldReply::readData(char *data, qint64 maxSize)
{
    // 0 means nothing yet, as during a lookup or between two hops; -1 means that no more will
    // come.
    if (!m_real || !m_real->isOpen())
        return isFinished() ? -1 : 0;
    if (!redirectTarget().isEmpty())
        return 0;
    return m_real->read(data, maxSize);
}

ResolvingAccessManager::ResolvingAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
    , m_gated({QStringLiteral("https")})
{
}

ResolvingAccessManager::~ResolvingAccessManager()
{
    // The toolkit deletes every reply below it, its children's children too:
    // a real reply would go twice, once on its own and once with its stand-in.
    qDeleteAll(findChildren<HeldReply *>(QString(), Qt::FindDirectChildrenOnly));
}

QNetworkReply *ResolvingAccessManager::createRequest(Operation op, const QNetworkRequest &asked,
                                                      QIODevice *outgoingData)
{
    // Kept with a held reply too, which makes the request again from its copy.
    QNetworkRequest request(asked);
    // Set by hand, this header also stops the toolkit from asking for gzip and decoding it unseen.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    // The caller's policy is read before it is overwritten below. An explicit policy wins, then
    // the older follow attribute, then the manager's default.
    QVariant policy = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    if (!policy.isValid()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const bool follows = request.attribute(QNetworkRequest::FollowRedirectsAttribute).toBool();
        QT_WARNING_POP
        policy = follows ? int(QNetworkRequest::NoLessSafeRedirectPolicy) : int(redirectPolicy());
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, int(QNetworkRequest::ManualRedirectPolicy));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    request.setAttribute(QNetworkRequest::FollowRedirectsAttribute, QVariant());
    QT_WARNING_POP
    const bool follows = policy.toInt() != QNetworkRequest::ManualRedirectPolicy
                         && (op == GetOperation || op == HeadOperation);
    // Other schemes get the toolkit's reply directly, with neither lookup nor redirects.
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    // The body is read only after this call has returned, so outgoingData must live until the
    // reply has finished.
    auto *held = new HeldReply(op, request, outgoingData, this);
    if (follows) {
        held->followRedirects(QNetworkRequest::RedirectPolicy(policy.toInt()),
                              request.maximumRedirectsAllowed());
    }
    // Made from the event loop, once the caller set the reply's read limit:
    // the request takes it along (ReplyLimits::ReadLimitScope).
    QMetaObject::invokeMethod(
        held,
        [held] {
            // The caller may have aborted the reply before the event loop came round.
            if (!held->isFinished() && !held->isAttached())
                held->placeAgain();
        },
        Qt::QueuedConnection);
    return held;
}

QNetworkReply *ResolvingAccessManager::makeReal(HeldReply *held)
{
    const ReplyLimits::ReadLimitScope limit(held->readBufferSize());
    // The base class is called by name: going through this class's createRequest would only make
    // another held reply.
    return QNetworkAccessManager::createRequest(held->operation(), held->nextRequest(), held->outgoingData());
}

void ResolvingAccessManager::place(HeldReply *held)
{
    const QNetworkRequest request = held->nextRequest();
    const QString scheme = request.url().scheme().toLower();
    const QString host = request.url().host().toLower();
    if (!m_gated.contains(scheme) || host.isEmpty() || m_resolved.contains(host)) {
        held->attach(makeReal(held));
        return;
    }
    // Only the first reply waiting for a host starts a lookup: three requests made meanwhile share
    // one.
    QList<QPointer<HeldReply>> &waiting = m_waiting[host];
    const bool first = waiting.isEmpty();
    waiting.append(held);
    if (first)
        QHostInfo::lookupHost(host, this, [this, host](const QHostInfo &info) { lookedUp(host, info); });
}

void ResolvingAccessManager::lookedUp(const QString &host, const QHostInfo &info)
{
    // Taken out before any signal is sent: a slot that makes a new request to this host then
    // starts a list and lookup of its own. A failed host is not remembered, so the next request
    // tries again.
    const QList<QPointer<HeldReply>> waiting = m_waiting.take(host);
    const bool resolved = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    if (resolved)
        m_resolved.insert(host);
    for (const QPointer<HeldReply> &held : waiting) {
        // A waiting reply can have been deleted or aborted during the lookup, or by a slot of one
        // handled earlier in this loop.
        if (!held || held->isFinished())
            continue;
        if (resolved)
            held->attach(makeReal(held));
        else
            held->fail(QNetworkReply::HostNotFoundError, tr("Host %1 not found").arg(host));
    }
}
