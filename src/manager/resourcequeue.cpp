/*
 * Runs resource jobs one after another on the event loop. add() places a job in the waiting list
 * and scheduleNext() posts runNext(), which starts it; each step then hands a continuation to a
 * reply, timer or download, wrapped by guarded(). A job leaves through end(), which cuts its
 * waits, reports the outcome and schedules the next job; one abandoned while still waiting is
 * simply taken off the list.
 */
#include "manager/resourcequeue.h"

#include "manager/filemanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <utility>

// ---- one job ----------------------------------------------------------------

bool ResourceJob::wanted() const
{
    // `owner` turns null when the object dies while `ownerKey` keeps its address, which tells a
    // dead owner from a job that never had one. The key is only compared, never dereferenced.
    if (ownerKey && !owner)
        return false;
    return !stillWanted || stillWanted();
}

// Holds the job weakly, so a leftover callback neither keeps it alive nor runs a step after its
// end.
std::function<void()> ResourceJob::guarded(Step step)
{
    return [job = self, step = std::move(step)] {
        const std::shared_ptr<ResourceJob> running = job.lock();
        if (!running || running->ended)
            return;
        // Cleared before anything can reach end(): stopWaiting() would otherwise delete the timer
        // while its timeout is still being delivered. The step may also set new ones.
        running->waiting = QMetaObject::Connection();
        running->timer = nullptr;
        if (!running->wanted()) {
            running->queue->end(*running, ResourceSync::Abandoned);
            return;
        }
        step(*running);
    };
}

void ResourceJob::request(QNetworkReply *sent, std::function<void(ResourceJob &, QNetworkReply *)> answered)
{
    if (!sent) {
        answered(*this, nullptr);
        return;
    }
    reply = sent;
    const auto next = guarded([sent, answered = std::move(answered)](ResourceJob &job) {
        job.reply = nullptr;
        answered(job, sent);
        sent->deleteLater();
    });
    // A finished reply will not signal again, so the answer is posted instead. That shot cannot be
    // disconnected; if the job ends first, the guard drops it without touching the reply.
    if (sent->isFinished())
        QTimer::singleShot(0, queue, next);
    else
        waiting = QObject::connect(sent, &QNetworkReply::finished, queue, next);
}

void ResourceJob::askDate(const QString &path, std::function<void(ResourceJob &, const QByteArray &)> answered)
{
    request(FileManager::askLastModified(path), [answered = std::move(answered)](ResourceJob &job, QNetworkReply *r) {
        answered(job, FileManager::lastModifiedAnswer(r));
    });
}

// The timer deletes itself after firing; a pause cut short is deleted by stopWaiting().
void ResourceJob::pause(int ms, Step then)
{
    if (ms <= 0) {
        then(*this);
        return;
    }
    timer = new QTimer(queue);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    waiting = QObject::connect(timer, &QTimer::timeout, queue, guarded(std::move(then)));
    timer->start(ms);
}

void ResourceJob::await(FileManager *download, Step then)
{
    if (!download) {
        then(*this);
        return;
    }
    // A download that could not start has finished already; it goes later.
    if (download->hasFinished())
        QTimer::singleShot(0, queue, guarded(std::move(then)));
    else
        waiting = QObject::connect(download, &FileManager::finished, queue, guarded(std::move(then)));
}

void ResourceJob::finish(ResourceSync::Outcome outcome)
{
    queue->end(*this, outcome);
}

void ResourceJob::stopWaiting()
{
    QObject::disconnect(waiting);
    if (reply) {
        // A date or release query: nobody reads it any more.
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    delete timer.data();
    // A download goes on: it deletes itself and leaves its file whole; only
    // endAll stops it.
}

// ---- the queue ----------------------------------------------------------------

ResourceQueue::ResourceQueue(QObject *parent)
    : QObject(parent)
{
}

// The pointer clears itself when the application deletes the queue, so a later call creates a new
// one instead of returning a dangling pointer.
ResourceQueue *ResourceQueue::instance()
{
    static QPointer<ResourceQueue> queue;
    if (!queue)
        queue = new ResourceQueue(QCoreApplication::instance());
    return queue;
}

void ResourceQueue::add(const Options &options, ResourceJob::Step start)
{
    auto job = std::make_shared<ResourceJob>();
    job->queue = this;
    job->owner = options.owner;
    job->ownerKey = options.owner;
    job->stillWanted = options.stillWanted;
    job->urgent = options.urgent;
    job->label = options.label;
    job->start = std::move(start);
    job->done = options.done;
    job->self = job;
    if (options.owner) {
        const QObject *key = options.owner;
        job->ownerGone = connect(options.owner, &QObject::destroyed, this, [this, key] { abandon(key); });
    }
    // Urgent jobs go behind the urgent ones already waiting, before the rest.
    auto at = m_waiting.end();
    // With urgent U1 and ordinary N1 waiting, an urgent U2 gives U1, U2, N1. The running job is
    // not interrupted.
    if (job->urgent)
        at = std::find_if(m_waiting.begin(), m_waiting.end(), [](const auto &j) { return !j->urgent; });
    m_waiting.insert(at, std::move(job));
    scheduleNext();
}

void ResourceQueue::abandon(const QObject *owner)
{
    if (owner)
        abandonWhere([owner](const std::shared_ptr<ResourceJob> &job) { return job->ownerKey == owner; });
}

void ResourceQueue::endAll()
{
    // Jobs end first, which disconnects them from their downloads, so deleting those cannot resume
    // a job.
    abandonWhere([](const std::shared_ptr<ResourceJob> &) { return true; });
    // Each aborts its reply and removes its temporary file as it goes.
    qDeleteAll(findChildren<FileManager *>(QString(), Qt::FindDirectChildrenOnly));
}

void ResourceQueue::abandonWhere(const std::function<bool(const std::shared_ptr<ResourceJob> &)> &gone)
{
    // Waiting jobs have no request or timer to stop, so marking and unlinking them is enough; the
    // running one needs end().
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!gone(*it)) {
            ++it;
            continue;
        }
        std::shared_ptr<ResourceJob> job = *it;
        it = m_waiting.erase(it);
        job->ended = true;
        disconnect(job->ownerGone);
        emit jobEnded(job->label, ResourceSync::Abandoned);
    }
    if (m_running && gone(m_running))
        end(*m_running, ResourceSync::Abandoned);
}

int ResourceQueue::pending() const
{
    return int(m_waiting.size()) + (m_running ? 1 : 0);
}

void ResourceQueue::scheduleNext()
{
    // Never from within the caller: a job's first request goes out once the
    // event loop runs again.
    if (m_scheduled || m_running || m_waiting.empty())
        return;
    // Several adds in a row share one posted runNext().
    m_scheduled = true;
    QTimer::singleShot(0, this, &ResourceQueue::runNext);
}

void ResourceQueue::runNext()
{
    m_scheduled = false;
    // Goes round again only if the job ended within its own start or was no longer wanted;
    // otherwise `m_running` stays set and stops the loop. The local pointer keeps the job alive
    // even when end() releases `m_running` during start.
    while (!m_running && !m_waiting.empty()) {
        std::shared_ptr<ResourceJob> job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = job;
        if (!job->wanted()) {
            end(*job, ResourceSync::Abandoned);
            continue;
        }
        job->start(*job);
    }
}

void ResourceQueue::end(ResourceJob &job, ResourceSync::Outcome outcome)
{
    // Makes a second finish, or an abandon after it, harmless.
    if (job.ended)
        return;
    job.ended = true;
    job.stopWaiting();
    disconnect(job.ownerGone);
    // Kept alive through the callbacks below.
    const std::shared_ptr<ResourceJob> keep = job.self.lock();
    // Released before the callbacks, so that pending() no longer counts this job when `done` or a
    // slot asks.
    if (m_running.get() == &job)
        m_running.reset();
    if (outcome != ResourceSync::Abandoned && job.done)
        job.done(outcome);
    emit jobEnded(job.label, outcome);
    scheduleNext();
}
