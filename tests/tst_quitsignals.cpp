// The whole program ended by the signals a session's end, a terminal's
// Ctrl-C and a closed terminal send (SIGTERM, SIGINT, SIGHUP), with simulated
// devices plugged in: while it sets up before the window exists, while the
// pages take the devices over, and at rest. Each run must end by itself with
// status 0, as its Quit does, and every device a manager served must have
// received its leave reports whole; a second SIGTERM or SIGINT ends it at
// once. Keyboards slow to take their leave reports make the quit long: one
// that takes each in half a second still gets them all, one that hangs is
// given up, and the second signal ends the program with the reports half
// sent.

#include "quortest.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString signalName(int signal)
{
    return QLatin1String(signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP");
}

// The keyboard 0140 takes each of its leave reports (00 03 19 88 nn) in half
// a second, the keyboard 0110 hangs on its first for five.
const char SlowLeave[] = "0140:00031988:500,0110:0003198800:5000";

// The reports the transcript shows for `pid` that begin with `head`: by
// default the leave reports, which 0140 is sent only as it is let go.
int reportsOf(const QuorTest::SimAppRun &app, const QString &pid, const QByteArray &head = "00031988")
{
    QFile file(app.transcript());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    int count = 0;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.value(1) == pid.toLatin1() && fields.value(2).startsWith(head))
            ++count;
    }
    return count;
}

struct SignalRun
{
    int signal = 0;
    int atMs = 0;   // after the hand-over; -1: as soon as it sets up
    int then = 0;   // a second signal while the quit runs
    bool thenAtLeave = false;   // the second once 0140's first leave report is sent
    bool hupIgnored = false;    // started with SIGHUP ignored
    bool hangs = false;         // a device hangs on its leave reports, which stay cut
    bool sent = false;
    bool thenSent = false;
    QElapsedTimer sinceHandOver;
    QuorTest::SimAppRun app;

    QString name() const
    {
        const QString second = QLatin1String(thenAtLeave ? " and at the leave " : " and ") + signalName(then);
        return QStringLiteral("%1%2 at %3").arg(signalName(signal), then ? second : QString(),
                                              atMs < 0 ? QStringLiteral("the set-up")
                                                        : QStringLiteral("the hand-over + %1 ms").arg(atMs));
    }
};

} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT

    // Both groups of runs share the test's deadline.
    QuorTest::SimAppRuns runner;

    // Runs them, four at a time, sending each run's signal at its moment and
    // the second one at the next look (while the quit's pause still runs) or
    // once the leave reports began; the failures, one line each.
    QStringList run(const std::vector<std::unique_ptr<SignalRun>> &runs)
    {
        const auto look = [&runs](size_t r) {
            SignalRun &run = *runs[r];
            if (run.sent) {
                if (run.then && !run.thenSent
                    && (!run.thenAtLeave || reportsOf(run.app, QStringLiteral("0140")) > 0)) {
                    ::kill(pid_t(run.app.process.processId()), run.then);
                    run.thenSent = true;
                }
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
        std::vector<QuorTest::SimAppRun *> apps;
        for (const auto &run : runs)
            apps.push_back(&run->app);
        runner.runAll(apps, 4, look);
        QStringList failures;
        QStringList moments;
        QStringList quits;
        for (const auto &run : runs) {
            const QProcess &process = run->app.process;
            QString fault = run->app.stopped;
            // A second SIGTERM or SIGINT, unless a SIGHUP came first.
            const bool atOnce = run->then && run->then != SIGHUP && run->signal != SIGHUP;
            if (!fault.isEmpty()) {
            } else if (!run->sent) {
                fault = QStringLiteral("ended before the signal");
            } else if (atOnce) {
                if (process.exitStatus() != QProcess::CrashExit || process.exitCode() != run->then)
                    fault = QStringLiteral("not ended by the second signal");
                else if (run->thenAtLeave && reportsOf(run->app, QStringLiteral("0140")) >= 4)
                    fault = QStringLiteral("its leave reports all sent: ended in order, not at once");
            } else if (run->hangs) {
                if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                    fault = QStringLiteral("not ended with status 0");
                else
                    fault = run->app.quitVerdict(QStringLiteral("quit: SIGTERM received"), quits);
            } else if ((fault = run->app.verdict(moments)).isEmpty()) {
                // An ignored SIGHUP asks nothing: the signal after it does.
                const bool hupAsks = run->signal == SIGHUP && !run->hupIgnored;
                const int asking = run->signal == SIGHUP && !hupAsks ? run->then : run->signal;
                fault = run->app.quitVerdict(QStringLiteral("quit: %1 received").arg(signalName(asking)), quits);
                // One after a SIGHUP is caught too, rather than left ignored.
                const QString second = QStringLiteral("quit: %1 received").arg(signalName(run->then));
                if (fault.isEmpty() && hupAsks && !run->app.log().contains(second))
                    fault = QStringLiteral("no \"%1\" in the log").arg(second);
            }
            if (!fault.isEmpty())
                failures << QStringLiteral("%1 (%2): %3").arg(run->name(), run->app.pids.join(QLatin1Char(',')), fault);
        }
        qInfo().noquote() << "quits took (ms):" << quits.join(QLatin1Char(' '));
        qInfo().noquote() << "leave reports began:" << moments.join(QStringLiteral("; "));
        return failures;
    }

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
        // rest.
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
        // orderly end too.
        for (const auto &[first, then] : {std::pair(SIGTERM, SIGHUP), std::pair(SIGHUP, SIGTERM)}) {
            auto run = std::make_unique<SignalRun>();
            run->signal = first;
            run->then = then;
            run->atMs = 250;
            run->app.pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
            runs.push_back(std::move(run));
        }
        const QStringList failures = run(runs);
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs:\n").arg(failures.size()).arg(runs.size())
                                                + failures.join(QLatin1Char('\n'))));
    }

    void slowLeaveReports()
    {
        // Started with SIGHUP ignored, as under nohup: it stays ignored, and
        // the log says so.
        std::vector<std::unique_ptr<SignalRun>> runs;
        const auto add = [&runs](int signal, int then, bool thenAtLeave, const QStringList &pids) {
            auto run = std::make_unique<SignalRun>();
            run->signal = signal;
            run->then = then;
            run->thenAtLeave = thenAtLeave;
            run->atMs = 250;
            run->hupIgnored = true;
            run->app.pids = pids;
            runs.push_back(std::move(run));
        };
        const QStringList slow{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
        // Two seconds of leave reports, all sent.
        add(SIGTERM, 0, false, slow);
        add(SIGHUP, SIGTERM, false, slow);
        // A user who will not wait: the second ends it in the middle of them.
        add(SIGTERM, SIGTERM, true, slow);
        add(SIGINT, SIGINT, true, slow);
        // Given up once it sent nothing for a while; the mouse's still go.
        add(SIGTERM, 0, false, QStringList{QStringLiteral("0110"), QStringLiteral("0201")});
        runs.back()->hangs = true;
        qputenv("QUOR_SIM_SLOW", SlowLeave);
        std::signal(SIGHUP, SIG_IGN);
        QStringList failures = run(runs);
        std::signal(SIGHUP, SIG_DFL);
        qunsetenv("QUOR_SIM_SLOW");
        for (const auto &run : runs) {
            const QString log = run->app.log();
            QString fault;
            if (!run->app.stopped.isEmpty())
                continue;
            if (!log.contains(QLatin1String("quit signals: SIGHUP ignored since the start")))
                fault = QStringLiteral("no word of the ignored SIGHUP in the log");
            else if (log.contains(QLatin1String("quit: SIGHUP received")))
                fault = QStringLiteral("the ignored SIGHUP was received");
            else if (run->signal == SIGHUP && !log.contains(QLatin1String("quit: SIGTERM received")))
                fault = QStringLiteral("no \"quit: SIGTERM received\" in the log");
            if (run->app.pids.contains(QLatin1String("0110")) && fault.isEmpty()) {
                // It gets zones 02 and 03 as it is taken over too.
                const int first = reportsOf(run->app, QStringLiteral("0110"), "0003198800");
                const int second = reportsOf(run->app, QStringLiteral("0110"), "0003198801");
                if (first != 1 || second != 0)
                    fault = QStringLiteral("the hanging keyboard got %1 first and %2 second leave reports, not the "
                                           "first alone")
                                .arg(first)
                                .arg(second);
                else if (!log.contains(QLatin1String("sent nothing for")))
                    fault = QStringLiteral("no word of the keyboard given up in the log");
            }
            if (!fault.isEmpty())
                failures << QStringLiteral("%1 (%2): %3").arg(run->name(), run->app.pids.join(QLatin1Char(',')), fault);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs:\n").arg(failures.size()).arg(runs.size())
                                                + failures.join(QLatin1Char('\n'))));
    }

    // Reports each taken slowly, more of them than the quit's whole wait
    // allows: it ends at that bound, logged, with status 0.
    void leaveReportsCutAtTheQuitsCeiling()
    {
        std::vector<std::unique_ptr<SignalRun>> runs;
        runs.push_back(std::make_unique<SignalRun>());
        SignalRun &cut = *runs.back();
        cut.signal = SIGTERM;
        cut.atMs = 250;
        cut.hangs = true;
        cut.app.pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201")};
        qputenv("QUOR_SIM_SLOW", "0140:00031988:700");
        qputenv("QUOR_SIM_QUIT_CEILING_MS", "1000");
        const QStringList failures = run(runs);
        qunsetenv("QUOR_SIM_SLOW");
        qunsetenv("QUOR_SIM_QUIT_CEILING_MS");
        if (!cut.app.stopped.isEmpty())
            QSKIP(qPrintable(cut.app.stopped));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY2(cut.app.log().contains(QLatin1String("quit: the workers not done after 1000 ms in all; that of")),
                 qPrintable(cut.app.log().right(2000)));
        // Four at 700 ms each take longer than the bound.
        QVERIFY(reportsOf(cut.app, QStringLiteral("0140")) < 4);
    }
};

QUOR_TEST_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
