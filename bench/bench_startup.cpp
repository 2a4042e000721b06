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
// The idle runs leave the program alone for a while after it has settled and
// count its CPU time and its wake-ups (context switches of all its threads).
//
// The web service root of every run is a closed port on 127.0.0.1, so nothing
// leaves the machine. Environment:
//   QUOR_BENCH_RUNS          interleaved runs per program (10)
//   QUOR_BENCH_IDLE_SECONDS  length of each idle measurement (30; 0 skips them)
//   QUOR_BENCH_DPI           the screen's DPI (96), for the X server and Qt

#include <benchmark/benchmark.h>

#include "appprocess.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace AppProcess;

namespace {

const int Runs = std::max(1, envInt("QUOR_BENCH_RUNS", 10));
const int IdleSeconds = std::max(0, envInt("QUOR_BENCH_IDLE_SECONDS", 30));
const int Dpi = envInt("QUOR_BENCH_DPI", 96);
// After the window is up: the start-up timer, the catalogue and update checks,
// the device managers and their first exchanges are over by then.
const int SettleMs = 8000;
const int MapTimeoutMs = 30000;

struct Program
{
    const char *name;
    const char *path;
    QStringList extraEnv;   // NAME=value
    // Takes the simulated devices' layouts and pictures from a first run (see
    // Seed) instead of drawing them at every start.
    bool seeded = false;
};

const Program Programs[] = {
    {"minimal", QUOR_MINIMAL_PROGRAM, {}},
    {"app", QUOR_APP_PROGRAM, {}},
    {"app_sim3", QUOR_SIM_PROGRAM,
     {QStringLiteral("QUOR_SIM_CATALOGUE=fixture"),
      QStringLiteral("QUOR_SIM_DEVICES=keyboard:0140,mouse:0201,headset:0301")},
     true},
};

VirtualDisplay *display = nullptr;
Seed seed;

struct Launch
{
    pid_t pid = -1;
    double ms = 0;
    std::unique_ptr<Sandbox> sandbox;
};

// Starts `program` and waits for its window; pid -1 when none came.
Launch launch(const Program &program)
{
    Launch run;
    run.sandbox = std::make_unique<Sandbox>();
    if (program.seeded)
        seed.copyInto(*run.sandbox, program.path, program.extraEnv, *display);
    const std::vector<std::string> env = run.sandbox->environment(*display, program.extraEnv);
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
    return run;
}

std::map<std::string, std::vector<double>> timesByProgram;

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
        state.counters["cpu_ms"] = processCpuMs(run.pid);
        state.counters["rss_mb"] = residentMb(run.pid);
        endProcess(run.pid);
        state.SetIterationTime(run.ms / 1000.0);
        timesByProgram[program.name].push_back(run.ms);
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
    std::printf("\nTime from exec to the window mapped (ms), %d interleaved runs, Xvfb at %d dpi:\n", Runs, Dpi);
    std::printf("  %-10s %8s %8s %8s %8s\n", "program", "min", "median", "max", "ratio");
    for (const Program &program : Programs) {
        const std::vector<double> &t = timesByProgram[program.name];
        if (t.empty()) {
            std::printf("  %-10s no runs\n", program.name);
            continue;
        }
        std::printf("  %-10s %8.1f %8.1f %8.1f %8.2f\n", program.name, minOf(t), median(t), maxOf(t),
                    yardstick > 0 ? median(t) / yardstick : 0.0);
    }
    if (idleByProgram.empty())
        return;
    std::printf("\nIdle over %d s after %d ms of settling:\n", IdleSeconds, SettleMs);
    for (const auto &[name, result] : idleByProgram) {
        std::printf("  %-10s cpu %.3f %% of one core, %lld wake-ups\n", name.c_str(), result.cpuPercent,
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
        Launch run = launch(program);
        endProcess(run.pid);
    }

    for (const Program &program : Programs) {
        benchmark::RegisterBenchmark((std::string("TimeToWindow/") + program.name).c_str(), timeToWindow, program)
            ->Iterations(1)
            ->Repetitions(Runs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", [](const std::vector<double> &v) { return minOf(v); })
            ->ComputeStatistics("max", [](const std::vector<double> &v) { return maxOf(v); })
            ->ReportAggregatesOnly(true);
    }
    if (IdleSeconds > 0) {
        for (const Program &program : Programs) {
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
