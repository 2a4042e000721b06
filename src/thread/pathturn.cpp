#include "thread/pathturn.h"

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
    static Lines l;
    return l;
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
    for (;;) {
        if (l.byPath.value(path).value(0) == worker)
            return true;
        if (stopped())
            return false;
        l.changed.wait(&l.mutex);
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
