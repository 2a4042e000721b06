#pragma once
// One run of the simulated-devices application (simapp/main.cpp) with
// devices plugged in, in a home folder of its own, and what a whole-program
// quit test checks afterwards: how it ended, and that every device a manager
// served received its leave reports whole as the last reports of its
// transcript. SimAppRuns runs many of them side by side within the test's
// time and under a watchdog.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace QuorTest {

// The program's process. Ending it never waits: a process that another
// program traces (a developer's debugger) may only be reaped once its tracer
// lets it go, and a wait for it would hold every other run meanwhile.
class SimAppProcess : public QProcess
{
public:
    ~SimAppProcess() override;
    // The pid of the process tracing it (/proc's TracerPid), 0 when none.
    qint64 tracerPid() const;
    // Sends SIGKILL. A traced process is let go of at once: taken as ended
    // (NotRunning, with no exit status) and reaped whenever its tracer allows;
    // any other is seen to end by the event loop, as every process is.
    void end();
};

struct SimAppRun
{
    // Product ids: 0201 a mouse, 0301 a headset, any other a keyboard.
    QStringList pids;
    // QUOR_SIM_CLICKS entries, "ms:objectName".
    QStringList clicks;
    // Folder put first on PATH (a stand-in desktop tool), if any.
    QString pathFirst;
    // How long the URL handler's answer is waited for; 0: the program's own.
    int answerLimitMs = 0;
    // The boot the program takes itself to run in; empty: the machine's.
    QString bootId;
    // The unpackings' syncs of the disk are taken as made, as in the
    // in-process tests: what reaches the disk is not what these runs check,
    // and beside other programs' large writes one sync can take many seconds.
    bool realSyncs = false;
    // The fixture catalogue copied in at the start; false: the data folder's
    // own, as the home holds it.
    bool fixtureCatalogue = true;
    QTemporaryDir home;
    SimAppProcess process;
    // Wall-clock milliseconds since the epoch (as the log's times): when it
    // was started, and when the test saw it end (0 until then): as it was
    // reaped, or as the runner let go of a traced one.
    qint64 startedAtMs = 0;
    qint64 endedAtMs = 0;
    // Why the runner ended it, when it did: a stall or the test's deadline.
    QString stopped;
    // Every thread's stacks, when the runner ended it, or why there are none.
    QString stacks;

    QString transcript() const { return home.filePath(QStringLiteral("transcript.txt")); }
    // The program's data folder.
    QString dataFolder() const { return home.filePath(QStringLiteral("data/Kestro/Quor Engine")); }
    // Started once the process has started; its stdout is dropped, its
    // stderr forwarded.
    void start();
    // The program is past its first steps: the devices are set up and the
    // transcript open, the window not yet built or just.
    bool settingUp() const;
    // The start-up has handed the devices to the pages, which take them over.
    bool handedOver() const;
    // Checks the ended run; empty when it holds, else what went wrong (first
    // of all, that it never started or that the runner ended it).
    // `moments` gets when the leave reports began.
    QString verdict(QStringList &moments) const;
    // Everything the program logged.
    QString log() const;
    // When the program logged its first line that holds `text`, in
    // wall-clock milliseconds since the epoch; -1 when it did not.
    qint64 loggedAtMs(const QString &text) const;
    // The quit asked at the first log line that holds `askedText` (its own
    // moment: the click or the signal as the program took it, however late a
    // loaded machine let it) ended the program within the limit; empty when
    // it did, else what went wrong. `took` gets its time in ms.
    QString quitVerdict(const QString &askedText, QStringList &took) const;
    // The transcript's and the log's bytes so far: it grows while the
    // program makes progress.
    qint64 outputSize() const;
};

// How long a program has written nothing, less the time a loaded machine
// kept it from a CPU or the disk meanwhile. From a CPU: the most any one of
// its threads waited on a run queue, yet never more than half of the time. A
// program that waits on itself (a deadlock, a stopped process) has no thread
// waiting there, and its silence counts in full; one whose stuck thread sits
// beside a spinning one still counts at least half of it, so that a stall is
// found within twice the limit however loaded the machine, while a healthy
// program kept from a CPU most of the time stays well within it (see
// silenceMs). From the disk: the time between two looks that found one of
// its threads waiting there (state D: a sync behind another program's large
// writes takes seconds), up to diskWaitCapMs in one silence, so that a run
// stuck there for good is still found.
class Silence
{
public:
    explicit Silence(qint64 pid);
    // Since the output last moved; `size` is the output's size now.
    qint64 lookMs(qint64 size);
    qint64 sinceLookMs() const { return sinceLook.elapsed(); }

    qint64 diskWaitCapMs = 60000;

private:
    struct Threads
    {
        QHash<QString, qint64> cpuWaitsNs;
        bool onDisk = false;   // one of them waits for the disk
    };
    Threads threads() const;

    QDir tasks;
    QElapsedTimer sinceLook;
    QHash<QString, qint64> lastWaits;
    bool lastOnDisk = false;
    qint64 lastSize = -1;
    qint64 silentMs = 0;
    qint64 diskWaitMs = 0;   // discounted in this silence
};

// Runs many programs side by side, a few at a time, within one deadline for
// the whole test, so that a stuck run fails as the test's verdict naming it
// rather than as the test's time-out. A run that writes no new log or
// transcript line for silenceMs (see Silence), and one still running at the
// deadline, gets every thread's stacks printed (gdb) and is ended. Nothing
// of this waits inside the loop: gdb runs beside the other runs, which go on
// being looked at, their ends stamped as they come.
class SimAppRuns
{
public:
    // The deadline of a whole-program test: its ctest time-out
    // (tests/CMakeLists.txt) from the first call, less a margin for the last
    // stacks and verdicts (QuorTest::wholeTestDeadline()).
    static QDeadlineTimer wholeTestDeadline();

    // A program at rest writes transcript lines at the devices' status polls,
    // every 2.5 s; the longest silence of a healthy run is its first, while
    // it writes the catalogue's layouts and pictures before the transcript
    // opens: 1.5 to 2 s of CPU time, which half of even a 15-fold slowdown
    // keeps far below the limit. Half a minute (two under the sanitizers) is
    // a stall. A program at rest without devices writes nothing: such runs
    // must end by themselves.
    qint64 silenceMs;
    // How long gdb may take over one run's stacks.
    qint64 stacksLimitMs;
    // What takes the stacks: gdb as PATH finds it; empty: none is installed.
    QString debugger;
    QDeadlineTimer deadline;

    explicit SimAppRuns(QDeadlineTimer deadline = wholeTestDeadline());
    // Starts the runs in order, at most `atOnce` running, and returns once
    // each has ended or been ended. `look` is called with a run's index
    // whenever the runner looks at it while it runs (every 50 ms or so),
    // until it has ended or the runner ends it.
    void runAll(const std::vector<SimAppRun *> &runs, int atOnce,
                const std::function<void(size_t)> &look = {});
};

} // namespace QuorTest
