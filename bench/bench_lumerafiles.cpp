// The lighting editor saves its whole document after every change: write a
// large settings file (many modes, each effect colouring whole keyboards).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/settingsxml.h"

namespace {

Lumera largeLumera(int modes)
{
    LumeraEffect effect;
    effect.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0), 0.5f}, {QColor(0, 0, 255), 1.0f}};
    for (const char *device : {"bench-keyboard", "bench-mouse"}) {
        QList<int> keys;
        for (int k = 0; k < 120; ++k)
            keys << k;
        effect.zone.insert(QString::fromLatin1(device), keys);
    }
    LumeraLayer layer;
    for (int e = 0; e < 4; ++e) {
        effect.index = e;
        effect.mode = e;
        layer.effects << effect;
    }
    Lumera lumera;
    for (int m = 0; m < modes; ++m) {
        LumeraMode mode;
        mode.index = m;
        mode.name = QStringLiteral("Mode %1").arg(m);
        for (int l = 0; l < 3; ++l) {
            layer.index = l;
            mode.layers << layer;
        }
        lumera.modes << mode;
    }
    return lumera;
}

} // namespace

static void BM_WriteLumeraFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xml/quor_lumera.xml"));
    const Lumera lumera = largeLumera(int(state.range(0)));
    for (auto _ : state) {
        const bool written = SettingsXml::writeLumeraFile(lumera, path);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_WriteLumeraFile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
