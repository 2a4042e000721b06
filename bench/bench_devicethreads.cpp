// What the program costs while it runs all day: CPU time and wake-ups of the
// whole process and of each of its threads, measured from /proc over a
// stretch of time once it has settled. The simulated-devices build runs on a
// virtual X server with a keyboard (model 10), a mouse (model 6) and a headset
// (model 11), the test fixture catalogue's with the mouse put in, all three
// devices the lighting editor sends colour frames to:
//   rest     window shown on the home page, nothing happening
//   hidden   the same with the window hidden in the tray ("-autorun")
//   editor   the lighting editor shown, running Wave on all three devices;
//            also the colour frames each simulated device received per second
//   selected the same with every key of the effect selected on the canvases,
//            as while a user picks keys for a layer
//   keyboard the keyboard page shown with the profile's on-board effect
//   nodevice no device, window hidden
// A wake-up is a context switch of a thread (voluntary or not, from
// /proc/PID/task/TID/status); CPU time comes from each thread's schedstat.
// Threads are listed by name: "data <device>" and "read <device>" are the
// device threads. The program runs without the toolkit's GL integration, as
// the tests on an X server do: nothing it shows draws with OpenGL.
//
// Environment:
//   QUOR_BENCH_SECONDS         length of each measurement (20)
//   QUOR_BENCH_NODEVICE_SECONDS length of the no-device one (30)
//   QUOR_BENCH_SCENARIOS       comma-separated names to run (all)
//   QUOR_BENCH_SIM_PROGRAM     another build of the simulated-devices program,
//                              to measure a version before a change the same way
//   QUOR_BENCH_DPI             the screen's DPI (96)

#include "appprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include <signal.h>

using namespace AppProcess;

namespace {

const int Seconds = std::max(1, envInt("QUOR_BENCH_SECONDS", 20));
const int NoDeviceSeconds = std::max(1, envInt("QUOR_BENCH_NODEVICE_SECONDS", 30));
const int Dpi = envInt("QUOR_BENCH_DPI", 96);
// After the window is up (or, hidden, after the start): the start-up timer,
// the catalogue and update checks, the managers and their first writes
// (an unanswered on-board write gives up after 3 s) are over by then.
const int SettleMs = 10000;
const int MapTimeoutMs = 30000;

const QString Devices = QStringLiteral("QUOR_SIM_DEVICES=keyboard:0110,mouse:0206,headset:0301");

// The fixture catalogue with a model-6 mouse in place of its mice.
bool writeCatalogue(const QString &folder)
{
    const QString fixtures = QStringLiteral(QUOR_FIXTURES "/catalogue/");
    for (const char *file : {"dongle.tml", "keyboard.tml"}) {
        if (!QFile::copy(fixtures + QLatin1String(file), folder + QLatin1Char('/') + QLatin1String(file)))
            return false;
    }
    QFile mice(folder + QStringLiteral("/mouse.tml"));
    const QByteArray xml = "<?xml version='1.0' encoding='UTF-8'?><list>"
                           "<device name='kestro-m6' title='KESTRO M6' type='2' model='6' vid='3A7E' pid='0206' "
                           "width='400' height='600' driver='' oldname='' hasFn='no' hasBT='no'/></list>";
    return mice.open(QIODevice::WriteOnly) && mice.write(xml.toBase64()) > 0;
}

QString catalogueFolder;

struct Scenario
{
    const char *name;
    QStringList extraEnv;
    bool hidden = false;
    bool noDevice = false;
};

QList<Scenario> scenarios()
{
    const QString catalogue = QStringLiteral("QUOR_SIM_CATALOGUE=") + catalogueFolder;
    return {
        {"rest", {catalogue, Devices}},
        {"hidden", {catalogue, Devices}, true},
        // The editor opens 5 s after the start and its effect starts at 7 s,
        // once every device has its manager, also on a busy machine.
        {"editor",
         {catalogue, Devices, QStringLiteral("QUOR_SIM_CLICKS=5000:btnLumera"),
          QStringLiteral("QUOR_SIM_LUMERA=7000:1")}},
        {"selected",
         {catalogue, Devices, QStringLiteral("QUOR_SIM_CLICKS=5000:btnLumera"),
          QStringLiteral("QUOR_SIM_LUMERA=7000:1:selected")}},
        {"keyboard", {catalogue, Devices, QStringLiteral("QUOR_SIM_CLICKS=5000:btnKeyboard")}},
        {"nodevice", {catalogue}, true, true},
    };
}

struct ThreadFigures
{
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    int threads = 0;
};

struct Result
{
    double seconds = 0;
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    long long wakeups = 0;
    QMap<QString, ThreadFigures> byThread;
    QMap<QString, double> framesPerSecond;   // by device product id
    QMap<QString, double> reportsPerSecond;
};

// "<pid> <frames> <reports>" lines up to "."; the last block of the file.
QMap<QString, QPair<long long, long long>> lastCounts(const QString &file)
{
    QFile in(file);
    QMap<QString, QPair<long long, long long>> counts;
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return counts;
    QMap<QString, QPair<long long, long long>> block;
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line == ".") {
            counts = block;
            block.clear();
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3)
            block.insert(QString::fromLatin1(parts.at(0)), {parts.at(1).toLongLong(), parts.at(2).toLongLong()});
    }
    return counts;
}

// Asks the program for its devices' counts and waits for them (not in the
// measured process: the benchmark polls the file).
QMap<QString, QPair<long long, long long>> frameCounts(pid_t pid, const QString &file)
{
    const qint64 before = QFile(file).size();
    kill(pid, SIGUSR1);
    for (int i = 0; i < 300 && QFile(file).size() == before; ++i)
        QThread::msleep(10);
    QThread::msleep(20);
    return lastCounts(file);
}

bool run(const Scenario &scenario, const char *program, VirtualDisplay &display, Seed &seed, Result &result)
{
    Sandbox sandbox;
    const QString framesFile = sandbox.path() + QStringLiteral("/frames.txt");
    QStringList env = scenario.extraEnv;
    env << QStringLiteral("QUOR_SIM_FRAMES=") + framesFile << QStringLiteral("QT_XCB_GL_INTEGRATION=none");
    if (!scenario.noDevice)
        seed.copyInto(sandbox, program, scenario.extraEnv, display);
    display.drain();
    std::vector<std::string> argv{program};
    if (scenario.hidden)
        argv.push_back("-autorun");
    const pid_t pid = spawn(argv, sandbox.environment(display, env));
    if (pid <= 0)
        return false;
    if (!scenario.hidden && !display.waitForMap(pid, MapTimeoutMs)) {
        endProcess(pid);
        return false;
    }
    QThread::msleep(SettleMs);

    const int seconds = scenario.noDevice ? NoDeviceSeconds : Seconds;
    const auto framesBefore = frameCounts(pid, framesFile);
    const std::map<int, ThreadCount> before = threadCounts(pid);
    const Clock::time_point start = Clock::now();
    QThread::sleep(unsigned(seconds));
    const std::map<int, ThreadCount> after = threadCounts(pid);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto framesAfter = frameCounts(pid, framesFile);
    endProcess(pid);

    long long cpuNs = 0;
    QMap<QString, long long> switchesByName;
    QMap<QString, long long> cpuByName;
    for (const auto &[tid, now] : after) {
        const auto then = before.find(tid);
        const long long switches = now.switches - (then == before.end() ? 0 : then->second.switches);
        const long long ns = now.cpuNs - (then == before.end() ? 0 : then->second.cpuNs);
        cpuNs += ns;
        result.wakeups += switches;
        switchesByName[now.name] += switches;
        cpuByName[now.name] += ns;
        result.byThread[now.name].threads += 1;
    }
    result.cpuPercent = 100.0 * double(cpuNs) / 1e9 / result.seconds;
    result.wakeupsPerSecond = double(result.wakeups) / result.seconds;
    for (auto it = result.byThread.begin(); it != result.byThread.end(); ++it) {
        it->cpuPercent = 100.0 * double(cpuByName.value(it.key())) / 1e9 / result.seconds;
        it->wakeupsPerSecond = double(switchesByName.value(it.key())) / result.seconds;
    }
    for (auto it = framesAfter.cbegin(); it != framesAfter.cend(); ++it) {
        const auto was = framesBefore.value(it.key());
        result.framesPerSecond[it.key()] = double(it->first - was.first) / result.seconds;
        result.reportsPerSecond[it.key()] = double(it->second - was.second) / result.seconds;
    }
    return true;
}

void print(const Scenario &scenario, const Result &r)
{
    std::printf("\n%s: %.1f s, cpu %.3f %% of one core, %lld wake-ups (%.2f a second)\n", scenario.name, r.seconds,
                r.cpuPercent, r.wakeups, r.wakeupsPerSecond);
    std::printf("  %-18s %8s %10s\n", "thread", "cpu %", "wakes/s");
    for (auto it = r.byThread.cbegin(); it != r.byThread.cend(); ++it) {
        if (it->wakeupsPerSecond <= 0 && it->cpuPercent <= 0)
            continue;
        const QString name = it->threads > 1 ? QStringLiteral("%1 (%2)").arg(it.key()).arg(it->threads) : it.key();
        std::printf("  %-18s %8.3f %10.2f\n", qPrintable(name), it->cpuPercent, it->wakeupsPerSecond);
    }
    for (auto it = r.framesPerSecond.cbegin(); it != r.framesPerSecond.cend(); ++it)
        std::printf("  device %s: %.1f colour frames a second, %.1f reports a second\n", qPrintable(it.key()),
                    it.value(), r.reportsPerSecond.value(it.key()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray other = qgetenv("QUOR_BENCH_SIM_PROGRAM");
    const char *program = other.isEmpty() ? QUOR_SIM_PROGRAM : other.constData();
    const QStringList wanted = qEnvironmentVariable("QUOR_BENCH_SCENARIOS").split(QLatin1Char(','), Qt::SkipEmptyParts);

    QTemporaryDir catalogue;
    catalogueFolder = catalogue.path();
    if (!writeCatalogue(catalogueFolder)) {
        std::fprintf(stderr, "bench_devicethreads: no catalogue could be written, nothing measured\n");
        return 0;
    }
    VirtualDisplay display(Dpi);
    if (!display.start()) {
        std::fprintf(stderr, "bench_devicethreads: no Xvfb could be started, nothing measured\n");
        return 0;
    }
    std::printf("bench_devicethreads: %s\n", program);
    Seed seed;
    for (const Scenario &scenario : scenarios()) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(scenario.name)))
            continue;
        Result result;
        if (!run(scenario, program, display, seed, result)) {
            std::printf("\n%s: the program did not come up\n", scenario.name);
            continue;
        }
        print(scenario, result);
        std::fflush(stdout);
    }
    return 0;
}
