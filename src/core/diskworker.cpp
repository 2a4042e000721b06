#include "core/diskworker.h"

#include <QCoreApplication>
#include <QDebug>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

// What the worker and the GUI thread share; the worker holds it too, so that
// a worker left to the process's end never reaches a gone object.
struct DiskWorker::Shared
{
    struct Job
    {
        quint64 id = 0;
        std::function<void()> work;
        Kind kind = Kind::Needed;
    };

    // Held for moments only: the GUI thread takes it to hand work over, and a
    // worker descheduled while holding it would hold the window too.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable over;
    std::deque<Job> jobs;
    bool ending = false;
    bool ended = false;
    // Guards `owner` while the worker posts to it; the GUI thread takes it
    // only as the end gives up waiting.
    std::mutex ownerMutex;
    DiskWorker *owner = nullptr;   // null once the end stopped waiting

    static void work(const std::shared_ptr<Shared> &shared);
};

void DiskWorker::Shared::work(const std::shared_ptr<Shared> &shared)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->ending || !shared->jobs.empty(); });
            if (shared->jobs.empty())
                break;
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        job.work();
        // What the work held (a body's bytes) goes here, outside every lock.
        job.work = nullptr;
        std::lock_guard<std::mutex> lock(shared->ownerMutex);
        if (DiskWorker *owner = shared->owner) {
            const quint64 id = job.id;
            QMetaObject::invokeMethod(
                owner, [owner, id] { owner->ended(id); }, Qt::QueuedConnection);
        }
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->ended = true;
    shared->over.notify_all();
}

namespace {

QPointer<DiskWorker> &programsOne()
{
    static QPointer<DiskWorker> one;
    return one;
}

} // namespace

DiskWorker::DiskWorker(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

DiskWorker::~DiskWorker()
{
    end();
}

DiskWorker *DiskWorker::instance()
{
    QPointer<DiskWorker> &one = programsOne();
    if (!one)
        one = new DiskWorker(QCoreApplication::instance());
    return one;
}

bool DiskWorker::endInstance()
{
    DiskWorker *one = programsOne();
    if (!one)
        return true;
    const bool ended = one->end();
    delete one;
    return ended;
}

void DiskWorker::run(std::function<void()> work, const QObject *context, std::function<void()> then, Kind kind)
{
    const quint64 id = ++m_lastId;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->ending) {
            qWarning() << "disk worker: the program ends, some disk work was not done";
            return;
        }
        m_shared->jobs.push_back({id, std::move(work), kind});
    }
    m_then.insert(id, {context, std::move(then)});
    // Started with the first work: a program that writes nothing has no worker.
    if (!m_worker.joinable())
        m_worker = std::thread(&Shared::work, m_shared);
    m_shared->wake.notify_one();
}

void DiskWorker::ended(quint64 id)
{
    const Waiting waiting = m_then.take(id);
    if (waiting.context && waiting.then)
        waiting.then();
}

bool DiskWorker::end()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->ending && !m_worker.joinable())
            return true;
        m_shared->ending = true;
        auto &jobs = m_shared->jobs;
        for (auto it = jobs.begin(); it != jobs.end();)
            it = it->kind == Kind::Droppable ? jobs.erase(it) : std::next(it);
    }
    m_shared->wake.notify_all();
    m_then.clear();
    if (!m_worker.joinable())
        return true;
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        ended = m_shared->over.wait_for(lock, std::chrono::milliseconds(endWaitMs), [this] { return m_shared->ended; });
    }
    if (!ended) {
        std::lock_guard<std::mutex> lock(m_shared->ownerMutex);
        m_shared->owner = nullptr;
    }
    if (ended) {
        m_worker.join();
        return true;
    }
    qWarning().noquote() << "disk worker: a write has not ended after" << endWaitMs
                         << "ms; the program ends without it";
    m_worker.detach();
    return false;
}
