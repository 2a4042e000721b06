// The runner the whole-program tests share, on runs that go wrong on
// purpose: one stopped (SIGSTOP) is found silent, gets every
// thread's stacks taken and is ended; one that runs past the test's deadline
// is ended, and one not yet started by then is not started. Each says why in
// its verdict, which the tests print with the run's name.

#include "quortest.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

class TestSimAppWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void silentRunGetsItsStacksTakenAndEnded()
    {
        QuorTest::SimAppRun run;
        run.pids = QStringList{QStringLiteral("0140")};
        bool stopped = false;
        QuorTest::SimAppRuns runner;
        // Stopped once the start-up has handed its devices over, their
        // workers running; a second of silence is a stall from then on.
        runner.runAll({&run}, 1, [&](size_t) {
            if (!stopped && run.handedOver()) {
                stopped = ::kill(pid_t(run.process.processId()), SIGSTOP) == 0;
                runner.silenceMs = 1000;
            }
        });
        QVERIFY(stopped);
        QStringList moments;
        const QString verdict = run.verdict(moments);
        QVERIFY2(verdict.startsWith(QLatin1String("stalled: no new log or transcript line for")), qPrintable(verdict));
        QCOMPARE(run.process.state(), QProcess::NotRunning);
        QCOMPARE(run.process.exitStatus(), QProcess::CrashExit);
        if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
            QCOMPARE(run.stacks, QStringLiteral("no stacks: gdb is not installed"));
            QSKIP("gdb is not installed: no stacks to check");
        }
        // The GUI thread's stack down to main, and the device's workers
        // beside it.
        const QRegularExpression thread(QStringLiteral("^Thread \\d+ "), QRegularExpression::MultilineOption);
        QVERIFY2(run.stacks.count(thread) > 1, qPrintable(run.stacks));
        QVERIFY2(run.stacks.contains(QLatin1String(" main (")), qPrintable(run.stacks));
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
    }
};

QUOR_TEST_MAIN(TestSimAppWatchdog)
#include "tst_simappwatchdog.moc"
