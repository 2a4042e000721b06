#pragma once
// A download on its way to disk. The body goes to "<target>.download" beside
// the target, every write checked, and takes the target's name by one atomic
// rename only once it is whole: every write, the flush, the sync and the
// close worked and, when the service announced a length, exactly that many
// bytes arrived. Until then the old file stays as it was. Whatever has not
// been committed or handed on is removed, also when the object goes.
//
// The disk work (opening, the writes, the sync, the rename, a removal) runs
// on the DiskWorker in the order asked: a write can be held for seconds by
// other programs' data, and the window must not stand still meanwhile. The
// GUI thread hands over the bytes it reads and never waits for them; at most
// MaxQueuedBytes wait for the disk, beyond them the reply keeps what arrives
// (within its cap) until the worker has room. GUI thread only.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkReply;
class QObject;

class DownloadFile
{
public:
    static const QString TemporarySuffix;   // ".download"
    static constexpr qint64 MaxQueuedBytes = 4 * 1024 * 1024;

    explicit DownloadFile(const QString &target);
    ~DownloadFile();
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    QString target() const { return targetPath; }
    QString temporaryPath() const { return targetPath + TemporarySuffix; }

    // Creates or empties the temporary file; a failure there shows as a
    // failed write.
    void open();
    // Hands `data` over to be written. False, and nothing more is written,
    // once a write has failed.
    bool write(const QByteArray &data);
    // Moves a piece of what `reply` has into the file, while the worker has
    // room; more waiting is read in later turns of the event loop, the
    // listener called for each, so that a body that arrived whole is not
    // copied in one stretch. An error page (a status other than 200) is read
    // and dropped, never stored. Past the reply's cap (ReplyLimits), or once
    // a write has failed, the reply is aborted: its finished signal then
    // comes from within this call.
    void readFrom(QNetworkReply *reply);
    // True when readFrom left bytes in the reply, to be read in a later turn
    // or once the worker has room: the listener hears then.
    bool holdsBack() const { return roomAwaited || turnAwaited; }
    // The reply has finished: moves what it still holds into the file. False
    // while part of it waits for the disk worker's room (the reply's finished
    // slot comes again once it is all read).
    bool takeRest(QNetworkReply *reply)
    {
        if (holdsBack())
            return false;
        readFrom(reply);
        return !holdsBack();
    }
    // Bytes handed over so far.
    qint64 written() const { return count; }
    // Called on the GUI thread when a write has failed or the worker has
    // room again: readFrom goes on from there.
    void setListener(const QObject *context, std::function<void()> changed);
    bool hasFailed() const { return failedSeen; }

    struct Outcome
    {
        enum State {
            Failed,      // nothing left behind
            TooShort,    // whole, under minimumBytes: left under the temporary name
            Whole,       // whole and synced, under the temporary name (no rename asked)
            Committed    // whole and synced under the target's name
        };
        State state = Failed;
        qint64 written = 0;
        QString failure;   // what went wrong, for the log
    };
    // Flushes, syncs and closes, checks the length against `expectedLength`
    // (when 0 or more), then renames onto the target when `rename` is set,
    // replacing it in one step; on a failure the temporary file goes. `done`
    // hears how it ended, on the GUI thread, unless `context` has gone. The
    // object is settled from here on.
    void finish(qint64 expectedLength, qint64 minimumBytes, bool rename, const QObject *context,
                std::function<void(const Outcome &)> done);
    // Removes the temporary file; its writes still waiting are dropped.
    // `done` hears, once it has gone, why a write failed (empty: none did).
    void discard(const QObject *context = nullptr, std::function<void(const QString &why)> done = {});

private:
    void tellListener();
    struct State;
    void handOver(const QByteArray &data);

    QString targetPath;
    std::shared_ptr<State> state;
    qint64 count = 0;
    qint64 queued = 0;         // handed over, not yet written
    bool failedSeen = false;   // a write has failed and the GUI thread knows
    bool roomAwaited = false;
    bool turnAwaited = false;
    bool settled = true;       // finished, discarded or never opened
    std::unique_ptr<QObject> guard;   // the context of the worker's answers: goes with this object
    QPointer<const QObject> listenerContext;
    std::function<void()> listener;
};
