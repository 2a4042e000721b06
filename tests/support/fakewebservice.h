#pragma once
// A stand-in for the maker's web service: an HTTP/1.1 server on the loopback
// interface, started by a test, that answers from a script and logs every
// request it received. It runs on the test's own thread; the client's waiting
// event loops serve it.
//
// Replies are looked up by the request target (path and query), then by the
// path alone, then `handler`, then `fallback` (404 unless set). Every
// connection is closed after its reply.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace QuorTest {

class FakeWebService : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target;   // path and query exactly as sent
        QList<QPair<QByteArray, QByteArray>> headers;   // in the order sent
        QByteArray body;
        qint64 receivedMs = 0;   // on `clock`, when it was complete

        QByteArray path() const;
        QByteArray query() const;
        // The first header of that name (any letter case); null when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // The fields of a form body, decoded, in order.
        QList<QPair<QString, QString>> formFields() const;
    };

    struct Reply
    {
        Reply() = default;
        Reply(int status, const QByteArray &body) : status(status), body(body) {}

        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;   // besides Content-Length and Connection
        int delayMs = 0;   // before answering; negative: never answer
        // Sends the headers and only this many bytes of the body, then keeps
        // the connection open without a word more (negative: whole body).
        int stallAfterBytes = -1;
        bool headOnly = false;   // set for HEAD requests: the body's length, not the body
        // The body goes out one byte every this many milliseconds.
        int trickleMs = 0;
        // A body of this many bytes ('z'), made as it is sent, never held
        // whole (negative: `body`).
        qint64 generatedBytes = -1;
        // Content-Length announced in place of the body's own; with a longer
        // one the connection closes after the body, cut short (negative: the
        // body's own length).
        qint64 announcedLength = -1;
        // No Content-Length at all: the body ends when the connection closes.
        bool withoutLength = false;
    };

    FakeWebService();
    ~FakeWebService() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>/", the form of a service root.
    QString root() const;
    QUrl url(const QString &target) const;

    // Scripts the reply to `target` ("/v1/login" or "/file?pn=a.zip").
    void on(const QByteArray &target, const Reply &reply);
    void on(const QByteArray &target, int status, const QByteArray &body = QByteArray());
    std::function<Reply(const Request &)> handler;
    Reply fallback;

    QList<Request> requests;   // every request, in the order it was complete
    struct Replied
    {
        QByteArray target;
        qint64 atMs = 0;   // on `clock`
    };
    // Every reply whose head went out, in that order (a reply that never
    // comes is not here).
    QList<Replied> replied;
    QElapsedTimer clock;   // started with the service
    // Waits (serving) until `count` requests have come in or `ms` passed.
    bool waitForRequests(int count, int ms = 5000);

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void send(QTcpSocket *socket, const QByteArray &target, const Reply &reply);
    static void trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs);
    static void stream(QTcpSocket *socket, qint64 bytes);

    QTcpServer *m_server;
    QHash<QByteArray, Reply> m_script;
    QHash<QTcpSocket *, QByteArray> m_pending;   // bytes received, not yet a whole request
};

} // namespace QuorTest
