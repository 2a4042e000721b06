// The whole program quit with simulated devices plugged in, at many moments:
// while the pages take the devices over and send their first reports, and
// once everything is at rest. Every run must end normally, and every device
// a manager served must have received its leave reports whole, as the last
// reports of its transcript: the workers that send them must not be cut off
// by the end of the program, nor still run while the program's libraries go.

#include "quortest.h"
#include "speedlimit.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// What a device is sent as its manager lets it go, in the transcript's form
// (the first 16 bytes in hex).
QStringList leaveReports(const QString &pid)
{
    QStringList heads;
    const int count = pid == QLatin1String("0201") ? 1 : pid == QLatin1String("0301") ? 0 : 4;
    for (int i = 0; i < count; ++i)
        heads << QStringLiteral("00031988%1").arg(i, 2, 10, QLatin1Char('0')).leftJustified(32, QLatin1Char('0'));
    return heads;
}

// The query every device is sent as it is opened, before any manager serves it.
const QString InfoQuery = QStringLiteral("0003038f000000000000000000000000");

struct Run
{
    int quitAtMs = 0;
    QStringList pids;
    QTemporaryDir home;
    QProcess process;
    QString transcript() const { return home.filePath(QStringLiteral("transcript.txt")); }
};

void start(Run &run)
{
    const QString data = run.home.filePath(QStringLiteral("data"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), run.home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), run.home.filePath(QStringLiteral("config")));
    // Each run its own single-instance lock.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUOR_SIM_CATALOGUE"), QStringLiteral("fixture"));
    QStringList devices;
    for (const QString &pid : qAsConst(run.pids)) {
        const QString kind = pid == QLatin1String("0201")   ? QStringLiteral("mouse")
                             : pid == QLatin1String("0301") ? QStringLiteral("headset")
                                                            : QStringLiteral("keyboard");
        devices << kind + QLatin1Char(':') + pid;
    }
    env.insert(QStringLiteral("QUOR_SIM_DEVICES"), devices.join(QLatin1Char(',')));
    // The title bar's Quit button: the offscreen platform has no tray.
    env.insert(QStringLiteral("QUOR_SIM_CLICKS"), QStringLiteral("%1:btnQuit").arg(run.quitAtMs));
    env.insert(QStringLiteral("QUOR_SIM_TRANSCRIPT"), run.transcript());
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.process.setStandardOutputFile(QProcess::nullDevice());
    run.process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestro-quor-engine-sim"),
                      QStringList());
}

// Checks one ended run; empty when it holds, else what went wrong.
QString verdict(Run &run, QStringList &moments)
{
    if (run.process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("ended by a signal");
    if (run.process.exitCode() != 0)
        return QStringLiteral("exit status %1").arg(run.process.exitCode());
    QFile file(run.transcript());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("no transcript");
    QHash<QString, QStringList> sent;
    qint64 handedOverMs = -1;
    qint64 firstLeaveMs = -1;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.value(1) == QLatin1String("start-up")) {
            handedOverMs = fields.value(0).toLongLong();
            continue;
        }
        if (fields.value(2).startsWith(QLatin1String("0003198800")) && firstLeaveMs < 0)
            firstLeaveMs = fields.value(0).toLongLong();
        sent[fields.value(1)] << fields.value(2);
    }
    moments << (handedOverMs < 0 ? QStringLiteral("before the hand-over")
                                 : QStringLiteral("%1 ms after it").arg(firstLeaveMs - handedOverMs));
    for (const QString &pid : qAsConst(run.pids)) {
        QStringList reports = sent.value(pid);
        reports.removeAll(InfoQuery);
        if (reports.isEmpty())
            continue; // no manager served it yet
        const QStringList leave = leaveReports(pid);
        if (reports.mid(reports.size() - leave.size()) != leave)
            return QStringLiteral("%1 ended with %2").arg(pid, reports.mid(reports.size() - 4).join(QLatin1Char(' ')));
    }
    return QString();
}

} // namespace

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
        std::vector<std::unique_ptr<Run>> runs;
        for (int i = 0; i < Runs; ++i) {
            auto run = std::make_unique<Run>();
            run->quitAtMs = 800 + i * 200;
            run->pids = QStringList{QStringLiteral("0140"), QStringLiteral("0201"), QStringLiteral("0301")};
            if (i % 2)
                run->pids << QStringLiteral("0110");
            runs.push_back(std::move(run));
        }
        QStringList failures;
        QStringList moments;
        for (int first = 0; first < Runs; first += AtOnce) {
            for (int i = first; i < first + AtOnce; ++i)
                start(*runs[i]);
            for (int i = first; i < first + AtOnce; ++i) {
                Run &run = *runs[i];
                QVERIFY2(run.process.error() != QProcess::FailedToStart, qPrintable(run.process.errorString()));
                // A start-up on a busy machine, the quit and the leave reports.
                QVERIFY2(run.process.waitForFinished(int(QuorTest::speedLimitMs(90000))),
                         qPrintable(QStringLiteral("quit at %1 ms: still running").arg(run.quitAtMs)));
                const QString fault = verdict(run, moments);
                if (!fault.isEmpty())
                    failures << QStringLiteral("quit at %1 ms (%2): %3")
                                    .arg(run.quitAtMs)
                                    .arg(run.pids.join(QLatin1Char(',')), fault);
            }
        }
        qInfo().noquote() << "leave reports began:" << moments.join(QStringLiteral("; "));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs:\n").arg(failures.size()).arg(Runs)
                                                + failures.join(QLatin1Char('\n'))));
    }
};

QUOR_TEST_MAIN(TestQuitWithDevices)
#include "tst_quitwithdevices.moc"
