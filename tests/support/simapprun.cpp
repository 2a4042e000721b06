#include "simapprun.h"

#include "speedlimit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTest>

#include <utility>

#ifndef QUOR_WHOLE_PROGRAM_TIMEOUT_S
#error "the build sets QUOR_WHOLE_PROGRAM_TIMEOUT_S (tests/CMakeLists.txt)"
#endif

namespace QuorTest {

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

} // namespace

void SimAppRun::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Each run its own single-instance lock.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (fixtureCatalogue)
        env.insert(QStringLiteral("QUOR_SIM_CATALOGUE"), QStringLiteral("fixture"));
    else
        env.remove(QStringLiteral("QUOR_SIM_CATALOGUE"));
    if (!pathFirst.isEmpty())
        env.insert(QStringLiteral("PATH"), pathFirst + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    if (answerLimitMs > 0)
        env.insert(QStringLiteral("QUOR_SIM_ANSWER_MS"), QString::number(answerLimitMs));
    QStringList devices;
    for (const QString &pid : qAsConst(pids)) {
        const QString kind = pid == QLatin1String("0201")   ? QStringLiteral("mouse")
                             : pid == QLatin1String("0301") ? QStringLiteral("headset")
                                                            : QStringLiteral("keyboard");
        devices << kind + QLatin1Char(':') + pid;
    }
    env.insert(QStringLiteral("QUOR_SIM_DEVICES"), devices.join(QLatin1Char(',')));
    env.insert(QStringLiteral("QUOR_SIM_CLICKS"), clicks.join(QLatin1Char(',')));
    env.insert(QStringLiteral("QUOR_SIM_TRANSCRIPT"), transcript());
    process.setProcessEnvironment(env);
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                     [this] { endedAtMs = QDateTime::currentMSecsSinceEpoch(); });
    startedAtMs = QDateTime::currentMSecsSinceEpoch();
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestro-quor-engine-sim"), QStringList());
}

bool SimAppRun::settingUp() const
{
    return QFile::exists(transcript());
}

bool SimAppRun::handedOver() const
{
    QFile file(transcript());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(" start-up over\n");
}

QString SimAppRun::verdict(QStringList &moments) const
{
    if (!stopped.isEmpty())
        return stopped;
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("not started: ") + process.errorString();
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("ended by a signal");
    if (process.exitCode() != 0)
        return QStringLiteral("exit status %1").arg(process.exitCode());
    QFile file(transcript());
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
    for (const QString &pid : qAsConst(pids)) {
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

QString SimAppRun::log() const
{
    // One file an hour, in the order of their names.
    QString text;
    const QDir logs(dataFolder() + QStringLiteral("/xml"));
    for (const QFileInfo &info : logs.entryInfoList({QStringLiteral("log(*).txt")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

qint64 SimAppRun::loggedAtMs(const QString &text) const
{
    // "<level:> yyyy.MM.dd hh:mm:ss.zzz [file-->line] message"
    const QStringList lines = log().split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (!line.contains(text))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int day = fields.value(0).endsWith(QLatin1Char(':')) ? 1 : 0;
        const QDateTime at = QDateTime::fromString(fields.value(day) + QLatin1Char(' ') + fields.value(day + 1),
                                                   QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz"));
        if (at.isValid())
            return at.toMSecsSinceEpoch();
    }
    return -1;
}

QString SimAppRun::quitVerdict(const QString &askedText, QStringList &took) const
{
    const qint64 askedAtMs = loggedAtMs(askedText);
    if (askedAtMs < 0 || endedAtMs == 0) {
        took << QStringLiteral("-");
        return QStringLiteral("no \"%1\" in the log").arg(askedText);
    }
    const qint64 ms = endedAtMs - askedAtMs;
    took << QString::number(ms);
    // The devices' leave reports and the quit's bounded waits take well
    // under a second.
    if (ms > speedLimitMs(15000))
        return QStringLiteral("ended %1 ms after the quit").arg(ms);
    return QString();
}

qint64 SimAppRun::outputSize() const
{
    qint64 size = QFileInfo(transcript()).size();
    const QDir logs(dataFolder() + QStringLiteral("/xml"));
    for (const QFileInfo &file : logs.entryInfoList({QStringLiteral("log(*).txt")}, QDir::Files))
        size += file.size();
    return size;
}

namespace {

// How long a program has written nothing, less the time a loaded machine
// kept it from a CPU meanwhile: the most any one of its threads waited on a
// run queue. A program that waits on itself (a deadlock, a stopped process)
// has no thread waiting there, and its silence counts in full.
class Silence
{
public:
    explicit Silence(qint64 pid)
        : tasks(QStringLiteral("/proc/%1/task").arg(pid))
    {
        sinceLook.start();
    }

    // Since the output last moved; `size` is the output's size now.
    qint64 lookMs(qint64 size)
    {
        const QHash<QString, qint64> waits = cpuWaitsNs();
        const qint64 wallMs = sinceLook.restart();
        if (size != lastSize) {
            lastSize = size;
            silentMs = 0;
        } else {
            qint64 mostNs = 0;
            for (auto it = waits.cbegin(); it != waits.cend(); ++it)
                mostNs = qMax(mostNs, it.value() - lastWaits.value(it.key()));
            silentMs += qMax<qint64>(0, wallMs - mostNs / 1000000);
        }
        lastWaits = waits;
        return silentMs;
    }

    qint64 sinceLookMs() const { return sinceLook.elapsed(); }

private:
    QHash<QString, qint64> cpuWaitsNs() const
    {
        QHash<QString, qint64> waits;
        for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            waits.insert(thread, cpuWaitNs(tasks.filePath(thread + QStringLiteral("/schedstat"))));
        return waits;
    }

    QDir tasks;
    QElapsedTimer sinceLook;
    QHash<QString, qint64> lastWaits;
    qint64 lastSize = -1;
    qint64 silentMs = 0;
};

} // namespace

QDeadlineTimer SimAppRuns::wholeTestDeadline()
{
    // The margin holds the stacks of a run found silent at the last moment,
    // and the verdicts.
    return QDeadlineTimer(QUOR_WHOLE_PROGRAM_TIMEOUT_S * 1000 - speedLimitMs(60000));
}

SimAppRuns::SimAppRuns(QDeadlineTimer deadline)
    : silenceMs(speedLimitMs(30000))
    , stacksLimitMs(speedLimitMs(40000))
    , deadline(deadline)
{
}

void SimAppRuns::runAll(const std::vector<SimAppRun *> &runs, int atOnce, const std::function<void(size_t)> &look)
{
    std::vector<std::pair<size_t, Silence>> running;
    size_t next = 0;
    for (;;) {
        while (int(running.size()) < atOnce && next < runs.size() && !deadline.hasExpired()) {
            runs[next]->start();
            running.emplace_back(next, Silence(runs[next]->process.processId()));
            ++next;
        }
        for (auto it = running.begin(); it != running.end();) {
            SimAppRun &run = *runs[it->first];
            if (run.process.state() == QProcess::NotRunning) {
                it = running.erase(it);
                continue;
            }
            if (look)
                look(it->first);
            // The threads' statistics are read twice a second, not at every look.
            Silence &silence = it->second;
            const qint64 silentMs = silence.sinceLookMs() >= 500 ? silence.lookMs(run.outputSize()) : 0;
            if (silentMs > silenceMs) {
                qInfo().noquote() << QStringLiteral("run %1 (pid %2) wrote nothing for %3 ms (not counting its waits "
                                                    "for a CPU); its stacks:")
                                         .arg(it->first)
                                         .arg(run.process.processId())
                                         .arg(silentMs);
                takeStacks(run);
                run.stopped = QStringLiteral("stalled: no new log or transcript line for %1 s (its stacks are in the "
                                             "test's output)")
                                  .arg(silentMs / 1000.0, 0, 'f', 1);
                run.process.kill();
                run.process.waitForFinished(int(speedLimitMs(10000)));
            }
            ++it;
        }
        if (running.empty() && next == runs.size())
            return;
        if (deadline.hasExpired()) {
            for (const auto &watched : running) {
                SimAppRun &run = *runs[watched.first];
                run.stopped = QStringLiteral("still running at the test's deadline, %1 s after its start")
                                  .arg((QDateTime::currentMSecsSinceEpoch() - run.startedAtMs) / 1000);
                run.process.kill();
                run.process.waitForFinished(int(speedLimitMs(10000)));
            }
            for (; next < runs.size(); ++next)
                runs[next]->stopped = QStringLiteral("not started: the test's deadline had passed");
            return;
        }
        QTest::qWait(50);
    }
}

void SimAppRuns::takeStacks(SimAppRun &run) const
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty()) {
        run.stacks = QStringLiteral("no stacks: gdb is not installed");
        qInfo().noquote() << run.stacks;
        return;
    }
    QProcess debugger;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DEBUGINFOD_URLS"));   // nothing fetched from the network
    debugger.setProcessEnvironment(env);
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(gdb, {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-iex"),
                         QStringLiteral("set debuginfod enabled off"), QStringLiteral("-p"),
                         QString::number(run.process.processId()), QStringLiteral("-ex"),
                         QStringLiteral("thread apply all bt")});
    const bool done = debugger.waitForFinished(int(stacksLimitMs));
    if (!done) {
        debugger.kill();
        debugger.waitForFinished();
    }
    run.stacks = QString::fromLocal8Bit(debugger.readAll());
    if (debugger.error() == QProcess::FailedToStart)
        run.stacks = QStringLiteral("no stacks: gdb did not start: ") + debugger.errorString();
    else if (!done)
        run.stacks += QStringLiteral("\n(gdb stopped after %1 ms)").arg(stacksLimitMs);
    qInfo().noquote() << run.stacks;
}

} // namespace QuorTest
