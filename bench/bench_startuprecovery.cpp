// What a start spends looking for unpackings a kill left half-way, with none
// left: a data folder of a user with many devices' pictures.

#include <benchmark/benchmark.h>

#include "core/global.h"
#include "window/startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

static void BM_NothingLeftOver(benchmark::State &state)
{
    QTemporaryDir data;
    dataPath = data.path();
    for (const char *folder : {"bin/tml", "driver", "file", "xml"})
        QDir().mkpath(dataPath + QLatin1Char('/') + QLatin1String(folder));
    for (int i = 0; i < state.range(0); ++i) {
        const QString pictures = dataPath + QStringLiteral("/image/device-%1").arg(i);
        QDir().mkpath(pictures);
        QFile(pictures + QStringLiteral("/device.png")).open(QIODevice::WriteOnly);
    }
    for (auto _ : state)
        finishInterruptedUnpackings();
}
BENCHMARK(BM_NothingLeftOver)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
