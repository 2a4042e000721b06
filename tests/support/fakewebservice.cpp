/*
 * Serves scripted HTTP replies to a test through Qt's socket signals, so nothing moves unless the
 * test's thread runs an event loop. Bytes gather for each socket in m_pending until onReadable has
 * a whole request, which it logs and passes to answer. That picks a Reply and hands it to send, at
 * once or after a delay, and send writes the head and chooses how the body goes out. One clock
 * stamps both the requests and the replies, so their times can be compared.
 */
#include "fakewebservice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace QuorTest {

QByteArray FakeWebService::Request::path() const
{
    const int q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray FakeWebService::Request::query() const
{
    const int q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray FakeWebService::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool FakeWebService::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> FakeWebService::Request::formFields() const
{
    QList<QPair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        auto decode = [](QByteArray text) {
            // Plus signs must go before percent decoding, or an encoded plus would turn into a
            // space as well: "a%2Bb+c" becomes "a%2Bb c" and then "a+b c".
            text.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
        };
        // Only the first equals sign separates, so "k=a=b" gives k and "a=b"; a pair without one
        // becomes a name with a null value.
        fields.append({decode(pair.left(eq < 0 ? pair.size() : eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
    }
    return fields;
}

FakeWebService::FakeWebService()
    : m_server(new QTcpServer(this))
{
    fallback.status = 404;
    fallback.body = "{\"errcode\":\"404\"}";
    clock.start();
    // With no port given the system picks a free one, which port() and root() report afterwards.
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, &FakeWebService::onConnection);
}

FakeWebService::~FakeWebService() = default;

quint16 FakeWebService::port() const
{
    return m_server->serverPort();
}

QString FakeWebService::root() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

QUrl FakeWebService::url(const QString &target) const
{
    return QUrl(root() + (target.startsWith(QLatin1Char('/')) ? target.mid(1) : target));
}

void FakeWebService::on(const QByteArray &target, const Reply &reply)
{
    m_script.insert(target, reply);
}

void FakeWebService::on(const QByteArray &target, int status, const QByteArray &body)
{
    on(target, Reply(status, body));
}

bool FakeWebService::waitForRequests(int count, int ms)
{
    QDeadlineTimer deadline(ms);
    // The count covers all logged requests, including those from before the call, so a test
    // waiting for one more has to ask for the old size plus one.
    while (requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return requests.size() >= count;
}

void FakeWebService::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeWebService::onReadable(QTcpSocket *socket)
{
    // This reference points into the hash and is valid only until the entry is removed below, so
    // the body is copied out first.
    QByteArray &data = m_pending[socket];
    data += socket->readAll();
    const int end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;

    Request request;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming takes
    // off.
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The body starts four bytes after end, past the blank line. With end at 100 and a length of
    // 5, parsing starts over on each arrival until 109 bytes are there. Without a Content-Length
    // the length stays 0 and the body is empty.
    if (data.size() - (end + 4) < length)
        return;   // the body is still on its way
    request.body = data.mid(end + 4, int(length));
    m_pending.remove(socket);
    request.receivedMs = clock.elapsed();
    requests.append(request);
    answer(socket, request);
}

void FakeWebService::answer(QTcpSocket *socket, const Request &request)
{
    Reply reply = fallback;
    if (m_script.contains(request.target))
        reply = m_script.value(request.target);
    else if (m_script.contains(request.path()))
        reply = m_script.value(request.path());
    else if (handler)
        reply = handler(request);

    if (request.method == "HEAD")
        reply.headOnly = true;
    // The socket stays open and nothing enters replied, so the client sees pure silence.
    if (reply.delayMs < 0)
        return;
    if (reply.delayMs == 0) {
        send(socket, request.target, reply);
        return;
    }
    // The client may hang up during the delay, which deletes the socket; the guard then turns null
    // and the reply is dropped.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guard, target = request.target, reply] {
        if (guard)
            send(guard, target, reply);
    });
}

void FakeWebService::send(QTcpSocket *socket, const QByteArray &target, const Reply &reply)
{
    replied.append({target, clock.elapsed()});
    const qint64 bodyBytes = reply.generatedBytes >= 0 ? reply.generatedBytes : reply.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // An announced length wins over the real one, and a generated size over that of body.
    if (!reply.withoutLength)
        head += "Content-Length: " + QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : bodyBytes) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // This comes before the body variants, so a HEAD reply still announces the length but sends no
    // body.
    if (reply.headOnly) {
        socket->disconnectFromHost();
        return;
    }
    // Stalling takes precedence over trickling and generating, and it cuts from body only; 0 sends
    // the head alone.
    if (reply.stallAfterBytes >= 0) {
        socket->write(reply.body.left(reply.stallAfterBytes));
        return;
    }
    if (reply.trickleMs > 0) {
        trickle(socket, reply.body, reply.trickleMs);
        return;
    }
    if (reply.generatedBytes >= 0) {
        stream(socket, reply.generatedBytes);
        return;
    }
    socket->write(reply.body);
    socket->disconnectFromHost();
}

void FakeWebService::trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs)
{
    // As a child of the socket the timer ends with it, so a client that leaves early stops the
    // trickle.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        // Closing takes a tick of its own: three bytes at 10 ms go out at about 10, 20 and 30 ms,
        // and the connection closes at about 40.
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(intervalMs);
}

void FakeWebService::stream(QTcpSocket *socket, qint64 bytes)
{
    static const QByteArray chunk(64 * 1024, 'z');
    // The count is shared because connect keeps its own copy of pump, and both copies must
    // continue from the same position.
    auto sent = std::make_shared<qint64>(0);
    auto pump = [socket, bytes, sent] {
        // A little ahead of the reader, never the whole body.
        while (*sent < bytes && socket->bytesToWrite() < 4 * chunk.size()) {
            // The last piece is cut to fit: 100000 bytes go out as 65536 and then 34464.
            const qint64 n = qMin<qint64>(chunk.size(), bytes - *sent);
            socket->write(chunk.constData(), n);
            *sent += n;
        }
        // bytesWritten can still fire while the socket drains after the close was requested; the
        // state check keeps it from being requested again.
        if (*sent >= bytes && socket->state() == QAbstractSocket::ConnectedState)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

} // namespace QuorTest
