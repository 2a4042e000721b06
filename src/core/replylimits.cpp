#include "core/replylimits.h"
#include "core/replylimits_p.h"

#include "core/bootprotocol.h"
#include "core/settingsxml.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace ReplyLimits {

namespace {

const char ExceededProperty[] = "quorLimitExceeded";
const char CapProperty[] = "quorLimitCap";
// Unread bytes the network thread may hold past a cap, so that a reply held
// there shows that it is past it. The thread stops short of its limit by as
// much as one block it read (over 100 KiB seen): twice a block's worth.
constexpr qint64 ReadAheadBytes = 256 * 1024;

// The reply's address for the log: no query, which may carry a token.
QString where(const QNetworkReply *reply)
{
    return reply->url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// The body's content coding ("gzip"), empty for a body sent as it is.
QByteArray contentCoding(const QNetworkReply *reply)
{
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return coding == "identity" ? QByteArray() : coding;
}

class Watch : public QObject
{
public:
    Watch(QNetworkReply *reply, const Limits &limits)
        : QObject(reply)
        , reply(reply)
        , limits(limits)
        , allowanceBytes(limits.uploadBytes)
    {
        reply->setProperty(CapProperty, limits.maxBytes);
        // Progress is reported a few times a second only, while the network
        // thread takes in a chunked body as fast as it comes: limited to a
        // little past the cap of unread bytes, it stops reading there, and
        // readyRead sees the excess.
        if (limits.maxBytes > 0) {
            reply->setReadBufferSize(limits.maxBytes + ReadAheadBytes);
            keepReadBufferLimit(reply);
            connect(reply, &QNetworkReply::readyRead, this, [this] {
                if (this->reply->bytesAvailable() > this->limits.maxBytes)
                    end(Exceeded::Size, QStringLiteral("more than %1 bytes").arg(this->limits.maxBytes));
            });
        }
        clock.start();
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] {
            end(Exceeded::Deadline, QStringLiteral("no answer within %1 ms").arg(deadlineMs()));
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            // Once more for a start the keeper cannot see (a toolkit
            // without that signal): late, but before the rest of the body.
            if (this->limits.maxBytes > 0)
                this->reply->setReadBufferSize(this->limits.maxBytes + ReadAheadBytes);
            // Every request asks for the identity coding, so nothing decodes
            // such a body: its bytes are of no use to any reader, and decoded
            // they could be any number of times the cap.
            const QByteArray coding = contentCoding(this->reply);
            if (!coding.isEmpty()) {
                end(Exceeded::Size, QStringLiteral("body encoded as \"%1\" though identity was asked for: "
                                                   "decoded it may be more than %2 bytes")
                                        .arg(QString::fromLatin1(coding.left(32)))
                                        .arg(this->limits.maxBytes));
                return;
            }
            const qint64 length = announcedLength(this->reply);
            if (length > this->limits.maxBytes)
                end(Exceeded::Size, QStringLiteral("announced %1 bytes, more than %2").arg(length).arg(this->limits.maxBytes));
            else
                grow(length);
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > this->limits.maxBytes)
                end(Exceeded::Size, QStringLiteral("more than %1 bytes").arg(this->limits.maxBytes));
            else
                grow(received);
        });
        connect(reply, &QNetworkReply::finished, &timer, &QTimer::stop);
        arm();
    }

private:
    qint64 deadlineMs() const
    {
        if (limits.minimumBytesPerSecond <= 0)
            return limits.deadlineMs;
        return limits.deadlineMs + allowanceBytes * 1000 / limits.minimumBytesPerSecond;
    }

    void arm() { timer.start(int(std::clamp<qint64>(deadlineMs() - clock.elapsed(), 0, INT_MAX))); }

    void grow(qint64 bytes)
    {
        if (limits.minimumBytesPerSecond <= 0 || bytes <= allowanceBytes || reply->isFinished())
            return;
        allowanceBytes = bytes;
        arm();
    }

    void end(Exceeded why, const QString &text)
    {
        if (reply->isFinished())
            return;
        timer.stop();
        stop(reply, why, text);
    }

public:
    // Marks, logs and (when still running) aborts the reply.
    static void stop(QNetworkReply *reply, Exceeded why, const QString &text)
    {
        qWarning().noquote() << "web request to" << where(reply) << "aborted:" << text;
        reply->setProperty(ExceededProperty, int(why));
        if (!reply->isFinished())
            reply->abort();
    }

private:

    QNetworkReply *reply;
    Limits limits;
    qint64 allowanceBytes;
    QElapsedTimer clock;
    QTimer timer;
};

} // namespace

namespace {

// The limit the next start on this thread takes along (ReadLimitScope), and
// the carrier of the worker last handed over here, whose limit a start from
// the event loop sets as it goes (ReadBufferKeeper::starting).
thread_local qint64 scopeLimit = 0;
thread_local std::shared_ptr<std::atomic<qint64>> lastCarried;

// The application's filters see only the events of its own thread: a
// manager elsewhere passes its limits a moment late, as the toolkit does.
void watchStarts()
{
    QCoreApplication *const app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QPointer<StartWatcher> watcher;
    if (watcher)
        return;
    watcher = new StartWatcher(app);
    app->installEventFilter(watcher);
}

} // namespace

bool StartWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // The toolkit makes a worker for each start of a request, connects it
    // and moves it to its network thread, and only then hands it the start.
    // (A worker that sends a body has a child already.)
    if (event->type() == QEvent::ThreadChange && qstrcmp(watched->metaObject()->className(), "QHttpThreadDelegate") == 0
        && !watched->findChild<LimitCarrier *>(QString(), Qt::FindDirectChildrenOnly)) {
        lastCarried = std::make_shared<std::atomic<qint64>>(scopeLimit);
        new LimitCarrier(watched, lastCarried);
    }
    return false;
}

LimitCarrier::LimitCarrier(QObject *worker, std::shared_ptr<std::atomic<qint64>> limit)
    : QObject(worker)
    , limit(std::move(limit))
{
    // A child moves with its parent, so both are on the network thread when
    // the start comes, as a filter must be.
    worker->installEventFilter(this);
}

bool LimitCarrier::eventFilter(QObject *watched, QEvent *event)
{
    // The start is the first call the worker gets.
    if (event->type() != QEvent::MetaCall)
        return false;
    watched->removeEventFilter(this);
    watched->event(event);
    const qint64 size = limit->load();
    if (size > 0 && !QMetaObject::invokeMethod(watched, "readBufferSizeChanged", Qt::DirectConnection, Q_ARG(qint64, size))) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            qWarning() << "web requests: the read limit cannot go with the request; it follows a moment later";
    }
    return true;
}

ReadLimitScope::ReadLimitScope(qint64 limit)
    : m_outer(scopeLimit)
{
    watchStarts();
    scopeLimit = std::max<qint64>(limit, 0);
}

ReadLimitScope::~ReadLimitScope()
{
    scopeLimit = m_outer;
}

ReadBufferKeeper::ReadBufferKeeper(QNetworkReply *reply)
    : QObject(reply)
    , reply(reply)
{
    watchStarts();
    // The toolkit's HTTP reply announces each hand-over to its network thread
    // with this signal, the worker being made and moved already. At once,
    // before the worker is handed the start: its carrier takes the limit.
    // Queued as well, for a start no carrier saw: late, but not lost.
    const QMetaObject *replyMeta = reply->metaObject();
    const int started = replyMeta->indexOfSignal("startHttpRequest()");
    if (started >= 0) {
        connect(reply, replyMeta->method(started), this,
                metaObject()->method(metaObject()->indexOfSlot("starting()")), Qt::DirectConnection);
    } else {
        // A request with a body is handed over from the event loop: after it.
        QMetaObject::invokeMethod(this, &ReadBufferKeeper::pass, Qt::QueuedConnection);
    }
}

void ReadBufferKeeper::starting()
{
    // The carrier of the worker made for this start, taken so that no later
    // start sets it: a limit the worker's own reply lacks would stop it.
    const std::shared_ptr<std::atomic<qint64>> carried = std::exchange(lastCarried, {});
    const qint64 size = reply->readBufferSize();
    if (carried && size > 0)
        carried->store(size);
    QMetaObject::invokeMethod(this, &ReadBufferKeeper::pass, Qt::QueuedConnection);
}

void ReadBufferKeeper::pass()
{
    const qint64 size = reply->readBufferSize();
    if (size > 0 && !reply->isFinished())
        reply->setReadBufferSize(size);
}

void keepReadBufferLimit(QNetworkReply *reply)
{
    if (reply && !reply->findChild<ReadBufferKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        new ReadBufferKeeper(reply);
}

qint64 cap(Kind kind)
{
    switch (kind) {
    case Kind::ServiceReply:
        return 1024 * 1024;
    case Kind::Picture:
        return 8 * 1024 * 1024;
    case Kind::Firmware:
        return BootProtocol::MaxImageBytes;
    case Kind::Catalogue:
    case Kind::SettingsFile:
        return SettingsXml::MaxDocumentBytes;
    case Kind::Archive:
        return 64 * 1024 * 1024;
    }
    return 0;
}

Limits request(int deadlineMs)
{
    Limits limits;
    limits.maxBytes = cap(Kind::ServiceReply);
    limits.deadlineMs = deadlineMs;
    return limits;
}

Limits download(Kind kind, int deadlineMs)
{
    Limits limits;
    limits.maxBytes = cap(kind);
    limits.deadlineMs = deadlineMs;
    limits.minimumBytesPerSecond = MinimumBytesPerSecond;
    return limits;
}

void watch(QNetworkReply *reply, const Limits &limits)
{
    if (reply && !reply->isFinished())
        new Watch(reply, limits);
}

Exceeded exceeded(const QNetworkReply *reply)
{
    const QVariant value = reply ? reply->property(ExceededProperty) : QVariant();
    return value.isValid() ? Exceeded(value.toInt()) : Exceeded::None;
}

bool withinCap(QNetworkReply *reply, qint64 consumed)
{
    const QVariant cap = reply->property(CapProperty);
    if (exceeded(reply) == Exceeded::Size)
        return false;
    if (!cap.isValid() || consumed + reply->bytesAvailable() <= cap.toLongLong())
        return true;
    Watch::stop(reply, Exceeded::Size, QStringLiteral("more than %1 bytes").arg(cap.toLongLong()));
    return false;
}

qint64 announcedLength(const QNetworkReply *reply)
{
    if (!contentCoding(reply).isEmpty())
        return -1;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

} // namespace ReplyLimits
