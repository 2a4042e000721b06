// Settings files are rewritten after every profile change and read whenever a
// device is taken over: write and read a large per-device file, and the key
// tables every settings holder reloads when it is built.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/settingsxml.h"

namespace {

// A keyboard with `profiles` full profiles: every key assigned on both layers,
// a colour per key, gradients on all three zones and six DPI stages.
Device largeDevice(int profiles)
{
    Device d;
    d.name = QStringLiteral("bench-keyboard");
    d.width = 21;
    d.height = 7;
    d.index = 1;
    for (int p = 1; p <= profiles; ++p) {
        DeviceConfig c;
        c.index = p;
        c.name = QStringLiteral("PROFILE%1").arg(p);
        for (int k = 0; k < 126; ++k) {
            c.light.keyLights.append({k, QColor::fromHsv((k * 3) % 360, 255, 255)});
            KeyAssignment a;
            a.key = keyTable.value(65 + k % 26);
            a.keyIndex = k;
            a.type = k % 3;
            a.value = QString::number(65 + k % 26);
            a.mode = 0;
            a.repeat = 0;
            c.keySet.insert(k, a);
            c.fnSet.insert(k, a);
        }
        for (int s = 0; s < 16; ++s) {
            const RibbonItem stop{QColor::fromHsv(s * 20, 255, 255), (15 - s) / 15.0f};
            c.light.ribbon.append(stop);
            c.light2.ribbon.append(stop);
            c.light3.ribbon.append(stop);
        }
        for (int i = 0; i < 6; ++i)
            c.dpiLevels.append({i, 0, 800 * (i + 1), 800 * (i + 1), 0, QStringLiteral("FF0000")});
        d.configs.append(c);
    }
    return d;
}

} // namespace

static void BM_WriteDeviceProfile(benchmark::State &state)
{
    SettingsXml xml;
    QTemporaryDir dir;
    const Device device = largeDevice(int(state.range(0)));
    for (auto _ : state) {
        const bool written = SettingsXml::writeDeviceProfile(device, dir.path());
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_WriteDeviceProfile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

static void BM_ReadDeviceProfile(benchmark::State &state)
{
    SettingsXml xml;
    QTemporaryDir dir;
    SettingsXml::writeDeviceProfile(largeDevice(int(state.range(0))), dir.path());
    for (auto _ : state) {
        Device device;
        device.name = QStringLiteral("bench-keyboard");
        SettingsXml::readDeviceProfile(device, dir.path());
        benchmark::DoNotOptimize(device.configs.size());
    }
}
BENCHMARK(BM_ReadDeviceProfile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

static void BM_LoadKeyTables(benchmark::State &state)
{
    for (auto _ : state) {
        SettingsXml xml;
        benchmark::DoNotOptimize(keyTable.size());
    }
}
BENCHMARK(BM_LoadKeyTables)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
