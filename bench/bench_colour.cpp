// The colour widgets' interactive paths: a press on the palette's disc (which
// renders the pixel under the pointer) at a large UI scale, and the ordering
// of a full gradient handed out by the stop editor.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "core/global.h"
#include "widget/colour/palette.h"
#include "widget/colour/ribbonslider.h"

static void BM_PaletteDiscPress(benchmark::State &state)
{
    scaleFactor = 2.0f;
    Palette palette;
    palette.resize(scaled(341), scaled(310));
    const QPoint inDisc(scaled(50), scaled(40));
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, inDisc, palette.mapToGlobal(inDisc), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&palette, &press);
        benchmark::DoNotOptimize(palette.color());
    }
    scaleFactor = 1.0f;
}
BENCHMARK(BM_PaletteDiscPress)->Unit(benchmark::kMicrosecond);

static void BM_RibbonListReversed(benchmark::State &state)
{
    RibbonSlider slider;
    QList<RibbonItem> stops;
    for (int i = RibbonSlider::MaxStops - 1; i >= 0; --i)
        stops.append({QColor(255, 0, 0), i / float(RibbonSlider::MaxStops)});
    slider.setRibbonList(stops);
    for (auto _ : state)
        benchmark::DoNotOptimize(slider.ribbonList());
}
BENCHMARK(BM_RibbonListReversed)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
