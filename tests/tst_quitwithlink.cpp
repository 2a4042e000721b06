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

#include <QElapsedTimer>
#include <QFile>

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
    qint64 endedMs = 0;   // after the start, as the test saw it
    QElapsedTimer clock;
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
                run->app.clicks << QStringLiteral("%1:btnQuit").arg(run->clickMs + run->quitAfterMs);
            runs.push_back(std::move(run));
        }

        QStringList failures;
        QStringList leaveMoments;
        for (size_t first = 0; first < runs.size(); first += AtOnce) {
            const size_t end = qMin(runs.size(), first + AtOnce);
            for (size_t r = first; r < end; ++r) {
                runs[r]->app.start();
                runs[r]->clock.start();
                QVERIFY2(runs[r]->app.process.waitForStarted(int(QuorTest::speedLimitMs(30000))),
                         qPrintable(runs[r]->app.process.errorString()));
            }
            const auto allEnded = [&] {
                bool ended = true;
                for (size_t r = first; r < end; ++r) {
                    LinkRun &run = *runs[r];
                    if (run.app.process.state() == QProcess::NotRunning)
                        continue;
                    ended = false;
                    run.endedMs = run.clock.elapsed();
                    // The handler has started once its browser is there.
                    if (run.bySignal && !run.signalSent && QFile::exists(run.browserPidFile())
                        && run.clock.elapsed() >= run.clickMs + run.quitAfterMs) {
                        ::kill(pid_t(run.app.process.processId()), SIGTERM);
                        run.signalSent = true;
                    }
                }
                return ended;
            };
            QTRY_VERIFY_WITH_TIMEOUT(allEnded(), int(QuorTest::speedLimitMs(90000)));
            for (size_t r = first; r < end; ++r) {
                LinkRun &run = *runs[r];
                QString fault = run.app.verdict(leaveMoments);
                // The handler writes the browser's pid soon after its start,
                // which may come after a quit in the same instant.
                QFile pidFile(run.browserPidFile());
                QElapsedTimer wait;
                wait.start();
                while (pidFile.size() == 0 && wait.elapsed() < QuorTest::speedLimitMs(10000))
                    QTest::qWait(20);
                const pid_t browser = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toInt()) : 0;
                if (browser > 0)
                    browsers << browser;
                const QString log = run.app.log();
                const qint64 quitTookMs = run.endedMs - run.clickMs - run.quitAfterMs;
                if (!fault.isEmpty()) {
                } else if (quitTookMs > QuorTest::speedLimitMs(15000)) {
                    fault = QStringLiteral("ended %1 ms after the quit").arg(quitTookMs);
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
                    failures << QStringLiteral("%1 (%2): %3").arg(run.name(), run.app.pids.join(QLatin1Char(',')), fault);
            }
        }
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
