#pragma once
// Limits on how fast the program does something. Every such limit goes
// through speedLimitMs: the sanitizer build runs the program several times
// slower and sets QUOR_TEST_SLOWDOWN to say how much. Where a limit must also
// hold on a loaded machine, a SpeedClock measures it: the time its thread
// waited for a CPU while other processes ran is left out, while a wait of the
// program itself (a timer, a time-out, a reply) counts in full.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <thread>

namespace QuorTest {

// A limit of `ms` on a normal build, in this build: QUOR_TEST_SLOWDOWN times
// as long.
qint64 speedLimitMs(qint64 ms);

// The one deadline every wait of a whole-program test shares: its ctest
// time-out (tests/CMakeLists.txt, as slow as the build) from the first call,
// which a test makes as it starts, less a margin for the last stacks and
// verdicts; so that a stuck start fails by the test's own verdict rather
// than as the time-out.
QDeadlineTimer wholeTestDeadline();

// How long a wait for work that writes to the disk may take, in ms: what is
// left of wholeTestDeadline(), since beside another program's large writes
// one sync can take many seconds. The test's time-out is then the
// whole-program tests' (tests/CMakeLists.txt).
int diskPatienceMs();

// How long the thread whose scheduler statistics `schedstat` holds
// (/proc/<pid>/task/<tid>/schedstat) has waited for a CPU so far, in ns; 0
// where the kernel keeps no such count.
qint64 cpuWaitNs(const QString &schedstat);

// Started on the thread whose time it measures (the test's own).
class SpeedClock
{
public:
    SpeedClock();
    void start();
    // Since start(): how long the thread waited for a CPU.
    qint64 cpuWaitMs() const;
    // Since start(), less cpuWaitMs().
    qint64 elapsedMs() const;
    // Since start(), all of it.
    qint64 wallMs() const { return m_timer.elapsed(); }
    // elapsedMs() is within a limit of `ms` on a normal build.
    bool within(qint64 ms) const { return elapsedMs() <= speedLimitMs(ms); }
    // "<elapsed> ms (<wall> ms, <wait> ms of it waiting for a CPU)", for messages.
    QString describe() const;

private:
    QString m_schedstat;   // the thread's scheduler statistics
    QElapsedTimer m_timer;
    qint64 m_waitAtStartNs = 0;
};

// How long this whole process was held up since start(): stopped (SIGSTOP,
// as a host preempting its machine stops it) or kept from a CPU, as a thread
// of its own sees it, waking every 5 ms and counting how late it woke. A
// SpeedClock sees only the waits for a CPU, not the stops.
class StallClock
{
public:
    StallClock();
    ~StallClock();
    StallClock(const StallClock &) = delete;
    StallClock &operator=(const StallClock &) = delete;
    void start() { m_atStartNs = m_stalledNs.load(); }
    qint64 stalledMs() const { return (m_stalledNs.load() - m_atStartNs) / 1000000; }
    // stalledMs() once the ticker has woken after this call, so that a stop
    // that has just ended is counted: right after a SIGCONT the reading
    // thread may run before the ticker has seen how late it is.
    qint64 stalledMsNow() const;

private:
    std::atomic<quint64> m_ticks{0};
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_stalledNs{0};
    qint64 m_atStartNs = 0;
    std::thread m_ticker;
};

} // namespace QuorTest
