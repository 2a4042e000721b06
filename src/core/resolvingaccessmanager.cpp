#include "core/resolvingaccessmanager.h"

#include "core/replylimits.h"

#include <QHostInfo>

HeldReply::HeldReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                     QIODevice *outgoingData, QObject *parent)
    : QNetworkReply(parent)
    , m_outgoing(outgoingData)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void HeldReply::attach(QNetworkReply *real)
{
    m_real = real;
    real->setParent(this);
    if (readBufferSize() > 0)
        real->setReadBufferSize(readBufferSize());
    ReplyLimits::keepReadBufferLimit(real);
    connect(real, &QNetworkReply::metaDataChanged, this, [this] {
        takeMetaData();
        emit metaDataChanged();
    });
    connect(real, &QIODevice::readyRead, this, &QIODevice::readyRead);
    connect(real, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(real, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(real, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
    connect(this, &QNetworkReply::redirectAllowed, real, &QNetworkReply::redirectAllowed);
    connect(real, &QNetworkReply::errorOccurred, this, [this](NetworkError code) {
        setError(code, m_real->errorString());
        emit errorOccurred(code);
    });
    connect(real, &QNetworkReply::finished, this, [this] {
        if (isFinished())
            return;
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

void HeldReply::fail(NetworkError code, const QString &text)
{
    if (isFinished())
        return;
    setError(code, text);
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}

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
    if (m_real)
        m_real->close();
    else
        fail(OperationCanceledError, tr("Operation canceled"));
    QNetworkReply::close();
}

qint64 HeldReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (m_real && m_real->isOpen() ? m_real->bytesAvailable() : 0);
}

void HeldReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    if (m_real)
        m_real->setReadBufferSize(size);
}

qint64 HeldReply::readData(char *data, qint64 maxSize)
{
    if (!m_real || !m_real->isOpen())
        return isFinished() ? -1 : 0;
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
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    const QString scheme = request.url().scheme().toLower();
    const QString host = request.url().host().toLower();
    if (!m_gated.contains(scheme) || host.isEmpty() || m_resolved.contains(host))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    auto *held = new HeldReply(op, request, outgoingData, this);
    QList<QPointer<HeldReply>> &waiting = m_waiting[host];
    const bool first = waiting.isEmpty();
    waiting.append(held);
    if (first)
        QHostInfo::lookupHost(host, this, [this, host](const QHostInfo &info) { lookedUp(host, info); });
    return held;
}

void ResolvingAccessManager::lookedUp(const QString &host, const QHostInfo &info)
{
    const QList<QPointer<HeldReply>> waiting = m_waiting.take(host);
    const bool resolved = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    if (resolved)
        m_resolved.insert(host);
    for (const QPointer<HeldReply> &held : waiting) {
        if (!held || held->isFinished())
            continue;
        if (resolved)
            held->attach(QNetworkAccessManager::createRequest(held->operation(), held->request(), held->outgoingData()));
        else
            held->fail(QNetworkReply::HostNotFoundError, tr("Host %1 not found").arg(host));
    }
}
