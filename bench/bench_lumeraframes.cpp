// One engine frame cut into colour reports and posted on the bus to one
// subscriber, as the editor does every 40 ms: a model-10 keyboard (10
// reports), a model-6 mouse (2) and a model-11 headset (3). Beside it the
// bare cut of the keyboard's buffer. The frame must stay far below its period.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/colorframe.h"
#include "core/global.h"
#include "core/quorbroadcast.h"
#include "lumera/lumerathread.h"
#include "page/lumera/pagelumera.h"

namespace {

// Numbers the keys from base upwards without gaps: base 1000 with 26 keys gives 1000 to 1025. A
// colour map must use the same base and count to cover them.
Device device(const QString &name, int type, int model, int base, int keys)
{
    Device d;
    d.name = name;
    d.type = type;
    d.model = model;
    d.pid = QStringLiteral("0140");
    d.opened = true;
    d.lumera = 1;
    for (int i = 0; i < keys; ++i) {
        KeyBtn k;
        k.index = base + i;
        d.keys << k;
    }
    return d;
}

// The remainders hold each channel within 0 to 255, as QColor requires. Key 40 from base 0 gets
// (24, 8, 136).
QMap<int, QColor> colours(int base, int keys)
{
    QMap<int, QColor> map;
    for (int i = 0; i < keys; ++i)
        map.insert(base + i, QColor((i * 7) % 256, (i * 13) % 256, (i * 29) % 256));   // the engine's colours are RGB
    return map;
}

void BM_FrameToBus(benchmark::State &state)
{
    QTemporaryDir data;
    dataPath = data.path();
    QuorBroadcast *bus = QuorBroadcast::create(nullptr);
    QObject subscriber;
    qint64 bytes = 0;
    // One handler serves all three events and adds up the size of the second list item, so a
    // posted list needs at least two. It holds bytes by reference, which therefore has to outlive
    // the page that posts.
    for (int event : {CUSTOM_EVENT_LUMERA_KEYBOARD, CUSTOM_EVENT_LUMERA_MOUSE, CUSTOM_EVENT_LUMERA_HANDSET})
        bus->subscribe(event, &subscriber, [&bytes](const QVariantList &d) { bytes += d.at(1).toByteArray().size(); });

    PageLumera page;
    // The engine runs on its own thread. Stopping it and waiting for its end comes before the
    // device list is replaced, so that its own frames neither touch the list nor add to the
    // timing.
    page.engine->stop();
    page.engine->wait();
    page.deviceList = {device(QStringLiteral("kb"), 1, 10, 0, 180), device(QStringLiteral("ms"), 2, 6, 1000, 26),
                       device(QStringLiteral("hs"), 3, 11, 2000, 48)};
    // Base and count repeat those of the device list, so each key there has a colour.
    const QMap<int, QColor> kb = colours(0, 180);
    const QMap<int, QColor> ms = colours(1000, 26);
    const QMap<int, QColor> hs = colours(2000, 48);
    for (auto _ : state) {
        page.sendKeyboardColors(QStringLiteral("kb"), kb);
        page.sendMouseColors(QStringLiteral("ms"), ms);
        page.sendHandsetColors(QStringLiteral("hs"), hs);
    }
    benchmark::DoNotOptimize(bytes);
    // One pass sends 10 + 2 + 3 = 15 reports. The figure is fixed here and has to follow any
    // change of the models above.
    state.SetItemsProcessed(state.iterations() * 15);   // reports
}
BENCHMARK(BM_FrameToBus)->Unit(benchmark::kMicrosecond);

// Uses the type, model, pid and colours of the keyboard above but no page or bus, so the
// difference between the two benchmarks is not the cutting itself.
void BM_CutKeyboardBuffer(benchmark::State &state)
{
    const ColorFrameLayout layout = ColorFrame::layoutFor(1, 10, QStringLiteral("0140"));
    const QMap<int, QColor> kb = colours(0, 180);
    unsigned char rgb[600];
    int sum = 0;
    for (auto _ : state) {
        // The buffer starts uninitialised and is reused in each pass, so it must be filled before
        // it is cut.
        ColorFrame::fillBuffer(layout, kb, rgb);
        ColorFrame::cut(layout, rgb, [&sum](const unsigned char *report) { sum += report[4]; });
    }
    benchmark::DoNotOptimize(sum);
    // Counts reports as the frame benchmark does, here from the layout, so both rates are in the
    // same unit.
    state.SetItemsProcessed(state.iterations() * layout.packets);
}
BENCHMARK(BM_CutKeyboardBuffer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object, which reads it while being built, so the page can run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stops on a mistyped flag instead of running with settings the caller did not ask for.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
