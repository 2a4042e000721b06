// The host-driven colour frames of a 126-key keyboard with 40 light elements
// (spectrum, level and broadcast frames come every 60 ms of sound, together they
// should stay far below one hundredth of that), and the gradient table they
// all rebuild. The frames go into a worker's queue with no device behind it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "manager/colourmath.h"
#include "manager/dkmanager.h"

namespace {

class BenchKeyboard : public DKManager
{
public:
    BenchKeyboard()
    {
        initialWritePending = false;
        device.name = QStringLiteral("bench-keyboard");
        device.type = DeviceType::Keyboard;
        device.model = 10;
        device.width = 450;
        device.height = 150;
        for (int i = 0; i < 126; ++i) {
            KeyBtn k;
            k.index = i;
            k.tag = QStringLiteral("key");
            k.x = float((i % 21) * 21);
            k.y = float((i / 21) * 21 + 20);
            k.width = 20;
            k.height = 20;
            device.keys.append(k);
        }
        for (int i = 0; i < 40; ++i) {
            KeyBtn k;
            k.index = 126 + i;
            k.tag = QStringLiteral("light");
            k.x = float(i * 11);
            k.y = float(i % 8 * 9);
            k.width = 10;
            k.height = 8;
            device.keys.append(k);
        }
        const QList<RibbonItem> ribbon{{QColor(255, 0, 0), 0}, {QColor(0, 255, 0), 0.3f}, {QColor(0, 0, 255), 0.7f}};
        currentConfig.light.ribbon = ribbon;
        currentConfig.light2.ribbon = ribbon;
        currentConfig.light.mode = 11;
        currentConfig.light2.mode = 13;
        currentConfig.light3.mode = 12;
    }
};

const QList<RibbonItem> Broadcast{{QColor(255, 0, 0), 0}, {QColor(0, 255, 0), 1 / 3.0f},
                               {QColor(0, 0, 255), 2 / 3.0f}, {QColor(255, 255, 255), 1}};

} // namespace

static void BM_GradientTable(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ColourMath::gradientTable(Broadcast));
}
BENCHMARK(BM_GradientTable)->Unit(benchmark::kMicrosecond);

// One analysed block's worth: a spectrum, a level and a colour-broadcast frame.
static void BM_KeyboardFramesPerBlock(benchmark::State &state)
{
    BenchKeyboard keyboard;
    QVector<SpectrumBar> bars(40);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i)
            bars[i].level = ((i * 7 + n) % 40) / 40.0;
        keyboard.sendSpectrumFrame(bars);
        keyboard.sendLevelFrame(float(n % 100) / 100);
        keyboard.sendChromaFrame(Broadcast);
        ++n;
    }
    keyboard.releaseDevice();
}
BENCHMARK(BM_KeyboardFramesPerBlock)->Unit(benchmark::kMicrosecond);

static void BM_KeyboardSpectrumFrame(benchmark::State &state)
{
    BenchKeyboard keyboard;
    QVector<SpectrumBar> bars(40);
    for (int i = 0; i < 40; ++i)
        bars[i].level = i / 40.0;
    for (auto _ : state)
        keyboard.sendSpectrumFrame(bars);
    keyboard.releaseDevice();
}
BENCHMARK(BM_KeyboardSpectrumFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
