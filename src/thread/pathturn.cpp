#include "thread/pathturn.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

namespace {

struct Lines
{
    QMutex mutex;
    QWaitCondition changed;
    QHash<QString, QList<const void *>> byPath;
};

Lines &lines()
{
    // Never destroyed: a worker still running while the program exits may
    // leave its line after static objects are gone.
    static Lines *l = new Lines;
    return *l;
}

} // namespace

namespace PathTurn {

void join(const QString &path, const void *worker)
{
    Lines &l = lines();
    QMutexLocker lock(&l.mutex);
    QList<const void *> &line = l.byPath[path];
    if (!line.contains(worker))
        line.append(worker);
}

bool wait(const QString &path, const void *worker, const std::function<bool()> &stopped)
{
    Lines &l = lines();
    QMutexLocker lock(&l.mutex);
    QList<const void *> &joined = l.byPath[path];
    if (!joined.contains(worker))
        joined.append(worker);
    QDeadlineTimer deadline(MaxWaitMs);
    for (;;) {
        if (l.byPath.value(path).value(0) == worker)
            return true;
        if (stopped())
            return false;
        if (!l.changed.wait(&l.mutex, deadline)) {
            // A released worker drains for a short while only: one that
            // still runs is not ending, and must not keep this one silent.
            qWarning().noquote() << "worker of" << path << "goes on without its turn";
            return true;
        }
    }
}

void leave(const QString &path, const void *worker)
{
    Lines &l = lines();
    QMutexLocker lock(&l.mutex);
    const auto found = l.byPath.find(path);
    if (found == l.byPath.end() || !found->removeOne(worker))
        return;
    if (found->isEmpty())
        l.byPath.erase(found);
    l.changed.wakeAll();
}

void wakeWaiters()
{
    Lines &l = lines();
    QMutexLocker lock(&l.mutex);
    l.changed.wakeAll();
}

} // namespace PathTurn
