// The keyboard picture on a full keyboard: building it with its 110 key
// buttons, showing the same keyboard on it again, and the single-select click
// that clears the 109 others with their signals.

#include <benchmark/benchmark.h>

#include "core/quorbroadcast.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include <QApplication>

namespace {

Device fullKeyboard()
{
    Device d;
    d.name = QStringLiteral("bench-kb");
    d.width = 1200;
    d.height = 400;
    for (int i = 0; i < 110; ++i) {
        KeyBtn k;
        k.index = i + 1;
        k.vkCode = 20 + i;
        k.x = float(10 + (i % 19) * 60);
        k.y = float(10 + (i / 19) * 60);
        k.width = 56;
        k.height = 56;
        k.tag = QStringLiteral("key");
        d.keys.append(k);
    }
    return d;
}

// What the event loop does between two device switches: lay out, paint,
// delete the old buttons. Left to pile up, posted events make each
// setDevice slower than the last.
void runEventLoop()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// A keyboard picture built and shown: a new picture each time, so every
// round makes and polishes its 110 key buttons.
static void BM_KeyboardSetDevice(benchmark::State &state)
{
    const Device d = fullKeyboard();
    QWidget window;
    window.resize(1200, 400);
    window.show();
    for (auto _ : state) {
        auto *picture = new DeviceKeyboard(&window);
        picture->resize(1200, 400);
        picture->setDevice(d, 1.0f);
        picture->show();
        state.PauseTiming();
        runEventLoop();
        delete picture;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyboardSetDevice)->Unit(benchmark::kMillisecond);

// The same keyboard shown again on its picture (a profile switch): the
// buttons there are reused.
static void BM_KeyboardShowAgain(benchmark::State &state)
{
    const Device d = fullKeyboard();
    DeviceKeyboard picture;
    picture.resize(1200, 400);
    picture.show();
    picture.setDevice(d, 1.0f);
    for (auto _ : state) {
        picture.setDevice(d, 1.0f);
        state.PauseTiming();
        runEventLoop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyboardShowAgain)->Unit(benchmark::kMillisecond);

static void BM_KeyboardSingleSelectClick(benchmark::State &state)
{
    DeviceKeyboard picture;
    picture.resize(1200, 400);
    picture.setDevice(fullKeyboard(), 1.0f);
    picture.setKeysCheckable(true);
    picture.show();
    int emitted = 0;
    QObject::connect(&picture, &DeviceKeyboard::itemClicked, [&emitted](bool, KeyBtn) { ++emitted; });
    int turn = 0;
    for (auto _ : state) {
        // Alternate keys so that every click checks one and clears the rest.
        picture.buttons().at(turn)->click();
        turn = 1 - turn;
    }
    state.counters["signals per click"] = double(emitted) / double(state.iterations());
}
BENCHMARK(BM_KeyboardSingleSelectClick)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorBroadcast::create(&app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
