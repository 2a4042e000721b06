#pragma once
// ReplyLimits' own helpers; see keepReadBufferLimit.

#include <QObject>

#include <atomic>
#include <memory>

class QNetworkReply;

namespace ReplyLimits {

// Passes its reply's read-buffer limit on to the toolkit's network thread
// each time the toolkit hands that thread the request.
class ReadBufferKeeper : public QObject
{
    Q_OBJECT

public:
    explicit ReadBufferKeeper(QNetworkReply *reply);

private slots:
    void starting();
    void pass();

private:
    QNetworkReply *reply;
};

// Sees, among the events of the application's thread, the toolkit's
// per-request worker as it is handed to the network thread, and gives it a
// LimitCarrier.
class StartWatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Goes to the network thread as the child of the toolkit's per-request
// worker and, there, sets that worker's read limit right after the worker
// started its request: before it reads a byte of the answer.
class LimitCarrier : public QObject
{
    Q_OBJECT

public:
    LimitCarrier(QObject *worker, std::shared_ptr<std::atomic<qint64>> limit);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<std::atomic<qint64>> limit;
};

} // namespace ReplyLimits
