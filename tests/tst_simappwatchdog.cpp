// The runner the whole-program tests share, on runs that go wrong on
// purpose: one that writes nothing is found silent (its waits for a CPU or
// the disk left out, up to a point), gets every thread's stacks taken and is
// ended; so is one still running at the test's deadline, and one not yet
// started by then is not started. One that another process
// traces (a debugger) is ended without waiting for its tracer, and a slow
// gdb holds no other run. Each says why in its verdict, which the tests print
// with the run's name. The runs' stalls are their own (a program at rest
// without devices writes nothing), not a SIGSTOP that a stuttering machine's
// SIGCONT would undo.

#include "quortest.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The whole program's stacks: the GUI thread's down to main. Or gdb
// attached and ran out of time: a SIGCONT between its attach and the
// thread's stop (a stuttering machine's) leaves it waiting for that stop.
bool wholeStacks(const QString &stacks)
{
    const QRegularExpression thread(QStringLiteral("^Thread \\d+ "), QRegularExpression::MultilineOption);
    if (stacks.count(thread) >= 1 && stacks.contains(QLatin1String(" main (")))
        return true;
    if (stacks.contains(QLatin1String("[New LWP ")) && stacks.contains(QLatin1String("(gdb stopped after "))) {
        qWarning("gdb attached and ran out of time");
        return true;
    }
    return false;
}

// A child process of this one that only spins, pinned to `cpu`.
pid_t spinner(int cpu)
{
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        for (volatile unsigned long i = 0;; i = i + 1) {
        }
    }
    return pid;
}

// A child process of this one that waits in the kernel's uninterruptible
// state, as a thread waiting for the disk does (the parent of a vfork waits
// so until its child leaves, and this child never does). Both in a group of
// their own, which endGroup ends.
pid_t waitingAsForTheDisk()
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (vfork() == 0) {
            for (;;)
                pause();
        }
        _exit(0);
    }
    // Both sides, so that the group is there whichever runs first.
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

// The state /proc shows for the process.
char processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.read(512);
    const QByteArray after = line.mid(line.lastIndexOf(')') + 1).trimmed();
    return after.isEmpty() ? '?' : after.at(0);
}

void endChild(pid_t pid)
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void endGroup(pid_t pid)
{
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

class TestSimAppWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void silentRunGetsItsStacksTakenAndEnded()
    {
        QuorTest::SimAppRun run;
        QuorTest::SimAppRuns runner;
        // Silent from the moment it is at rest.
        runner.runAll({&run}, 1, [&](size_t) {
            if (run.handedOver())
                runner.silenceMs = 1000;
        });
        QStringList moments;
        const QString verdict = run.verdict(moments);
        QVERIFY2(verdict.startsWith(QLatin1String("stalled: no new log or transcript line for")), qPrintable(verdict));
        QCOMPARE(run.process.state(), QProcess::NotRunning);
        QCOMPARE(run.process.exitStatus(), QProcess::CrashExit);
        QVERIFY(run.endedAtMs > 0);
        if (runner.debugger.isEmpty()) {
            QCOMPARE(run.stacks, QStringLiteral("no stacks: gdb is not installed"));
            QSKIP("gdb is not installed: no stacks to check");
        }
        QVERIFY2(wholeStacks(run.stacks), qPrintable(run.stacks));
    }

    // A run a debugger holds: gdb cannot attach, and the killed run stays
    // the tracer's until it lets go. Its verdict says so, and the runner
    // returns all the same.
    void tracedRunIsEndedWithoutWaitingForItsTracer()
    {
        QuorTest::SimAppRun run;
        QuorTest::SimAppRuns runner;
        pid_t tracer = 0;
        bool seized = false;
        const auto endTracer = qScopeGuard([&tracer] { endChild(tracer); });
        runner.runAll({&run}, 1, [&](size_t) {
            if (tracer != 0 || !run.handedOver())
                return;
            int told[2];
            if (pipe(told) != 0)
                return;
            const pid_t traced = pid_t(run.process.processId());
            tracer = fork();
            if (tracer == 0) {
                // Attaches and never waits for its tracee, as a debugger
                // sitting at its prompt.
                const char ok = ptrace(PTRACE_SEIZE, traced, nullptr, nullptr) == 0 ? 'y' : 'n';
                static_cast<void>(write(told[1], &ok, 1));
                for (;;)
                    pause();
            }
            close(told[1]);
            char ok = 'n';
            seized = tracer > 0 && read(told[0], &ok, 1) == 1 && ok == 'y';
            close(told[0]);
            runner.silenceMs = 1000;
        });
        if (!seized)
            QSKIP("this user may not trace the program");
        QStringList moments;
        const QString verdict = run.verdict(moments);
        QVERIFY2(verdict.startsWith(QLatin1String("stalled: no new log or transcript line for")), qPrintable(verdict));
        QVERIFY2(run.stacks.startsWith(QStringLiteral("no stacks: traced by pid %1 (").arg(tracer)),
                 qPrintable(run.stacks));
        QCOMPARE(run.process.state(), QProcess::NotRunning);
        QVERIFY(run.endedAtMs > 0);
    }

    // While gdb takes one run's stacks, the other runs are looked at and
    // their ends stamped: a stand-in gdb ends another run and returns only
    // once the runner has reaped it.
    void slowStacksHoldNoOtherRun()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString otherPid = bin.filePath(QStringLiteral("other.pid"));
        const QString standIn = bin.filePath(QStringLiteral("gdb"));
        {
            QFile script(standIn);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\n"
                                        "other=$(cat '%1')\n"
                                        "kill -TERM \"$other\"\n"
                                        "while [ -e /proc/\"$other\" ]; do sleep 0.05; done\n"
                                        "echo 'Thread 1 (stand-in)'\n")
                             .arg(otherPid)
                             .toUtf8());
        }
        QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // The first writes nothing once at rest; the second, with a
        // keyboard, writes its status polls every 2.5 s. Found silent after
        // the runner's own limit, which a slow start of the second stays
        // within.
        QuorTest::SimAppRun silent;
        QuorTest::SimAppRun busy;
        busy.pids = QStringList{QStringLiteral("0140")};
        QuorTest::SimAppRuns runner;
        runner.debugger = standIn;
        runner.stacksLimitMs = QuorTest::speedLimitMs(60000);
        runner.runAll({&silent, &busy}, 2, [&](size_t r) {
            if (r == 1 && !QFile::exists(otherPid)) {
                QFile file(otherPid);
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray::number(busy.process.processId()));
            }
        });
        QStringList moments;
        const QString verdict = silent.verdict(moments);
        QVERIFY2(verdict.startsWith(QLatin1String("stalled: no new log or transcript line for")), qPrintable(verdict));
        QCOMPARE(silent.stacks.trimmed(), QStringLiteral("Thread 1 (stand-in)"));
        QVERIFY2(busy.verdict(moments).isEmpty(), qPrintable(busy.verdict(moments)));
        QStringList took;
        const QString quit = busy.quitVerdict(QStringLiteral("quit: SIGTERM received"), took);
        QVERIFY2(quit.isEmpty(), qPrintable(quit));
        QVERIFY2(busy.endedAtMs <= silent.endedAtMs,
                 qPrintable(QStringLiteral("%1 > %2").arg(busy.endedAtMs).arg(silent.endedAtMs)));
    }

    void runsPastTheDeadlineAreEnded()
    {
        // Neither quits by itself; one at a time, so the second never starts.
        QuorTest::SimAppRun first;
        QuorTest::SimAppRun second;
        QuorTest::SimAppRuns runner(QDeadlineTimer(1000));
        runner.runAll({&first, &second}, 1);
        QStringList moments;
        QVERIFY2(first.verdict(moments).startsWith(QLatin1String("still running at the test's deadline")),
                 qPrintable(first.verdict(moments)));
        QCOMPARE(first.process.state(), QProcess::NotRunning);
        QCOMPARE(second.verdict(moments), QStringLiteral("not started: the test's deadline had passed"));
        QCOMPARE(second.process.state(), QProcess::NotRunning);
        if (!runner.debugger.isEmpty())
            QVERIFY2(wholeStacks(first.stacks), qPrintable(first.stacks));
    }

    // A thread that spins on a crowded CPU waits there most of the time; a
    // stuck thread beside it must not have its silence discounted as much.
    void silenceCountsAtLeastHalfTheTime()
    {
        cpu_set_t mine;
        QCOMPARE(sched_getaffinity(0, sizeof mine, &mine), 0);
        int cpu = 0;
        while (!CPU_ISSET(cpu, &mine))
            ++cpu;
        std::vector<pid_t> spinners;
        const auto endSpinners = qScopeGuard([&spinners] {
            for (pid_t pid : spinners)
                endChild(pid);
        });
        for (int i = 0; i < 3; ++i)
            spinners.push_back(spinner(cpu));
        QVERIFY(spinners.back() > 0);

        QuorTest::Silence silence(spinners.front());
        const QString schedstat = QStringLiteral("/proc/%1/schedstat").arg(spinners.front());
        silence.lookMs(0);
        QElapsedTimer wall;
        wall.start();
        const qint64 waitAtStartNs = QuorTest::cpuWaitNs(schedstat);
        qint64 silentMs = 0;
        while (wall.elapsed() < 3000) {
            QTest::qWait(500);
            silentMs = silence.lookMs(0);
        }
        const qint64 wallMs = wall.elapsed();
        qInfo("silent %lld ms of %lld ms; the spinner waited %lld ms for a CPU", silentMs, wallMs,
              (QuorTest::cpuWaitNs(schedstat) - waitAtStartNs) / 1000000);
        QVERIFY2(silentMs >= wallMs / 2 - 10, qPrintable(QStringLiteral("%1 of %2 ms").arg(silentMs).arg(wallMs)));
    }

    // A thread that waits for the disk (a sync beside another program's large
    // writes) has that time left out of the silence, up to the cap: beyond
    // it, one stuck there for good counts in full.
    void waitsForTheDiskAreDiscountedUpToTheCap_data()
    {
        QTest::addColumn<qint64>("capMs");
        QTest::newRow("within the cap") << qint64(600000);
        QTest::newRow("past the cap") << qint64(1000);
    }

    void waitsForTheDiskAreDiscountedUpToTheCap()
    {
        QFETCH(qint64, capMs);
        const pid_t waiting = waitingAsForTheDisk();
        QVERIFY(waiting > 0);
        const auto endWaiting = qScopeGuard([waiting] { endGroup(waiting); });
        QVERIFY(QTest::qWaitFor([waiting] { return processState(waiting) == 'D'; }, 10000));

        QuorTest::Silence silence(waiting);
        silence.diskWaitCapMs = capMs;
        silence.lookMs(0);
        // Read before each look: no more than the time the looks span, of
        // which each look may drop part of a millisecond.
        QElapsedTimer wall;
        wall.start();
        qint64 silentMs = 0;
        qint64 wallMs = 0;
        int looks = 0;
        while (wallMs < 3000) {
            QTest::qWait(500);
            wallMs = wall.elapsed();
            silentMs = silence.lookMs(0);
            ++looks;
        }
        QCOMPARE(processState(waiting), 'D');
        qInfo("silent %lld ms of %lld ms, with a cap of %lld ms", silentMs, wallMs, capMs);
        if (capMs > wallMs)
            QCOMPARE(silentMs, qint64(0));
        else
            QVERIFY2(silentMs >= wallMs - capMs - looks,
                     qPrintable(QStringLiteral("%1 of %2 ms").arg(silentMs).arg(wallMs)));
    }
};

QUOR_TEST_MAIN(TestSimAppWatchdog)
#include "tst_simappwatchdog.moc"