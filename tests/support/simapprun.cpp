#include "simapprun.h"

#include "speedlimit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/wait.h>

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

SimAppProcess::~SimAppProcess()
{
    // A run the test left running (a failed check) is ended like any other,
    // without QProcess's wait for it.
    if (state() != NotRunning) {
        end();
        if (state() != NotRunning)
            waitForFinished(int(speedLimitMs(10000)));
    }
}

qint64 SimAppProcess::tracerPid() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
    if (processId() <= 0 || !status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // Read whole: a file of /proc has no size to tell its end by.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong();
    }
    return 0;
}

void SimAppProcess::end()
{
    const pid_t pid = pid_t(processId());
    if (pid <= 0)
        return;
    if (tracerPid() == 0) {
        ::kill(pid, SIGKILL);
        return;
    }
    // QProcess learns of a child's end through its notifiers, and then
    // reaps it with a wait that, for a traced child, lasts until the tracer
    // lets it go. Silenced first, so the event loop never makes that wait.
    for (QSocketNotifier *notifier : findChildren<QSocketNotifier *>())
        notifier->setEnabled(false);
    ::kill(pid, SIGKILL);
    setProcessState(NotRunning);
    // Reaped now if its tracer has let it go already; else it stays a zombie
    // of this process until the tracer does and this process ends.
    siginfo_t info = {};
    waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG);
}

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
    if (!bootId.isEmpty())
        env.insert(QStringLiteral("QUOR_SIM_BOOT_ID"), bootId);
    if (!realSyncs)
        env.insert(QStringLiteral("QUOR_SIM_SYNCS"), QStringLiteral("skip"));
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
    // As QProcess reaps it, or as the runner lets go of a traced one.
    QObject::connect(&process, &QProcess::stateChanged, [this](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning && endedAtMs == 0)
            endedAtMs = QDateTime::currentMSecsSinceEpoch();
    });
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

Silence::Silence(qint64 pid)
    : tasks(QStringLiteral("/proc/%1/task").arg(pid))
{
    sinceLook.start();
}

qint64 Silence::lookMs(qint64 size)
{
    const Threads now = threads();
    const qint64 wallMs = sinceLook.restart();
    if (size != lastSize) {
        lastSize = size;
        silentMs = 0;
        diskWaitMs = 0;
    } else {
        qint64 mostNs = 0;
        for (auto it = now.cpuWaitsNs.cbegin(); it != now.cpuWaitsNs.cend(); ++it)
            mostNs = qMax(mostNs, it.value() - lastWaits.value(it.key()));
        const qint64 cpuMs = qBound<qint64>(0, mostNs / 1000000, wallMs / 2);
        // Waits for the disk are seen only at the looks: one at either end
        // of the time between them counts for all of it.
        qint64 diskMs = 0;
        if (now.onDisk || lastOnDisk) {
            diskMs = qBound<qint64>(0, diskWaitCapMs - diskWaitMs, wallMs);
            diskWaitMs += diskMs;
        }
        silentMs += wallMs - qMax(cpuMs, diskMs);
    }
    lastWaits = now.cpuWaitsNs;
    lastOnDisk = now.onDisk;
    return silentMs;
}

Silence::Threads Silence::threads() const
{
    Threads threads;
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        threads.cpuWaitsNs.insert(thread, cpuWaitNs(tasks.filePath(thread + QStringLiteral("/schedstat"))));
        // "tid (name) S ...": the state follows the name, which may hold
        // spaces and parentheses itself.
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.read(512);
            const int nameEnd = line.lastIndexOf(')');
            if (nameEnd > 0 && line.mid(nameEnd + 1).trimmed().startsWith('D'))
                threads.onDisk = true;
        }
    }
    return threads;
}

QDeadlineTimer SimAppRuns::wholeTestDeadline()
{
    return QuorTest::wholeTestDeadline();
}

SimAppRuns::SimAppRuns(QDeadlineTimer deadline)
    : silenceMs(speedLimitMs(30000))
    , stacksLimitMs(speedLimitMs(40000))
    , debugger(QStandardPaths::findExecutable(QStringLiteral("gdb")))
    , deadline(deadline)
{
}

namespace {

// A run the runner looks at: started, and not yet seen to end.
struct Watched
{
    Watched(size_t index, qint64 pid)
        : index(index)
        , silence(pid)
    {
    }

    size_t index;
    Silence silence;
    // Once the runner ends it (a stall, the deadline): gdb over its stacks,
    // while it runs, and how long it may.
    std::unique_ptr<QProcess> gdb;
    QDeadlineTimer gdbDeadline;
    bool gdbKilled = false;
    // Sent its SIGKILL, and how long it is given to be reaped.
    bool ended = false;
    QDeadlineTimer reapDeadline;
};

// Starts gdb over the run's stacks beside the other runs, or says why there
// are none: no gdb, or another tracer already holds the run (a debugger);
// gdb could not attach then.
void startStacks(const SimAppRuns &runs, SimAppRun &run, Watched &watched)
{
    const qint64 tracer = run.process.tracerPid();
    if (tracer > 0) {
        QFile name(QStringLiteral("/proc/%1/comm").arg(tracer));
        run.stacks = QStringLiteral("no stacks: traced by pid %1 (%2)")
                         .arg(tracer)
                         .arg(name.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(name.readAll().trimmed())
                                                             : QStringLiteral("gone"));
        return;
    }
    if (runs.debugger.isEmpty()) {
        run.stacks = QStringLiteral("no stacks: gdb is not installed");
        return;
    }
    watched.gdb = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DEBUGINFOD_URLS"));   // nothing fetched from the network
    watched.gdb->setProcessEnvironment(env);
    watched.gdb->setProcessChannelMode(QProcess::MergedChannels);
    watched.gdb->start(runs.debugger, {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-iex"),
                                       QStringLiteral("set debuginfod enabled off"), QStringLiteral("-p"),
                                       QString::number(run.process.processId()), QStringLiteral("-ex"),
                                       QStringLiteral("thread apply all bt")});
    watched.gdbDeadline = QDeadlineTimer(runs.stacksLimitMs);
}

// Whether gdb is done with the run's stacks: it ended, failed to start or
// ran out of time (then it is ended, and what it printed kept).
bool stacksDone(const SimAppRuns &runs, SimAppRun &run, Watched &watched)
{
    QProcess &gdb = *watched.gdb;
    const bool failedToStart = gdb.error() == QProcess::FailedToStart;
    if (!failedToStart && gdb.state() != QProcess::NotRunning) {
        if (!watched.gdbDeadline.hasExpired())
            return false;
        // Its end, which the event loop sees, detaches it from the run.
        gdb.kill();
        watched.gdbKilled = true;
        return false;
    }
    run.stacks = QString::fromLocal8Bit(gdb.readAll());
    if (failedToStart)
        run.stacks = QStringLiteral("no stacks: gdb did not start: ") + gdb.errorString();
    else if (watched.gdbKilled)
        run.stacks += QStringLiteral("\n(gdb stopped after %1 ms)").arg(runs.stacksLimitMs);
    return true;
}

} // namespace

void SimAppRuns::runAll(const std::vector<SimAppRun *> &runs, int atOnce, const std::function<void(size_t)> &look)
{
    std::vector<std::unique_ptr<Watched>> running;
    size_t next = 0;
    bool pastDeadline = false;
    // Ends the run with its verdict, its stacks taken first (gdb beside the
    // other runs).
    const auto endWithStacks = [&](Watched &watched, const QString &why) {
        SimAppRun &run = *runs[watched.index];
        run.stopped = why + QStringLiteral(" (its stacks are in the test's output)");
        startStacks(*this, run, watched);
    };
    for (;;) {
        while (!pastDeadline && int(running.size()) < atOnce && next < runs.size()) {
            runs[next]->start();
            running.push_back(std::make_unique<Watched>(next, runs[next]->process.processId()));
            ++next;
        }
        if (!pastDeadline && deadline.hasExpired()) {
            pastDeadline = true;
            for (const auto &watched : running) {
                SimAppRun &run = *runs[watched->index];
                if (!run.stopped.isEmpty() || run.process.state() == QProcess::NotRunning)
                    continue;
                qInfo().noquote() << QStringLiteral("run %1 (pid %2) still runs at the test's deadline; its stacks:")
                                         .arg(watched->index)
                                         .arg(run.process.processId());
                endWithStacks(*watched, QStringLiteral("still running at the test's deadline, %1 s after its start")
                                            .arg((QDateTime::currentMSecsSinceEpoch() - run.startedAtMs) / 1000));
            }
            for (; next < runs.size(); ++next)
                runs[next]->stopped = QStringLiteral("not started: the test's deadline had passed");
        }
        for (auto it = running.begin(); it != running.end();) {
            Watched &watched = **it;
            SimAppRun &run = *runs[watched.index];
            if (watched.gdb) {
                if (!stacksDone(*this, run, watched)) {
                    ++it;
                    continue;
                }
                qInfo().noquote() << QStringLiteral("run %1:\n").arg(watched.index) + run.stacks;
                watched.gdb.reset();
            } else if (!run.stopped.isEmpty() && !watched.ended && !run.stacks.isEmpty()) {
                qInfo().noquote() << QStringLiteral("run %1: ").arg(watched.index) + run.stacks;
            }
            if (run.process.state() == QProcess::NotRunning) {
                it = running.erase(it);
                continue;
            }
            if (!run.stopped.isEmpty()) {
                // Its verdict is given: ended, and let go of if it is not
                // reaped in time (a process the kernel holds up).
                if (!watched.ended) {
                    watched.ended = true;
                    watched.reapDeadline = QDeadlineTimer(speedLimitMs(10000));
                    run.process.end();
                } else if (watched.reapDeadline.hasExpired()) {
                    run.stopped += QStringLiteral("; not reaped %1 ms after its SIGKILL").arg(speedLimitMs(10000));
                    it = running.erase(it);
                    continue;
                }
                ++it;
                continue;
            }
            if (look)
                look(watched.index);
            // The threads' statistics are read twice a second, not at every look.
            const qint64 silentMs =
                watched.silence.sinceLookMs() >= 500 ? watched.silence.lookMs(run.outputSize()) : 0;
            if (silentMs > silenceMs) {
                qInfo().noquote() << QStringLiteral("run %1 (pid %2) wrote nothing for %3 ms (not counting its waits "
                                                    "for a CPU or the disk); its stacks:")
                                         .arg(watched.index)
                                         .arg(run.process.processId())
                                         .arg(silentMs);
                endWithStacks(watched, QStringLiteral("stalled: no new log or transcript line for %1 s")
                                           .arg(silentMs / 1000.0, 0, 'f', 1));
            }
            ++it;
        }
        if (running.empty() && (next == runs.size() || pastDeadline))
            return;
        QTest::qWait(50);
    }
}

} // namespace QuorTest
