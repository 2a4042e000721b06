/*
 * Feeds unpacking jobs to a single worker thread through a queue guarded by one mutex, and brings
 * each result back to the object's own thread as a queued call. The callbacks stay behind in
 * m_done under the job's number, so the worker touches neither them nor their contexts. Ending has
 * two signals: `ending` closes the queue under the mutex, while the atomic `stop` reaches into the
 * job already running. The shared state outlives the object when the worker has to be left behind.
 */
#include "platform/archive/unpacker.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

// What the worker and the GUI thread share; the worker holds it too, so that
// a worker left to the process's end never reaches a gone object.
struct Unpacker::Shared
{
    struct Job
    {
        quint64 id = 0;    // 0: a recovery's finishing, answered to nobody
        QString archive;
        QString folder;
        std::function<QStringList()> toClear;
        Archive::Limits limits;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable over;
    std::deque<Job> jobs;
    // Read in the middle of a job without the mutex, hence atomic; `ending` is its partner for the
    // queue and is read only under the mutex.
    std::atomic_bool stop{false};
    bool ending = false;
    // Set as the worker's last act, so a join after it is short.
    bool ended = false;
    bool leavable = false;          // in a sync whose state the next start finishes
    QString running;                // the archive being unpacked, or the folder finished, for the log
    Unpacker *owner = nullptr;      // null once the end stopped waiting

    static void work(const std::shared_ptr<Shared> &shared);
};

void Unpacker::Shared::work(const std::shared_ptr<Shared> &shared)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            // The condition is tested before sleeping, so a job queued or an end begun before the
            // worker gets here is not missed.
            shared->wake.wait(lock, [&] { return shared->ending || !shared->jobs.empty(); });
            if (shared->ending)
                break;
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
            // A finishing has no archive, so its folder stands in the log instead.
            shared->running = job.id ? job.archive : job.folder;
        }
        Archive::Stopping stopping;
        stopping.flag = &shared->stop;
        // Called from within the job, on the worker. The notice wakes end(), which may be waiting
        // for just this state.
        stopping.leavable = [&shared](bool leavable) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->leavable = leavable;
            shared->over.notify_all();
        };
        // Stays false when the work throws, so an unpacking cut off by an exception is answered as
        // not done.
        bool unpacked = false;
        try {
            if (job.id) {
                unpacked = Archive::unpack(job.archive, job.folder, job.toClear, job.limits, stopping);
            } else {
                qDebug().noquote() << "unpacker: finishing the interrupted unpacking into" << job.folder;
                Archive::finishRecovery(job.folder, stopping);
            }
        } catch (...) {
            // A test's stand-in for a crash: the disk stays as it is.
            qWarning().noquote() << "unpacker: the work on" << shared->running << "ended by an exception";
        }
        // Held until the answer is posted: end() clears `owner` under the same mutex, so the
        // object cannot go between the test and the post. A call still queued when the object is
        // destroyed is dropped by Qt.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->running.clear();
        shared->leavable = false;
        if (Unpacker *owner = shared->owner; owner && job.id) {
            const quint64 id = job.id;
            QMetaObject::invokeMethod(
                owner, [owner, id, unpacked] { owner->ended(id, unpacked); }, Qt::QueuedConnection);
        }
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->ended = true;
    shared->over.notify_all();
}

namespace {

QPointer<Unpacker> &programsOne()
{
    // A QPointer turns null when the application deletes its child, so nobody is handed a dangling
    // pointer.
    static QPointer<Unpacker> one;
    return one;
}

} // namespace

Unpacker::Unpacker(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

Unpacker::~Unpacker()
{
    end();
}

Unpacker *Unpacker::instance()
{
    QPointer<Unpacker> &one = programsOne();
    if (!one)
        one = new Unpacker(QCoreApplication::instance());
    return one;
}

bool Unpacker::endInstance()
{
    Unpacker *one = programsOne();
    if (!one)
        return true;
    // Called ahead of the delete for its result; the destructor's own end() then finds no joinable
    // thread and returns at once.
    const bool ended = one->end();
    delete one;
    return ended;
}

void Unpacker::stopInstance()
{
    if (Unpacker *one = programsOne())
        one->stop();
}

void Unpacker::unpack(const QString &archive, const QString &folder, std::function<QStringList()> toClear,
                      const QObject *context, std::function<void(bool)> done)
{
    // Counts from 1, which keeps 0 free for the finishings.
    const quint64 id = ++m_lastId;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->ending) {
            qWarning().noquote() << "unpacker: the program ends, not unpacked:" << archive;
            // Answered as any refusal is, in a slot of its own.
            QMetaObject::invokeMethod(
                this,
                [context = QPointer<const QObject>(context), done = std::move(done)] {
                    if (context && done)
                        done(false);
                },
                Qt::QueuedConnection);
            return;
        }
        m_shared->jobs.push_back({id, archive, folder, std::move(toClear), limits});
    }
    // Entered after the job is queued, yet in time: the worker's answer is a queued call, which
    // runs only once this thread is back in its event loop.
    m_done.insert(id, {context, std::move(done)});
    startWorker();
}

void Unpacker::finishRecoveries(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->ending)
            return;
        for (const QString &folder : folders)
            m_shared->jobs.push_back({0, QString(), folder, {}, limits});
    }
    startWorker();
}

void Unpacker::startWorker()
{
    // Started with the first job: a program that unpacks nothing has no worker.
    if (!m_worker.joinable())
        m_worker = std::thread(&Shared::work, m_shared);
    m_shared->wake.notify_one();
}

void Unpacker::ended(quint64 id, bool unpacked)
{
    // Taken out before the call, so `done` no longer counts itself in pending() and may ask for
    // another unpacking. After stop() nothing is found here, and a late answer falls away through
    // its null context.
    const Waiting waiting = m_done.take(id);
    if (waiting.context && waiting.done)
        waiting.done(unpacked);
}

void Unpacker::stop()
{
    QString running;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->ending)
            return;
        // Also makes a second stop() return early, so end() may follow stop() without logging
        // twice.
        m_shared->ending = true;
        m_shared->jobs.clear();
        running = m_shared->running;
    }
    m_shared->stop = true;
    m_shared->wake.notify_all();
    // The callbacks are dropped uncalled; only requests made after this point get a refusal.
    m_done.clear();
    if (!running.isEmpty())
        qWarning().noquote() << "unpacker: the program ends during the work on" << running
                             << "- it stops at its next step, and the next start finishes what it left";
}

bool Unpacker::end()
{
    stop();
    if (!m_worker.joinable())
        return true;
    bool ended = false;
    bool leavable = false;
    QString running;
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        // The mutex is released while waiting, which the worker needs in order to report either
        // state.
        m_shared->over.wait_for(lock, std::chrono::milliseconds(endWaitMs),
                                [this] { return m_shared->ended || m_shared->leavable; });
        ended = m_shared->ended;
        leavable = m_shared->leavable;
        // From here on the worker posts nothing to this object, which may be destroyed next.
        if (!ended)
            m_shared->owner = nullptr;
        running = m_shared->running;
    }
    if (ended) {
        m_worker.join();
        return true;
    }
    if (leavable)
        qWarning().noquote() << "unpacker: the work on" << running
                             << "is in its sync; the program ends without waiting, and the next start finishes it";
    else
        qWarning().noquote() << "unpacker: the work on" << running << "has not stopped after" << endWaitMs
                             << "ms; the program ends without it";
    // Destroying a joinable std::thread would terminate the program. The detached worker keeps the
    // shared state alive through its own shared_ptr.
    m_worker.detach();
    return false;
}
