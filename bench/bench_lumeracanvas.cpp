// The lighting editor's keyboard canvas under the effect engine's frames: one
// frame's colours onto the dots of a 110-key keyboard, alone and followed by
// painting the whole canvas offscreen. The engine sends a frame every 40 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/global.h"
#include "page/lumera/lumerakeyboard.h"

namespace {

constexpr int Columns = 19;
constexpr int Keys = 110;
constexpr int Pitch = 45;

Device keyboard()
{
    Device d;
    d.type = 1;
    d.name = QStringLiteral("bench-kb");
    d.pid = QStringLiteral("0140");
    d.width = Columns * Pitch;
    d.height = (Keys / Columns + 1) * Pitch;
    for (int i = 0; i < Keys; ++i) {
        KeyBtn key;
        key.index = i;
        key.tag = QStringLiteral("key");
        key.row = i / Columns;
        key.column = i % Columns;
        key.x = float(key.column * Pitch + 3);
        key.y = float(key.row * Pitch + 3);
        key.width = 39;
        key.height = 39;
        d.keys.append(key);
    }
    return d;
}

// A dark picture with a hole over every key, as the device pictures have.
void writePicture(const Device &d)
{
    QImage picture(d.width, d.height, QImage::Format_ARGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const KeyBtn &key : d.keys)
        painter.fillRect(QRectF(key.x, key.y, key.width, key.height), Qt::transparent);
    painter.end();
    const QString folder = QStringLiteral("%1/image/%2").arg(dataPath, d.name);
    QDir().mkpath(folder);
    picture.save(folder + QStringLiteral("/bench_kb_tran.png"));
}

// Two frames that differ in every key, so each one repaints every dot.
QMap<int, QColor> frame(int phase)
{
    QMap<int, QColor> colours;
    for (int i = 0; i < Keys; ++i)
        colours.insert(i, QColor::fromHsv((i * 3 + phase * 90) % 360, 255, 255));
    return colours;
}

struct Bench
{
    QTemporaryDir folder;
    Device device = keyboard();
    LumeraKeyboard canvas;
    QMap<int, QColor> frames[2] = {frame(0), frame(1)};

    Bench()
    {
        dataPath = folder.path();
        writePicture(device);
        canvas.setScale(1.0f);
        canvas.setDevice(device);
        canvas.show();
    }
};

} // namespace

static void BM_SetColorMap(benchmark::State &state)
{
    Bench bench;
    int n = 0;
    for (auto _ : state)
        bench.canvas.setColorMap(bench.frames[++n & 1]);
}
BENCHMARK(BM_SetColorMap)->Unit(benchmark::kMicrosecond);

static void BM_FrameAndPaint(benchmark::State &state)
{
    Bench bench;
    QImage image(bench.canvas.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        bench.canvas.setColorMap(bench.frames[++n & 1]);
        bench.canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FrameAndPaint)->Unit(benchmark::kMillisecond);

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
