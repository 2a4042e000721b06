#pragma once
// The program's one thread for the disk work the window must not wait for: a
// download's writes, its sync and its rename, and what is stored once a
// download has landed. A write alone can be held for seconds once other
// programs' unwritten data passes the kernel's limit, and a sync waits for
// all of it. Work runs in the order handed over, so a file's writes, its
// sync and its rename, or a removal and the next download of the same name,
// never overlap. The caller goes on in `then` on the GUI thread once its
// work has ended, and not at all when its `context` has gone by then.
//
// The program's end (endInstance) drops the work that may be dropped (the
// writes of a body nobody keeps), does the rest (removing what a download
// left) and waits endWaitMs at most; a worker held in the disk past that is
// left to the process's end. The worker sleeps while nothing is handed over.
// GUI thread only.

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <thread>

class DiskWorker : public QObject
{
    Q_OBJECT

public:
    explicit DiskWorker(QObject *parent = nullptr);
    ~DiskWorker() override;

    // The program's one, made on first use as a child of the application.
    static DiskWorker *instance();
    // Ends the program's one, if it was made: false when its worker was
    // still held after endWaitMs.
    static bool endInstance();

    enum class Kind {
        Needed,     // done also as the program ends
        Droppable   // dropped once the end has begun
    };
    void run(std::function<void()> work, const QObject *context = nullptr, std::function<void()> then = {},
             Kind kind = Kind::Needed);
    // Work handed over whose `then` has not come yet.
    int pending() const { return int(m_then.size()); }
    // Drops the droppable work, does the rest, then waits for the worker
    // endWaitMs at most: true when it has ended. Nothing runs afterwards.
    bool end();

    int endWaitMs = 3000;

private:
    struct Shared;
    struct Waiting
    {
        QPointer<const QObject> context;
        std::function<void()> then;
    };
    void ended(quint64 id);

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    quint64 m_lastId = 0;
    QHash<quint64, Waiting> m_then;
};
