#pragma once
// One run of the simulated-devices application (simapp/main.cpp) with
// devices plugged in, in a home folder of its own, and what a whole-program
// quit test checks afterwards: how it ended, and that every device a manager
// served received its leave reports whole as the last reports of its
// transcript. SimAppRuns runs many of them side by side within the test's
// time and under a watchdog.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace QuorTest {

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
    // The fixture catalogue copied in at the start; false: the data folder's
    // own, as the home holds it.
    bool fixtureCatalogue = true;
    QTemporaryDir home;
    QProcess process;
    // Wall-clock milliseconds since the epoch (as the log's times): when it
    // was started, and when the test saw it end (0 until then).
    qint64 startedAtMs = 0;
    qint64 endedAtMs = 0;
    // Why the runner ended it, when it did: a stall or the test's deadline.
    QString stopped;
    // Every thread's stacks, when a stall had them taken.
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

// Runs many programs side by side, a few at a time, within one deadline for
// the whole test, so that a stuck run fails as the test's verdict naming it
// rather than as the test's time-out. A run that writes no new log or
// transcript line for silenceMs, not counting the time a loaded machine kept
// it from a CPU, gets every thread's stacks printed (gdb) and is ended; so is
// one still running at the deadline (without stacks: it still moved).
class SimAppRuns
{
public:
    // The deadline of a whole-program test started now: its ctest time-out
    // (tests/CMakeLists.txt) less a margin for the last stacks and verdicts.
    static QDeadlineTimer wholeTestDeadline();

    // A program at rest writes transcript lines at the devices' status polls,
    // every 2.5 s; the longest silence of a healthy run is its first, while
    // it writes the catalogue's layouts and pictures before the transcript
    // opens: 1.5 to 2 s of CPU time. Half a minute (two under the
    // sanitizers) is a stall. A program at rest without devices writes
    // nothing: such runs must end by themselves.
    qint64 silenceMs;
    // How long gdb may take over one run's stacks.
    qint64 stacksLimitMs;
    QDeadlineTimer deadline;

    explicit SimAppRuns(QDeadlineTimer deadline = wholeTestDeadline());
    // Starts the runs in order, at most `atOnce` running, and returns once
    // each has ended or been ended. `look` is called with a run's index
    // whenever the runner looks at it while it runs (every 50 ms or so).
    void runAll(const std::vector<SimAppRun *> &runs, int atOnce,
                const std::function<void(size_t)> &look = {});
    // Prints every thread's stacks of the running program into the test's
    // output and keeps them in `run.stacks`; says so where gdb is missing or
    // fails.
    void takeStacks(SimAppRun &run) const;
};

} // namespace QuorTest
