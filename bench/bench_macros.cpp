// Applying a keyboard's profile gathers the macros all its profiles bind and
// sends them as report streams: the cost of both on a keyboard with 50
// profiles binding 15 macros of 62 events (target: at most 2 ms per call).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"

#include "macrodata.h"

namespace {

constexpr int Profiles = 50;
constexpr int Macros = 15;

class Keyboard : public DKManager
{
public:
    using DKManager::boundMacroNumbers;
};

// Every profile binds all 15 macros on both layers among 60 other keys.
void fill(Keyboard &m)
{
    m.device.name = QStringLiteral("bench-keyboard");
    m.device.type = DeviceType::Keyboard;
    m.device.model = 3;
    for (int p = 1; p <= Profiles; ++p)
        m.device.configs.append(macroProfile(p, Macros, true));
    fillMacroList(Macros);
}

} // namespace

static void BM_CollectBoundMacros(benchmark::State &state)
{
    Keyboard m;
    fill(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.collectBoundMacros());
    if (m.boundMacroNumbers.size() != Macros)
        state.SkipWithError("wrong macro count");
}
BENCHMARK(BM_CollectBoundMacros)->Unit(benchmark::kMicrosecond);

// The reports go into the worker's queue (the device is absent, so the
// worker drops them slowly); a fixed count keeps the queue bounded.
static void BM_SendMacros(benchmark::State &state)
{
    Keyboard m;
    fill(m);
    for (auto _ : state)
        m.sendMacros();
}
BENCHMARK(BM_SendMacros)->Unit(benchmark::kMicrosecond)->Iterations(2000);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SettingsXml xml;   // loads the key tables
    Q_UNUSED(xml)
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
