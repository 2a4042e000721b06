// The whole program quit with simulated devices plugged in, at many moments:
// while the pages take the devices over and send their first reports, and
// once everything is at rest. Every run must end normally, and every device
// a manager served must have received its leave reports whole, as the last
// reports of its transcript: the workers that send them must not be cut off
// by the end of the program, nor still run while the program's libraries go.

#include "quortest.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <memory>
#include <vector>

class TestQuitWithDevices : public QObject
{
    Q_OBJECT

private slots:
    void quitsWithLeaveReportsWhole()
    {
        // A keyboard, a mouse and a headset, a second keyboard in every other
        // run; quit from before the start-up hands the devices over, through
        // the take-overs and first reports, to a program at rest. Four at a
        // time keep the whole test short.
        constexpr int Runs = 16;
        constexpr int AtOnce = 4;
        std::vector<std::unique_ptr<QuorTest::SimAppRun>> runs;
        for (int i = 0; i < Runs; ++i) {
            auto run = std::make_unique<QuorTest::SimAppRun>();
            // The title bar's Quit button: the offscreen platform has no tray.
            run->clicks << QStringLiteral("%1:btnQuit").arg(800 + i * 200);
            run->pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
            if (i % 2)
                run->pids << QStringLiteral("0110");
            runs.push_back(std::move(run));
        }
        QuorTest::SimAppRuns runner;
        std::vector<QuorTest::SimAppRun *> started;
        for (const auto &run : runs)
            started.push_back(run.get());
        runner.runAll(started, AtOnce);
        QStringList failures;
        QStringList moments;
        QStringList quits;
        for (const auto &run : runs) {
            QString fault = run->verdict(moments);
            if (fault.isEmpty())
                fault = run->quitVerdict(QStringLiteral("simulated devices: click btnQuit"), quits);
            if (!fault.isEmpty())
                failures << QStringLiteral("%1 (%2): %3")
                                .arg(run->clicks.join(QLatin1Char(',')), run->pids.join(QLatin1Char(',')), fault);
        }
        qInfo().noquote() << "quits took (ms):" << quits.join(QLatin1Char(' '));
        qInfo().noquote() << "leave reports began:" << moments.join(QStringLiteral("; "));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs:\n").arg(failures.size()).arg(Runs)
                                                + failures.join(QLatin1Char('\n'))));
    }
};

QUOR_TEST_MAIN(TestQuitWithDevices)
#include "tst_quitwithdevices.moc"
