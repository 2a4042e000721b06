// The lighting editor's zone arithmetic on a busy layer: 50 effects over a
// 180-key keyboard, a 26-zone mouse and a 10-zone headset, half of every
// device's keys selected. One property change (the keys leave the layer's
// effects, the new effect joins, the selection's statuses are worked out)
// must stay under 1 ms, so a dragged slider never falls behind the 40 ms
// frame; the hover preview's walk over an unlit key under 0.5 ms.

#include <benchmark/benchmark.h>

#include "page/lumera/keyzones.h"

namespace {

struct Fixture
{
    LumeraLayer layer;
    KeySelection selection;
    KeyZone selected;
    QList<Device> devices;
    QMap<QString, QList<int>> allKeys;

    Fixture()
    {
        const struct
        {
            const char *name;
            int first;
            int count;
        } parts[] = {{"keyboard", 0, 180}, {"mouse", 1000, 26}, {"headset", 2000, 10}};
        for (int e = 0; e < 50; ++e) {
            LumeraEffect effect;
            effect.index = e;
            layer.effects << effect;
        }
        int n = 0;
        for (const auto &part : parts) {
            Device d;
            d.name = QLatin1String(part.name);
            d.point = QPoint(100 * n, 50);
            devices << d;
            for (int i = 0; i < part.count; ++i, ++n) {
                const int key = part.first + i;
                // The last key of each device stays unlit for the hover walk.
                if (i + 1 < part.count)
                    layer.effects[n % 50].zone[d.name].append(key);
                allKeys[d.name].append(key);
                if (i % 2 == 0) {
                    KeyBtn k;
                    k.index = key;
                    k.x = float(i % 20) * 20;
                    k.y = float(i / 20) * 20;
                    k.width = 18;
                    k.height = 18;
                    selection[d.name].append(k);
                }
            }
        }
        selected = KeyZones::indexForm(selection);
    }
};

} // namespace

static void BM_PropertyChange(benchmark::State &state)
{
    const Fixture f;
    for (auto _ : state) {
        LumeraLayer layer = f.layer;
        LumeraEffect e;
        e.index = KeyZones::nextEffectIndex(layer);
        e.zone = KeyZones::indexForm(f.selection);
        e.center = KeyZones::selectionCenter(f.selection, f.devices);
        KeyZones::removeKeysFromLayer(e.zone, layer);
        layer.effects.append(e);
        const KeyZones::SelectionLook look = KeyZones::lookAt(f.selected, layer);
        benchmark::DoNotOptimize(look.effect);
    }
}
BENCHMARK(BM_PropertyChange)->Unit(benchmark::kMicrosecond);

static void BM_HoverPreview(benchmark::State &state)
{
    const Fixture f;
    for (auto _ : state) {
        int found = KeyZones::effectHolding(f.layer, QStringLiteral("keyboard"), 179);
        const KeyZone lit = KeyZones::litKeys(f.layer);
        for (auto it = f.allKeys.cbegin(); it != f.allKeys.cend(); ++it)
            found += KeyZones::freeKeys(it.value(), lit.value(it.key())).size();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HoverPreview)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
