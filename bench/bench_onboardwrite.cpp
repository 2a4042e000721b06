// The GUI-thread cost of a whole on-board write of a keyboard of model 10:
// five slot images and 15 bound macros of 62 events, every reply answered at
// once by calling the manager's reply slots (no device, so the reports are
// built and dropped). Target: at most 5 ms per write.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"

#include "macrodata.h"

namespace {

constexpr int Macros = 15;

class Keyboard : public DKManager
{
public:
    using DKManager::boundMacroNumbers;
    using DKManager::device_isCheckSuccess;
    using DKManager::device_isMacroSuccess;
    using DKManager::device_isWriteSuccess;
    using DKManager::device_writeDataPage;
    using DKManager::device_writeMacroPage;
    using DKManager::writeBusy;
};

void fill(Keyboard &m)
{
    m.device.name = QStringLiteral("bench-keyboard");
    m.device.type = DeviceType::Keyboard;
    m.device.model = 10;
    for (int p = 1; p <= 5; ++p)
        m.device.configs.append(macroProfile(p, Macros, false));
    m.device.index = 1;
    m.device.mr1 = 2;
    m.device.mr2 = 3;
    m.device.mr3 = 4;
    m.device.mr4 = 5;
    fillMacroList(Macros);
}

// The device's part: the slot mask, 21 pages per image, 11 pages per macro.
int answer(Keyboard &m)
{
    int replies = 1;
    m.device_isCheckSuccess(true, 0);
    for (int image = 0; image < 5; ++image) {
        for (int page = 1; page <= 20; ++page, ++replies)
            m.device_writeDataPage(page, image);
        m.device_isWriteSuccess(true);
        ++replies;
    }
    for (int macro = 0; macro < Macros; ++macro) {
        for (int page = 1; page <= (macro == Macros - 1 ? 10 : 11); ++page, ++replies)
            m.device_writeMacroPage(page);
    }
    m.device_isMacroSuccess(true);
    return replies + 1;
}

} // namespace

static void BM_WriteAllSlots(benchmark::State &state)
{
    Keyboard m;
    fill(m);
    for (auto _ : state) {
        m.writeAllSlots();
        benchmark::DoNotOptimize(answer(m));
    }
    if (m.writeBusy() || m.boundMacroNumbers.size() != Macros)
        state.SkipWithError("the write did not run to its end");
}
BENCHMARK(BM_WriteAllSlots)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SettingsXml xml;   // loads the key tables
    Q_UNUSED(xml)
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
