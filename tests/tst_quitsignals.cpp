// The whole program ended by the signals a session's end, a terminal's
// Ctrl-C and a closed terminal send (SIGTERM, SIGINT, SIGHUP), with simulated
// devices plugged in: while it sets up before the window exists, while the
// pages take the devices over, and at rest. Each run must end by itself with
// status 0, as its Quit does, and every device a manager served must have
// received its leave reports whole.

#include "quortest.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <QElapsedTimer>

#include <csignal>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString signalName(int signal)
{
    return QLatin1String(signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP");
}

struct SignalRun
{
    int signal = 0;
    int atMs = 0;   // after the hand-over; -1: as soon as it sets up
    int then = 0;   // a second signal while the quit runs
    bool sent = false;
    bool thenSent = false;
    QElapsedTimer sinceHandOver;
    QuorTest::SimAppRun app;

    QString name() const
    {
        return QStringLiteral("%1%2 at %3").arg(signalName(signal), then ? QLatin1String(" and ") + signalName(then) : QString(),
                                              atMs < 0 ? QStringLiteral("the set-up")
                                                        : QStringLiteral("the hand-over + %1 ms").arg(atMs));
    }
};

} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The runs must not inherit an ignored SIGINT or SIGHUP (a test run
        // in the background or under nohup): the program keeps those ignored.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }

    void signalsEndInOrder()
    {
        // Each signal at each moment: the set-up, the take-overs and first
        // reports after the start-up hands the devices over, a program at
        // rest. Four at a time keep the test short.
        constexpr int AtOnce = 4;
        std::vector<std::unique_ptr<SignalRun>> runs;
        int i = 0;
        for (const int atMs : {-1, 0, 250, 2500}) {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
                auto run = std::make_unique<SignalRun>();
                run->signal = signal;
                run->atMs = atMs;
                run->app.pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
                if (i++ % 2)
                    run->app.pids << QStringLiteral("0110");
                runs.push_back(std::move(run));
            }
        }
        // A session's end sends SIGHUP right after SIGTERM: still the orderly
        // end. A closed terminal's SIGHUP, then the session's SIGTERM: the
        // orderly end too. A second Ctrl-C is a user who will not wait: ended
        // at once.
        for (const auto &[first, then] : {std::pair(SIGTERM, SIGHUP), std::pair(SIGHUP, SIGTERM), std::pair(SIGINT, SIGINT)}) {
            auto run = std::make_unique<SignalRun>();
            run->signal = first;
            run->then = then;
            run->atMs = 250;
            run->app.pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
            runs.push_back(std::move(run));
        }
        // Sends each run's signal at its moment, and the second one at the
        // next look, while the quit's pause still runs.
        const auto look = [&runs](size_t r) {
            SignalRun &run = *runs[r];
            if (run.sent) {
                if (run.then && !run.thenSent)
                    ::kill(pid_t(run.app.process.processId()), run.then);
                run.thenSent = true;
                return;
            }
            if (run.atMs >= 0 && !run.sinceHandOver.isValid() && run.app.handedOver())
                run.sinceHandOver.start();
            if (run.atMs < 0 ? run.app.settingUp()
                             : run.sinceHandOver.isValid() && run.sinceHandOver.elapsed() >= run.atMs) {
                ::kill(pid_t(run.app.process.processId()), run.signal);
                run.sent = true;
            }
        };
        QuorTest::SimAppRuns runner;
        std::vector<QuorTest::SimAppRun *> apps;
        for (const auto &run : runs)
            apps.push_back(&run->app);
        runner.runAll(apps, AtOnce, look);
        QStringList failures;
        QStringList moments;
        QStringList quits;
        for (const auto &run : runs) {
            const QProcess &process = run->app.process;
            QString fault = run->app.stopped;
            if (!fault.isEmpty()) {
            } else if (!run->sent) {
                fault = QStringLiteral("ended before the signal");
            } else if (run->then == SIGINT) {
                if (process.exitStatus() != QProcess::CrashExit || process.exitCode() != SIGINT)
                    fault = QStringLiteral("not ended by the second signal");
            } else if ((fault = run->app.verdict(moments)).isEmpty()) {
                fault = run->app.quitVerdict(QStringLiteral("quit: %1 received").arg(signalName(run->signal)), quits);
                // One after a SIGHUP is caught too, rather than left ignored.
                const QString second = QStringLiteral("quit: %1 received").arg(signalName(run->then));
                if (fault.isEmpty() && run->signal == SIGHUP && !run->app.log().contains(second))
                    fault = QStringLiteral("no \"%1\" in the log").arg(second);
            }
            if (!fault.isEmpty())
                failures << QStringLiteral("%1 (%2): %3").arg(run->name(), run->app.pids.join(QLatin1Char(',')), fault);
        }
        qInfo().noquote() << "quits took (ms):" << quits.join(QLatin1Char(' '));
        qInfo().noquote() << "leave reports began:" << moments.join(QStringLiteral("; "));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs:\n").arg(failures.size()).arg(runs.size())
                                                + failures.join(QLatin1Char('\n'))));
    }
};

QUOR_TEST_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
