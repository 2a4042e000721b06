// Start-up of the whole program as a user meets it: the time from exec to the
// main window being mapped on an X server, beside a minimal Qt program built
// next to this benchmark, and what the program costs once it sits idle.
//
// One virtual X server (Xvfb, 1920x1080, no window manager) serves every run.
// Each run starts its program with a fresh HOME, data and runtime folder, so
// no instance lock or stored state of an earlier run is seen, and waits for
// the MapNotify of a top-level window whose _NET_WM_PID is that process (the
// X connection is waited on, not polled). The runs of the three programs are
// interleaved, after one warm-up run each:
//   minimal   the yardstick (bench/startup/minimalwindow.cpp)
//   app       the application, no devices
//   app_sim3  the simulated-devices build with a keyboard, a mouse and a headset
//             (their layouts and pictures already in its data folder)
//   app_carousel5, app_carousel300
//             the application with 5 and with 300 home page carousel pictures
//             in its data folder (1280x564 JPEGs, drawn once and linked into
//             each run's home): the page reads only those it shows, so the
//             two should start alike
// At the moment the window is mapped each run reads /proc/PID/maps and notes
// which of the libraries that only sound capture, archives, the key ring or
// the web view need are already in the process (they should not be). The
// memory runs read the resident set ten seconds after exec. The idle runs
// leave the program alone for a while after it has settled and count its CPU
// time and its wake-ups (context switches of all its threads); the carousel
// programs have no idle runs.
//
// The web service root of every run is a closed port on 127.0.0.1, so nothing
// leaves the machine, except in the memory runs of app_own_root (and
// app_own_root_before): the application with the root compiled into it, whose
// host does not resolve, as a newcomer runs it; only its name is looked up.
// Environment:
//   QUOR_BENCH_RUNS          interleaved runs per program (10)
//   QUOR_BENCH_MEMORY_RUNS   resident-memory runs per program (3; 0 skips them)
//   QUOR_BENCH_IDLE_SECONDS  length of each idle measurement (30; 0 skips them)
//   QUOR_BENCH_DPI           the screen's DPI (96), for the X server and Qt
//   QUOR_BENCH_GL            1 keeps the toolkit's GL integration; by default
//                            it is off for every program, as the start-up
//                            figures are taken
//   QUOR_BENCH_BEFORE        another build folder (its kestro-quor-engine and
//                            tests/kestro-quor-engine-sim) run in the same
//                            interleaving as app_before, app_sim3_before and
//                            app_carousel5_before, app_carousel300_before,
//                            for before-and-after figures from one run

#include <benchmark/benchmark.h>

#include "appprocess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace AppProcess;

namespace {

const int Runs = std::max(1, envInt("QUOR_BENCH_RUNS", 10));
const int MemoryRuns = std::max(0, envInt("QUOR_BENCH_MEMORY_RUNS", 3));
const int IdleSeconds = std::max(0, envInt("QUOR_BENCH_IDLE_SECONDS", 30));
const int Dpi = envInt("QUOR_BENCH_DPI", 96);
const bool WithGl = envInt("QUOR_BENCH_GL", 0) != 0;
// After the window is up: the start-up timer, the catalogue and update checks,
// the device managers and their first exchanges are over by then.
const int SettleMs = 8000;
const int MapTimeoutMs = 30000;
// The resident set is read this long after exec.
const int MemoryAtMs = 10000;

// Libraries a start without sound, archives, key ring or web view has no use
// for, by the part of a mapped file's name that tells them.
const char *const WatchedLibraries[] = {
    "libQt5Multimedia", "libpulse.so",    "libpulse-simple", "libpulsecommon",  "libsndfile",   "quor_sound",
    "libquazip",        "quor_archive",   "libqt5keychain",  "libsecret",       "quor_keyring", "libQt5WebEngine",
    "quor_webview",
};

struct Program
{
    std::string name;
    std::string path;
    QStringList extraEnv;   // NAME=value
    // Takes the simulated devices' layouts and pictures from a first run (see
    // Seed) instead of drawing them at every start.
    bool seeded = false;
    Sandbox::ServiceRoot root = Sandbox::ClosedLocalPort;
    // Measured for its resident memory only.
    bool memoryOnly = false;
    // Pictures in the home page's carousel folder.
    int carousel = 0;
};

std::vector<Program> programs()
{
    const QStringList sim3 = {QStringLiteral("QUOR_SIM_CATALOGUE=fixture"),
                              QStringLiteral("QUOR_SIM_DEVICES=keyboard:0140,mouse:0201,headset:0301")};
    std::vector<Program> list = {
        {"minimal", QUOR_MINIMAL_PROGRAM, {}},
        {"app", QUOR_APP_PROGRAM, {}},
        {"app_sim3", QUOR_SIM_PROGRAM, sim3, true},
        {"app_own_root", QUOR_APP_PROGRAM, {}, false, Sandbox::CompiledIn, true},
        {"app_carousel5", QUOR_APP_PROGRAM, {}, false, Sandbox::ClosedLocalPort, false, 5},
        {"app_carousel300", QUOR_APP_PROGRAM, {}, false, Sandbox::ClosedLocalPort, false, 300},
    };
    const QString before = qEnvironmentVariable("QUOR_BENCH_BEFORE");
    if (!before.isEmpty()) {
        list.push_back({"app_before", (before + QStringLiteral("/kestro-quor-engine")).toStdString(), {}});
        list.push_back({"app_sim3_before", (before + QStringLiteral("/tests/kestro-quor-engine-sim")).toStdString(),
                        sim3, true});
        list.push_back({"app_own_root_before", (before + QStringLiteral("/kestro-quor-engine")).toStdString(), {},
                        false, Sandbox::CompiledIn, true});
        for (const int count : {5, 300}) {
            list.push_back({"app_carousel" + std::to_string(count) + "_before",
                            (before + QStringLiteral("/kestro-quor-engine")).toStdString(), {}, false,
                            Sandbox::ClosedLocalPort, false, count});
        }
    }
    return list;
}

const std::vector<Program> Programs = programs();

VirtualDisplay *display = nullptr;
Seed seed;

// Carousel pictures as the service sends them: 1280x564 JPEGs, each its own,
// drawn once per count and hard-linked into each run's data folder (copied
// where a link cannot be made).
class CarouselPictures
{
public:
    void placeInto(const Sandbox &sandbox, int count)
    {
        const QString from = folder(count);
        const QString to = sandbox.dataPath() + QStringLiteral("/image/ads");
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files)) {
            const QString source = from + QLatin1Char('/') + name;
            const QString target = to + QLatin1Char('/') + name;
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
                QFile::copy(source, target);
        }
    }

private:
    QString folder(int count)
    {
        auto &dir = m_folders[count];
        if (!dir) {
            dir = std::make_unique<QTemporaryDir>();
            for (int i = 0; i < count; ++i) {
                const QString file = dir->filePath(QStringLiteral("ad%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
                if (!draw(i).save(file, "JPG", 85))
                    std::fprintf(stderr, "bench_startup: no carousel picture written to %s\n", qPrintable(file));
            }
        }
        return dir->path();
    }

    static QImage draw(int i)
    {
        QImage image(1280, 564, QImage::Format_RGB32);
        QLinearGradient gradient(0, 0, 1280, 564);
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 90));
        gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 160, 230));
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shapes and lines of its own, so that no two compress alike.
        for (int k = 0; k < 40; ++k) {
            const int seed = (i + 1) * 7919 + k * 104729;
            painter.setBrush(QColor::fromHsv(seed % 360, 120 + seed % 120, 120 + seed % 130));
            painter.setPen(QPen(QColor::fromHsv((seed / 7) % 360, 80, 250), 1 + seed % 5));
            painter.drawEllipse(QPoint(seed % 1280, (seed / 13) % 564), 20 + seed % 160, 10 + (seed / 3) % 120);
        }
        return image;
    }

    std::map<int, std::unique_ptr<QTemporaryDir>> m_folders;
};

CarouselPictures carousel;

struct Launch
{
    pid_t pid = -1;
    double ms = 0;
    Clock::time_point start;
    std::unique_ptr<Sandbox> sandbox;
};

// Starts `program` and waits for its window; pid -1 when none came.
Launch launch(const Program &program)
{
    Launch run;
    run.sandbox = std::make_unique<Sandbox>(program.root);
    if (program.seeded)
        seed.copyInto(*run.sandbox, program.path.c_str(), program.extraEnv, *display);
    if (program.carousel > 0)
        carousel.placeInto(*run.sandbox, program.carousel);
    QStringList extraEnv = program.extraEnv;
    if (!WithGl)
        extraEnv << QStringLiteral("QT_XCB_GL_INTEGRATION=none");
    const std::vector<std::string> env = run.sandbox->environment(*display, extraEnv);
    display->drain();
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program.path}, env);
    if (pid <= 0)
        return run;
    if (!display->waitForMap(pid, MapTimeoutMs)) {
        endProcess(pid);
        return run;
    }
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.pid = pid;
    run.start = start;
    return run;
}

// The watched libraries mapped into `pid` now.
std::set<std::string> watchedLibraries(pid_t pid)
{
    std::set<std::string> found;
    for (const QByteArray &line : readProc(QStringLiteral("/proc/%1/maps").arg(pid)).split('\n')) {
        const int slash = line.lastIndexOf('/');
        if (slash < 0)
            continue;
        const QByteArray file = line.mid(slash + 1);
        for (const char *library : WatchedLibraries) {
            if (file.contains(library))
                found.insert(file.toStdString());
        }
    }
    return found;
}

std::map<std::string, std::vector<double>> timesByProgram;
// CPU time the process had used when its window mapped.
std::map<std::string, std::vector<double>> cpuByProgram;
// Watched libraries seen at the window in any run of the program.
std::map<std::string, std::set<std::string>> librariesByProgram;
std::map<std::string, std::vector<double>> residentByProgram;

struct IdleResult
{
    double cpuPercent = 0;
    long long wakeups = 0;
    QMap<QString, long long> wakeupsByThread;
};
std::map<std::string, IdleResult> idleByProgram;

void timeToWindow(benchmark::State &state, const Program &program)
{
    for (auto _ : state) {
        Launch run = launch(program);
        if (run.pid <= 0) {
            state.SkipWithError("no window came up");
            break;
        }
        const std::set<std::string> libraries = watchedLibraries(run.pid);
        const double cpuMs = processCpuMs(run.pid);
        state.counters["cpu_ms"] = cpuMs;
        cpuByProgram[program.name].push_back(cpuMs);
        state.counters["rss_mb"] = residentMb(run.pid);
        state.counters["watched_libraries"] = double(libraries.size());
        endProcess(run.pid);
        librariesByProgram[program.name].insert(libraries.begin(), libraries.end());
        state.SetIterationTime(run.ms / 1000.0);
        timesByProgram[program.name].push_back(run.ms);
    }
}

void memory(benchmark::State &state, const Program &program)
{
    for (auto _ : state) {
        Launch run = launch(program);
        if (run.pid <= 0) {
            state.SkipWithError("no window came up");
            break;
        }
        std::this_thread::sleep_until(run.start + std::chrono::milliseconds(MemoryAtMs));
        const double mb = residentMb(run.pid);
        endProcess(run.pid);
        state.SetIterationTime(MemoryAtMs / 1000.0);
        state.counters["rss_mb"] = mb;
        residentByProgram[program.name].push_back(mb);
    }
}

void idle(benchmark::State &state, const Program &program)
{
    for (auto _ : state) {
        Launch run = launch(program);
        if (run.pid <= 0) {
            state.SkipWithError("no window came up");
            break;
        }
        QThread::msleep(SettleMs);
        const std::map<int, ThreadCount> before = threadCounts(run.pid);
        const Clock::time_point start = Clock::now();
        QThread::sleep(unsigned(IdleSeconds));
        const std::map<int, ThreadCount> after = threadCounts(run.pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        endProcess(run.pid);

        IdleResult result;
        long long cpuNs = 0;
        for (const auto &[tid, now] : after) {
            const auto then = before.find(tid);
            const long long switches = now.switches - (then == before.end() ? 0 : then->second.switches);
            cpuNs += now.cpuNs - (then == before.end() ? 0 : then->second.cpuNs);
            result.wakeups += switches;
            result.wakeupsByThread[now.name] += switches;
        }
        result.cpuPercent = 100.0 * double(cpuNs) / 1e9 / seconds;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = result.cpuPercent;
        state.counters["wakeups"] = double(result.wakeups);
        state.counters["wakeups_per_s"] = double(result.wakeups) / seconds;
        idleByProgram[program.name] = result;
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void printSummary()
{
    const double yardstick = median(timesByProgram["minimal"]);
    std::printf("\nTime from exec to the window mapped (ms), %d interleaved runs, Xvfb at %d dpi, GL integration %s:\n",
                Runs, Dpi, WithGl ? "on" : "off");
    std::printf("  %-22s %8s %8s %8s %8s %10s\n", "program", "min", "median", "max", "ratio", "cpu ms");
    for (const Program &program : Programs) {
        if (program.memoryOnly)
            continue;
        const std::vector<double> &t = timesByProgram[program.name];
        if (t.empty()) {
            std::printf("  %-22s no runs\n", program.name.c_str());
            continue;
        }
        std::printf("  %-22s %8.1f %8.1f %8.1f %8.2f %10.0f\n", program.name.c_str(), minOf(t), median(t), maxOf(t),
                    yardstick > 0 ? median(t) / yardstick : 0.0, median(cpuByProgram[program.name]));
    }
    std::printf("\nThe start with 300 carousel pictures beside the start with 5 (medians):\n");
    for (const char *suffix : {"", "_before"}) {
        const double few = median(timesByProgram[std::string("app_carousel5") + suffix]);
        const double many = median(timesByProgram[std::string("app_carousel300") + suffix]);
        if (few > 0 && many > 0)
            std::printf("  %-22s %8.1f ms with 5, %8.1f ms with 300: %.2fx\n", *suffix ? "before" : "this build", few,
                        many, many / few);
    }
    std::printf("\nWatched libraries mapped when the window was mapped (sound capture, archives, key ring, web view):\n");
    for (const Program &program : Programs) {
        if (program.memoryOnly)
            continue;
        std::string names;
        for (const std::string &library : librariesByProgram[program.name])
            names += (names.empty() ? "" : ", ") + library;
        std::printf("  %-22s %s\n", program.name.c_str(), names.empty() ? "none" : names.c_str());
    }
    if (MemoryRuns > 0) {
        std::printf("\nResident memory %d s after exec (MiB), %d runs:\n", MemoryAtMs / 1000, MemoryRuns);
        std::printf("  %-22s %8s %8s %8s\n", "program", "min", "median", "max");
        for (const Program &program : Programs) {
            const std::vector<double> &m = residentByProgram[program.name];
            if (!m.empty())
                std::printf("  %-22s %8.1f %8.1f %8.1f\n", program.name.c_str(), minOf(m), median(m), maxOf(m));
        }
    }
    if (idleByProgram.empty())
        return;
    std::printf("\nIdle over %d s after %d ms of settling:\n", IdleSeconds, SettleMs);
    for (const auto &[name, result] : idleByProgram) {
        std::printf("  %-16s cpu %.3f %% of one core, %lld wake-ups\n", name.c_str(), result.cpuPercent,
                    result.wakeups);
        for (auto it = result.wakeupsByThread.cbegin(); it != result.wakeupsByThread.cend(); ++it) {
            if (it.value() > 0)
                std::printf("    %-16s %lld\n", qPrintable(it.key()), it.value());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Interleaved runs: the repetitions of all programs in one shuffled order.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    VirtualDisplay xvfb(Dpi);
    if (!xvfb.start()) {
        std::fprintf(stderr, "bench_startup: no Xvfb could be started, nothing measured\n");
        return 0;
    }
    display = &xvfb;

    // Warm-up: libraries and files in the cache, as on a second start.
    for (const Program &program : Programs) {
        if (program.memoryOnly)
            continue;
        Launch run = launch(program);
        endProcess(run.pid);
    }

    for (const Program &program : Programs) {
        if (program.memoryOnly)
            continue;
        benchmark::RegisterBenchmark((std::string("TimeToWindow/") + program.name).c_str(), timeToWindow, program)
            ->Iterations(1)
            ->Repetitions(Runs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", [](const std::vector<double> &v) { return minOf(v); })
            ->ComputeStatistics("max", [](const std::vector<double> &v) { return maxOf(v); })
            ->ReportAggregatesOnly(true);
    }
    if (MemoryRuns > 0) {
        for (const Program &program : Programs) {
            benchmark::RegisterBenchmark((std::string("Memory/") + program.name).c_str(), memory, program)
                ->Iterations(1)
                ->Repetitions(MemoryRuns)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->ReportAggregatesOnly(true);
        }
    }
    if (IdleSeconds > 0) {
        for (const Program &program : Programs) {
            if (program.memoryOnly || program.carousel > 0)
                continue;
            benchmark::RegisterBenchmark((std::string("Idle/") + program.name).c_str(), idle, program)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    display = nullptr;
    return 0;
}
