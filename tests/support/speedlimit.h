#pragma once
// Limits on how fast the program does something. Every such limit goes
// through speedLimitMs: the sanitizer build runs the program several times
// slower and sets QUOR_TEST_SLOWDOWN to say how much. Where a limit must also
// hold on a loaded machine, a SpeedClock measures it: the time its thread
// waited for a CPU while other processes ran is left out, while a wait of the
// program itself (a timer, a time-out, a reply) counts in full.

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

namespace QuorTest {

// A limit of `ms` on a normal build, in this build: QUOR_TEST_SLOWDOWN times
// as long.
qint64 speedLimitMs(qint64 ms);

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

} // namespace QuorTest
