#include "speedlimit.h"

#include <QFile>

#include <chrono>

#include <sys/syscall.h>
#include <unistd.h>

#ifndef QUOR_TEST_SLOWDOWN
#error "the build sets QUOR_TEST_SLOWDOWN (tests/CMakeLists.txt)"
#endif
#ifndef QUOR_WHOLE_PROGRAM_TIMEOUT_S
#error "the build sets QUOR_WHOLE_PROGRAM_TIMEOUT_S (tests/CMakeLists.txt)"
#endif

namespace QuorTest {

qint64 speedLimitMs(qint64 ms)
{
    return ms * QUOR_TEST_SLOWDOWN;
}

QDeadlineTimer wholeTestDeadline()
{
    // The margin holds the stacks of runs still going at the deadline (see
    // SimAppRuns::stacksLimitMs), their ends and the verdicts.
    static const QDeadlineTimer deadline(QUOR_WHOLE_PROGRAM_TIMEOUT_S * 1000 - speedLimitMs(60000));
    return deadline;
}

int diskPatienceMs()
{
    return int(qMax<qint64>(0, wholeTestDeadline().remainingTime()));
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

StallClock::StallClock()
    : m_ticker([this] {
        using Clock = std::chrono::steady_clock;
        constexpr auto Tick = std::chrono::milliseconds(5);
        // Lateness below this is the scheduler's own, not a hold-up.
        constexpr auto Slack = std::chrono::milliseconds(10);
        auto last = Clock::now();
        while (!m_stop.load()) {
            std::this_thread::sleep_for(Tick);
            const auto now = Clock::now();
            const auto late = now - last - Tick;
            if (late > Slack)
                m_stalledNs += std::chrono::duration_cast<std::chrono::nanoseconds>(late).count();
            last = now;
            ++m_ticks;
        }
    })
{
}

qint64 StallClock::stalledMsNow() const
{
    // Two ticks: the first may have begun before the call.
    const quint64 from = m_ticks.load();
    while (m_ticks.load() < from + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return stalledMs();
}

StallClock::~StallClock()
{
    m_stop = true;
    m_ticker.join();
}

} // namespace QuorTest
