// One lighting engine frame (the loop's body without its 40 ms pause) for a
// 110-key keyboard, a 30-zone mouse and a 10-zone headset under ten layers of
// mixed effects, one of them Ripple with 50 rings. Budget: 0.8 ms a frame.
// Also the editor's usual case: one Wave over the three devices, its frame
// handed out and dropped before the next, as the editor page does.

#include <benchmark/benchmark.h>

#include "lumera/lumerathread.h"

namespace {

Device makeDevice(const QString &name, int type, QPoint point, int first, int count, int perRow)
{
    Device d;
    d.name = name;
    d.type = type;
    d.point = point;
    d.width = perRow * 40;
    // The integer division leaves one row spare when the last row is full: 110 keys at 22 per row
    // fill 5 rows, but the height is 6 * 40 = 240.
    d.height = (count / perRow + 1) * 40;
    for (int i = 0; i < count; ++i) {
        KeyBtn k;
        k.index = first + i;
        k.x = (i % perRow) * 40.5f;
        // i / perRow is an integer division giving the row, so key 22 of a 22-wide device starts
        // the second row at x 0, y 40.25.
        k.y = (i / perRow) * 40.25f;
        k.width = 36;
        k.height = 36;
        d.keys.append(k);
    }
    return d;
}

QList<int> indexes(const Device &d)
{
    QList<int> out;
    for (const KeyBtn &k : d.keys)
        out << k.index;
    return out;
}

QList<Device> threeDevices()
{
    // Index ranges are kept apart (1 to 110, 1000 to 1029, 2000 to 2009), and so are the areas:
    // the keyboard is 880 wide and ends at x 1080, before the mouse at 1300.
    return {makeDevice("keyboard", 1, {200, 300}, 1, 110, 22), makeDevice("mouse", 2, {1300, 300}, 1000, 30, 6),
            makeDevice("headset", 3, {1600, 300}, 2000, 10, 5)};
}

} // namespace

static void BM_LumeraFrame(benchmark::State &state)
{
    const QList<Device> devices = threeDevices();
    const QList<RibbonItem> ribbon{{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0), 0.33f},
                                   {QColor(0, 0, 255), 0.66f}};

    LumeraMode mode;
    const int kinds[10] = {EffectWheel,     EffectWave,    EffectSpread,   EffectColorShift, EffectBreath,
                           EffectStatic,    EffectTwinkle, EffectRipple,   EffectReactive,   EffectAudioMeter};
    for (int kind : kinds) {
        LumeraEffect e;
        e.mode = kind;
        e.ribbon = ribbon;
        e.random = 1;
        e.speed = kind == EffectRipple ? 0 : 5;
        e.color1 = QColor(10, 200, 30);
        e.color2 = QColor(200, 10, 30);
        e.center = QPoint(700, 400);
        e.width = 5;
        e.angle = 30;
        // Each layer's effect covers all 150 keys of the three devices, so no layer gets by with a
        // partial zone.
        for (const Device &d : devices)
            e.zone.insert(d.name, indexes(d));
        LumeraLayer layer;
        layer.tran = 80;
        layer.effects.append(e);
        mode.layers.append(layer);
    }

    LumeraThread engine;
    engine.setDeviceList(devices);
    engine.setLightMode(mode);
    engine.setVolume(0.6f);
    auto addRings = [&engine] {
        // 7 and 110 share no factor, so the 50 presses land on 50 different keys; i = 16 gives 112
        // % 110 = 2, hence key 3.
        for (int i = 0; i < 50; ++i)
            engine.recordKeyPress("keyboard", 1 + (i * 7) % 110, 0);
    };
    addRings();

    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.computeFrame());
        // Keeps the Ripple load from fading as rings expire. A refill records a full 50 presses,
        // not just the missing ones, and the clock is paused so that recording them is not counted
        // as frame time.
        if (engine.ripplePoints().size() < 50) {
            state.PauseTiming();
            addRings();
            state.ResumeTiming();
        }
    }
}
// Shown in microseconds, so the 0.8 ms budget reads as 800.
BENCHMARK(BM_LumeraFrame)->Unit(benchmark::kMicrosecond);

static void BM_WaveFrame(benchmark::State &state)
{
    const QList<Device> devices = threeDevices();
    LumeraEffect wave;
    wave.mode = EffectWave;
    wave.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0), 0.33f}, {QColor(0, 0, 255), 0.66f}};
    wave.width = 5;
    wave.angle = 30;
    for (const Device &d : devices)
        wave.zone.insert(d.name, indexes(d));
    LumeraLayer layer;
    layer.effects.append(wave);
    LumeraMode mode;
    mode.layers.append(layer);

    // No key presses are recorded and no volume is set here, since the only effect is a Wave.
    LumeraThread engine;
    engine.setDeviceList(devices);
    engine.setLightMode(mode);
    for (auto _ : state) {
        const LumeraFrame frame = engine.computeFrame();
        benchmark::DoNotOptimize(frame.size());
    }
}
BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMicrosecond);

static void BM_GradientTable(benchmark::State &state)
{
    const QList<RibbonItem> ribbon{{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0), 0.33f},
                                   {QColor(0, 0, 255), 0.66f}};
    // The ribbon is built once outside the loop, so only the table's computation is timed; the
    // function is static and needs no engine or devices.
    for (auto _ : state)
        benchmark::DoNotOptimize(LumeraThread::gradientTable(ribbon));
}
BENCHMARK(BM_GradientTable);

BENCHMARK_MAIN();
