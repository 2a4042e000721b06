// What a start spends finishing unpackings a kill left half-way: with none
// left, in a data folder of a user with many devices' pictures (the first
// call of a process, as at a start, and calls repeated); and with a
// release of 300 files killed while it took its place over 350 old ones.

#include <benchmark/benchmark.h>

#include "core/global.h"
#include "platform/archive/archive.h"
#include "window/startup.h"

#include "ziptest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A data folder with nothing left over and `pictures` device picture folders.
void makeDataFolder(const QString &path, int pictures)
{
    dataPath = path;
    for (const char *folder : {"bin/tml", "driver", "file", "xml"})
        QDir().mkpath(dataPath + QLatin1Char('/') + QLatin1String(folder));
    for (int i = 0; i < pictures; ++i) {
        const QString folder = dataPath + QStringLiteral("/image/device-%1").arg(i);
        QDir().mkpath(folder);
        QFile(folder + QStringLiteral("/device.png")).open(QIODevice::WriteOnly);
    }
}

} // namespace

static void BM_NothingLeftOver(benchmark::State &state)
{
    QTemporaryDir data;
    makeDataFolder(data.path(), int(state.range(0)));
    for (auto _ : state)
        finishInterruptedUnpackings();
}
// A start calls it once, in a process that has not looked at the disk yet:
// the first, run alone, a process each time (--benchmark_filter=iterations:1).
BENCHMARK(BM_NothingLeftOver)->Arg(60)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NothingLeftOver)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

namespace {

struct Killed
{
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

static void BM_KilledReleaseLeftOver(benchmark::State &state)
{
    QTemporaryDir data;
    dataPath = data.path();
    const QString folder = dataPath + QStringLiteral("/file");
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < 300; ++i)
        entries.append({QStringLiteral("d%1/new%2.bin").arg(i % 7).arg(i), QByteArray(4096, char(i))});
    const QString archive = dataPath + QStringLiteral("/release.zip");
    writeFile(archive, QuorTest::zipArchive(entries));
    const auto everything = [folder] {
        QStringList paths;
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            paths << folder + QLatin1Char('/') + name;
        return paths;
    };
    // How many changes on disk a whole unpacking makes; each kill comes at
    // the given per cent of them: staging, or the archive taking its place.
    int steps = 0;
    Archive::setStepHook([&steps] { ++steps; });
    for (int i = 0; i < 350; ++i)
        writeFile(QStringLiteral("%1/d%2/old%3.bin").arg(folder).arg(i % 7).arg(i), QByteArray(4096, 'o'));
    Archive::unpack(archive, folder, everything);
    const int killAt = int(steps * state.range(0) / 100);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        for (int i = 0; i < 350; ++i)
            writeFile(QStringLiteral("%1/d%2/old%3.bin").arg(folder).arg(i % 7).arg(i), QByteArray(4096, 'o'));
        int step = 0;
        Archive::setStepHook([&step, killAt] {
            if (++step == killAt)
                throw Killed();
        });
        try {
            Archive::unpack(archive, folder, everything);
        } catch (const Killed &) {
        }
        Archive::setStepHook({});
        state.ResumeTiming();
        finishInterruptedUnpackings();
        state.counters["steps"] = steps;
    }
}
BENCHMARK(BM_KilledReleaseLeftOver)->Arg(50)->Arg(97)->Arg(99)->Iterations(20)->Unit(benchmark::kMillisecond);

// A start after a carousel unpacking of 5,000 pictures over 300 was
// stopped: part-way through placing (undone), or once every picture had its
// place (kept). The time is what the window waits for (the half before it);
// "finishing_ms" is what the unpacker's worker does after it (the sync, the
// commit, removing the staged files), and "whole_ms" the two in one call, as
// a start did before the window until now. Run it beside a writer of large
// files to see a busy disk.
static void BM_StoppedCarousel(benchmark::State &state)
{
    QTemporaryDir data(QStringLiteral("/var/tmp/bench_startuprecovery-XXXXXX"));
    dataPath = data.path();
    const QString folder = dataPath + QStringLiteral("/image");
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < 5000; ++i)
        entries.append({QStringLiteral("ads/new%1.png").arg(i), QByteArray(2048, char(i))});
    const QString archive = dataPath + QStringLiteral("/carousel.zip");
    writeFile(archive, QuorTest::zipArchive(entries));
    const auto pictures = [folder] {
        QStringList paths;
        for (const QString &name : QDir(folder + QStringLiteral("/ads")).entryList(QDir::Files))
            paths << folder + QStringLiteral("/ads/") + name;
        return paths;
    };
    const auto fill = [&] {
        QDir(folder).removeRecursively();
        for (int i = 0; i < 300; ++i)
            writeFile(QStringLiteral("%1/ads/old%2.png").arg(folder).arg(i), QByteArray(2048, 'o'));
    };
    // The step that marks the placing as ended, and all steps, from a whole unpacking.
    int steps = 0, marked = 0;
    fill();
    Archive::setStepHook([&steps] { ++steps; });
    Archive::setSyncHook([&](Archive::Synced what, const QString &path) {
        if (what == Archive::Synced::File && path.endsWith(QLatin1String("/placed")))
            marked = steps;
        return 0;
    });
    Archive::unpack(archive, folder, pictures);
    Archive::setSyncHook({});
    // Placing: 5,000 files staged, then 300 set aside and the pictures placed.
    const bool kept = state.range(0) == 1;
    const int killAt = kept ? marked + 1 : marked - 5000 + 412;
    double finishing = 0, whole = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto stopped = [&] {
            fill();
            int step = 0;
            Archive::setStepHook([&step, killAt] {
                if (++step == killAt)
                    throw Killed();
            });
            try {
                Archive::unpack(archive, folder, pictures);
            } catch (const Killed &) {
            }
            Archive::setStepHook({});
        };
        stopped();
        state.ResumeTiming();
        const QStringList toFinish = finishInterruptedUnpackings();
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        for (const QString &each : toFinish)
            Archive::finishRecovery(each);
        finishing += clock.nsecsElapsed() / 1e6;
        stopped();
        clock.restart();
        Archive::recover(folder);
        whole += clock.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    state.counters["finishing_ms"] = benchmark::Counter(finishing, benchmark::Counter::kAvgIterations);
    state.counters["whole_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}
// 0: stopped with 412 placed; 1: stopped once all were placed.
BENCHMARK(BM_StoppedCarousel)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The zip module is found beside the program, which needs the application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
