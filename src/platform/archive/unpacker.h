#pragma once
// Runs the program's unpackings (Archive::unpack) on a worker thread of its
// own: writing the files, and the sync before the commit, which waits for
// every other program's unwritten data on that disk, never hold the window.
// One at a time, in the order asked, so that two unpackings into one folder
// never overlap and the later one is what stays. The caller goes on in
// `done` on the GUI thread once the unpacking has ended, and not at all when
// its `context` has gone by then.
//
// A start's recovery leaves its finishing (the sync, the commit, removing
// the staged files) to the worker as well, queued before any unpacking.
//
// The program's end (stop() as the quit begins; end(), also the destructor)
// drops what waits, answers what is asked from then on as refused, stops a
// running unpacking or finishing at its next change on disk, where it leaves
// the folder as a kill would for the next start's recovery, and waits for the
// worker endWaitMs at most, not at all once it is in a sync whose state the
// next start finishes. The worker sleeps while nothing is asked. GUI thread
// only; `toClear` is called on the worker.

#include "platform/archive/archive.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

class Unpacker : public QObject
{
    Q_OBJECT

public:
    explicit Unpacker(QObject *parent = nullptr);
    ~Unpacker() override;

    // The program's one, made on first use as a child of the application.
    static Unpacker *instance();
    // Ends the program's one, if it was made: false when its worker was still
    // in an unpacking after endWaitMs (it is left to the process's end).
    static bool endInstance();
    // stop() of the program's one, if it was made.
    static void stopInstance();

    // Unpacks `archive` into `folder` as Archive::unpack does, then calls
    // `done` with its result.
    void unpack(const QString &archive, const QString &folder, std::function<QStringList()> toClear,
                const QObject *context, std::function<void(bool unpacked)> done);
    // Finishes what a start's recovery left of each folder's stopped
    // unpacking (Archive::finishRecovery), ahead of anything asked later.
    void finishRecoveries(const QStringList &folders);
    // Unpackings asked for whose `done` has not come yet.
    int pending() const { return int(m_done.size()); }
    // Drops what waits and stops a running unpacking at its next change on
    // disk; returns at once. Nothing is unpacked afterwards: an unpacking
    // asked for then is answered as refused.
    void stop();
    // stop(), then waits for the worker endWaitMs at most: true when it has ended.
    bool end();

    Archive::Limits limits;
    // The longest the end waits for a stopped unpacking's current step (a
    // sync may wait for other programs' writes).
    int endWaitMs = 10000;

private:
    struct Shared;
    struct Waiting
    {
        QPointer<const QObject> context;
        std::function<void(bool)> done;
    };
    void ended(quint64 id, bool unpacked);
    void startWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    quint64 m_lastId = 0;
    QHash<quint64, Waiting> m_done;
};
