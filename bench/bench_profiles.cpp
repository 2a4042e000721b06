// A manager saves its settings file after every profile change: the cost of
// a mouse's saveConfig with five full profiles, beside the bare file writer
// it wraps (the manager should add little: at most a fifth).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dmmanager.h"

namespace {

// Every button assigned on both layers, gradients on all three zones and
// six DPI stages in each of five profiles.
Device fullMouse()
{
    Device d;
    d.name = QStringLiteral("bench-mouse");
    d.type = DeviceType::Mouse;
    d.model = 6;
    d.width = 12;
    d.height = 20;
    d.index = 1;
    for (int p = 1; p <= 5; ++p) {
        DeviceConfig c;
        c.index = p;
        c.name = QStringLiteral("PROFILE%1").arg(p);
        for (int k = 0; k < 20; ++k) {
            KeyAssignment a;
            a.key = keyTable.value(65 + k);
            a.keyIndex = k;
            a.type = k % 4;
            a.value = QString::number(65 + k);
            c.keySet.insert(k, a);
            c.fnSet.insert(k, a);
        }
        for (int s = 0; s < 16; ++s) {
            const RibbonItem stop{QColor::fromHsv(s * 20, 255, 255), s / 15.0f};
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

static void BM_MouseSaveConfig(benchmark::State &state)
{
    QTemporaryDir dir;
    dataPath = dir.path();
    DMManager manager;
    manager.device = fullMouse();
    manager.currentConfig = manager.device.configs.first();
    for (auto _ : state)
        manager.saveConfig();
}
BENCHMARK(BM_MouseSaveConfig)->Unit(benchmark::kMillisecond);

static void BM_MouseWriteProfile(benchmark::State &state)
{
    QTemporaryDir dir;
    const Device device = fullMouse();
    const QString path = SettingsXml::deviceFilePath(dir.path() + QStringLiteral("/xml"), device.name);
    for (auto _ : state) {
        const bool written = SettingsXml::writeProfile(device, path);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_MouseWriteProfile)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SettingsXml keyTables;
    isLogin = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
