// The whole program quit, with simulated devices plugged in, while the
// desktop's URL handler started by the store button still runs, as
// `xdg-open` does where it keeps the browser in the foreground. At every
// moment, before and after the handler's answer time, by the Quit button or
// by SIGTERM: the program ends by itself with status 0, tells nobody that no
// browser was found, lets its devices go as any quit does, and leaves the
// browser running.

#include "quortest.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// The handler's answer time in these runs.
constexpr int AnswerMs = 1000;

struct LinkRun
{
    int clickMs = 0;
    int quitAfterMs = 0;
    bool bySignal = false;
    bool signalSent = false;
    qint64 clickedAtMs = -1;   // the store click's log line, wall-clock
    QuorTest::SimAppRun app;

    QString name() const
    {
        return QStringLiteral("store at %1 ms, %2 %3 ms later")
            .arg(clickMs)
            .arg(bySignal ? QStringLiteral("SIGTERM") : QStringLiteral("Quit"))
            .arg(quitAfterMs);
    }
    QString browserPidFile() const { return app.home.filePath(QStringLiteral("browser.pid")); }
};

// Running, and not only a zombie.
bool alive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && line.at(state) != 'Z';
}

} // namespace

class TestQuitWithLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(bin.isValid());
        // A "browser" that stays in the foreground: its pid goes to the
        // run's home, and the handler waits for it.
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 600 &\necho $! > \"$HOME/browser.pid\"\nwait\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    void cleanupTestCase()
    {
        for (const pid_t pid : qAsConst(browsers))
            ::kill(pid, SIGTERM);
    }

    void quitWhileHandlerRuns()
    {
        constexpr int AtOnce = 4;
        const struct
        {
            int clickMs;
            int quitAfterMs;
            bool bySignal;
        } moments[] = {{1000, 0, false},    {1500, 20, false},  {2000, 150, false},  {2500, 600, false},
                       {1200, 1500, false}, {3000, 2500, false}, {1500, 0, true},    {2000, 300, true},
                       {2500, 1600, true},  {1800, 60, false},   {2200, 900, false}, {3000, 10, true}};
        std::vector<std::unique_ptr<LinkRun>> runs;
        int i = 0;
        for (const auto &moment : moments) {
            auto run = std::make_unique<LinkRun>();
            run->clickMs = moment.clickMs;
            run->quitAfterMs = moment.quitAfterMs;
            run->bySignal = moment.bySignal;
            run->app.pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
            if (i++ % 2)
                run->app.pids << QStringLiteral("0110");
            run->app.pathFirst = bin.path();
            run->app.answerLimitMs = AnswerMs;
            run->app.clicks << QStringLiteral("%1:btnMall").arg(run->clickMs);
            if (!run->bySignal)
                run->app.clicks << QStringLiteral("+%1:btnQuit").arg(run->quitAfterMs);
            runs.push_back(std::move(run));
        }

        // SIGTERM goes quitAfterMs after the store click, once the handler
        // has started (its browser is there).
        const auto look = [&runs](size_t r) {
            LinkRun &run = *runs[r];
            if (!run.bySignal || run.signalSent)
                return;
            if (run.clickedAtMs < 0)
                run.clickedAtMs = run.app.loggedAtMs(QStringLiteral("simulated devices: click btnMall"));
            if (run.clickedAtMs >= 0 && QFile::exists(run.browserPidFile())
                && QDateTime::currentMSecsSinceEpoch() >= run.clickedAtMs + run.quitAfterMs) {
                ::kill(pid_t(run.app.process.processId()), SIGTERM);
                run.signalSent = true;
            }
        };
        QuorTest::SimAppRuns runner;
        std::vector<QuorTest::SimAppRun *> apps;
        for (const auto &run : runs)
            apps.push_back(&run->app);
        runner.runAll(apps, AtOnce, look);
        // The handler writes the browser's pid soon after its start, which
        // may come after a quit in the same instant.
        static_cast<void>(QTest::qWaitFor(
            [&runs] {
                return std::all_of(runs.cbegin(), runs.cend(),
                                   [](const auto &run) { return QFileInfo(run->browserPidFile()).size() > 0; });
            },
            int(qMin(QuorTest::speedLimitMs(10000), qMax<qint64>(0, runner.deadline.remainingTime())))));

        QStringList failures;
        QStringList leaveMoments;
        QStringList quits;
        for (const auto &run : runs) {
            QString fault = run->app.verdict(leaveMoments);
            QFile pidFile(run->browserPidFile());
            const pid_t browser = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toInt()) : 0;
            if (browser > 0)
                browsers << browser;
            const QString log = run->app.log();
            if (fault.isEmpty())
                fault = run->app.quitVerdict(run->bySignal ? QStringLiteral("quit: SIGTERM received")
                                                           : QStringLiteral("simulated devices: click btnQuit"),
                                             quits);
            if (!fault.isEmpty()) {
            } else if (browser <= 0) {
                fault = QStringLiteral("the handler never started its browser");
            } else if (!alive(browser)) {
                fault = QStringLiteral("the browser was ended with the program");
            } else {
                for (const char *told : {"no web browser opened", "URL handler found nothing",
                                         "URL handler did not run", "QWidget:", "QProcess:"}) {
                    if (log.contains(QLatin1String(told)))
                        fault = QStringLiteral("logged \"%1\"").arg(QLatin1String(told));
                }
            }
            if (!fault.isEmpty())
                failures << QStringLiteral("%1 (%2): %3").arg(run->name(), run->app.pids.join(QLatin1Char(',')), fault);
        }
        qInfo().noquote() << "quits took (ms):" << quits.join(QLatin1Char(' '));
        qInfo().noquote() << "leave reports began:" << leaveMoments.join(QStringLiteral("; "));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs:\n").arg(failures.size()).arg(runs.size())
                                                + failures.join(QLatin1Char('\n'))));
    }

private:
    QTemporaryDir bin;
    QList<pid_t> browsers;   // ended when the test ends
};

QUOR_TEST_MAIN(TestQuitWithLink)
#include "tst_quitwithlink.moc"
