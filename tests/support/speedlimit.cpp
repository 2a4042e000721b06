#include "speedlimit.h"

#include <QFile>

#include <sys/syscall.h>
#include <unistd.h>

#ifndef QUOR_TEST_SLOWDOWN
#error "the build sets QUOR_TEST_SLOWDOWN (tests/CMakeLists.txt)"
#endif

namespace QuorTest {

qint64 speedLimitMs(qint64 ms)
{
    return ms * QUOR_TEST_SLOWDOWN;
}

SpeedClock::SpeedClock()
    : m_schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(long(syscall(SYS_gettid))))
{
    start();
}

void SpeedClock::start()
{
    m_waitAtStartNs = cpuWaitNs(m_schedstat);
    m_timer.start();
}

// The second field of the thread's schedstat: nanoseconds spent runnable on a
// run queue, waiting for a CPU.
qint64 cpuWaitNs(const QString &schedstat)
{
    QFile file(schedstat);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

qint64 SpeedClock::cpuWaitMs() const
{
    return (cpuWaitNs(m_schedstat) - m_waitAtStartNs) / 1000000;
}

qint64 SpeedClock::elapsedMs() const
{
    return wallMs() - cpuWaitMs();
}

QString SpeedClock::describe() const
{
    const qint64 wall = wallMs();
    const qint64 wait = cpuWaitMs();
    return QStringLiteral("%1 ms (%2 ms, %3 ms of it waiting for a CPU)").arg(wall - wait).arg(wall).arg(wait);
}

} // namespace QuorTest
