#pragma once
// One queue for every resource check of the program (device and dongle
// resources, home rows' pictures, the catalogue and carousel archives, the
// release check), so that nothing on the GUI thread waits for the web
// service: a job sends a request and goes on in the reply's slot, never in a
// nested event loop.
//
// Jobs run one at a time, urgent ones (a device just taken over) before the
// others, each in the order added. A job belongs to an owner: once the owner
// is gone, or no longer wants the job (`stillWanted`), the job ends as
// Abandoned at its next step without touching the owner, and its request is
// aborted. A download already started goes on by itself: its file and its
// stored time stay whole either way; only the program's end stops it. GUI
// thread only.

#include "manager/resourcesync.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class FileManager;
class QNetworkReply;
class QTimer;
class ResourceQueue;

// The running job, handed to each of its steps. Every step ends in exactly
// one of these calls.
class ResourceJob
{
public:
    using Step = std::function<void(ResourceJob &)>;

    // Goes on in `answered` once `reply` has finished (null: at once, with
    // null); the reply is deleted afterwards.
    void request(QNetworkReply *reply, std::function<void(ResourceJob &, QNetworkReply *)> answered);
    // The service's date of release/<path> (FileManager::lastModified's answer).
    void askDate(const QString &path, std::function<void(ResourceJob &, const QByteArray &)> answered);
    void pause(int ms, Step then);
    // Goes on once the download has finished (null: at once).
    void await(FileManager *download, Step then);
    void finish(ResourceSync::Outcome outcome);

private:
    friend class ResourceQueue;
    bool wanted() const;
    // `step` runs only while the job is still running and wanted.
    std::function<void()> guarded(Step step);
    void stopWaiting();

    ResourceQueue *queue = nullptr;
    QPointer<const QObject> owner;
    const QObject *ownerKey = nullptr;
    std::function<bool()> stillWanted;
    bool urgent = false;
    bool ended = false;
    QString label;
    Step start;
    std::function<void(ResourceSync::Outcome)> done;
    QMetaObject::Connection ownerGone;
    QMetaObject::Connection waiting;
    QPointer<QNetworkReply> reply;
    QPointer<QTimer> timer;
    std::weak_ptr<ResourceJob> self;
};

class ResourceQueue : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        const QObject *owner = nullptr;   // none: wanted for as long as `stillWanted` says
        std::function<bool()> stillWanted;
        bool urgent = false;
        QString label;   // for the log and jobEnded
        // Called with the job's outcome on the GUI thread, never for an abandoned job.
        std::function<void(ResourceSync::Outcome)> done;
    };

    // The program's one queue, created on first use as a child of the application.
    static ResourceQueue *instance();

    void add(const Options &options, ResourceJob::Step start);
    // Ends the owner's jobs at once as Abandoned (a device let go).
    void abandon(const QObject *owner);
    // The program ends: every job ends at once as Abandoned, and the
    // downloads they started (children of the queue, which outlive their
    // jobs) go with their partial files. Jobs added later run as usual.
    void endAll();
    // Jobs waiting or running.
    int pending() const;

signals:
    void jobEnded(const QString &label, int outcome);

private:
    friend class ResourceJob;
    explicit ResourceQueue(QObject *parent);
    void abandonWhere(const std::function<bool(const std::shared_ptr<ResourceJob> &)> &gone);
    void scheduleNext();
    void runNext();
    void end(ResourceJob &job, ResourceSync::Outcome outcome);

    std::deque<std::shared_ptr<ResourceJob>> m_waiting;
    std::shared_ptr<ResourceJob> m_running;
    bool m_scheduled = false;
};
