// The lighting editor's canvases under the effect engine's frames: one
// frame's colours onto the dots of a 110-key keyboard, alone and followed by
// painting the whole canvas offscreen; and one Wave frame on a keyboard, a
// mouse and a headset shown side by side in a window, repainted the way the
// window system asks for it (only what the frame made dirty). The engine
// sends a frame every 40 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include "core/global.h"
#include "lumera/lumerathread.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"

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

namespace {

KeyBtn zone(int index, const QString &tag, QRect first, QRect second)
{
    KeyBtn key;
    key.index = index;
    key.tag = tag;
    key.x = float(first.x());
    key.y = float(first.y());
    key.width = first.width();
    key.height = first.height();
    key.x2 = float(second.x());
    key.y2 = float(second.y());
    key.width2 = second.width();
    key.height2 = second.height();
    return key;
}

// A mouse with six buttons (no dots), four light strips, a logo and a wheel.
Device mouse()
{
    Device d;
    d.type = 2;
    d.name = QStringLiteral("bench-ms");
    d.pid = QStringLiteral("0201");
    d.width = 200;
    d.height = 300;
    d.point = QPoint(Columns * Pitch + 20, 0);
    for (int i = 0; i < 6; ++i)
        d.keys << zone(i, QStringLiteral("key"), QRect(20 + i * 25, 20, 20, 40), QRect(20 + i * 25, 20, 20, 40));
    for (int i = 0; i < 4; ++i) {
        const QRect strip(10 + (i % 2) * 160, 60 + (i / 2) * 110, 30, 100);
        d.keys << zone(1001 + i, QStringLiteral("light"), strip, strip);
    }
    d.keys << zone(1005, QStringLiteral("logo"), QRect(80, 200, 40, 40), QRect(80, 200, 40, 40));
    d.keys << zone(1006, QStringLiteral("scroll"), QRect(90, 70, 20, 40), QRect(90, 70, 20, 40));
    return d;
}

// A headset with two ear lights and a logo.
Device headset()
{
    Device d;
    d.type = 3;
    d.name = QStringLiteral("bench-hs");
    d.pid = QStringLiteral("0301");
    d.width = 300;
    d.height = 300;
    d.point = QPoint(Columns * Pitch + 240, 0);
    d.keys << zone(2001, QStringLiteral("light"), QRect(20, 120, 60, 120), QRect(20, 120, 60, 120));
    d.keys << zone(2002, QStringLiteral("light"), QRect(220, 120, 60, 120), QRect(220, 120, 60, 120));
    d.keys << zone(2003, QStringLiteral("logo"), QRect(130, 20, 40, 40), QRect(130, 20, 40, 40));
    return d;
}

// The body drawn opaque with a hole over every lit element, as the device
// pictures are; for the mouse also its mask picture (where the strips may
// glow) and one picture per strip.
void writeZonePictures(const Device &d)
{
    const QString folder = QStringLiteral("%1/image/%2/").arg(dataPath, d.name);
    QDir().mkpath(folder);
    const QString base = deviceImageName(d.name, d.layoutVariant);
    QImage picture(d.width, d.height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(0, 0, d.width, d.height), 40, 40);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const KeyBtn &key : d.keys) {
        if (key.tag != QLatin1String("key"))
            painter.drawEllipse(QRectF(key.x, key.y, key.width, key.height));
    }
    painter.end();
    picture.save(folder + base + QStringLiteral("_tran.png"));
    if (d.type != 2)
        return;
    QImage mask(d.width, d.height, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.setBrush(Qt::white);
    for (const KeyBtn &key : d.keys) {
        if (key.tag == QLatin1String("light"))
            maskPainter.drawEllipse(QRectF(key.x, key.y, key.width, key.height));
    }
    maskPainter.end();
    mask.save(folder + base + QStringLiteral("_tran2.png"));
    for (const KeyBtn &key : d.keys) {
        if (key.tag != QLatin1String("light"))
            continue;
        QImage strip(key.width2, key.height2, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter stripPainter(&strip);
        stripPainter.setBrush(QColor(255, 90, 50, 160));
        stripPainter.drawEllipse(strip.rect());
        stripPainter.end();
        strip.save(folder + QStringLiteral("btn_light%1.png").arg(key.index - 1000));
    }
}

// The editor's Wave over every element of the three devices, frames computed
// ahead by the engine itself.
QVector<LumeraFrame> waveFrames(const QList<Device> &devices, int count)
{
    LumeraEffect wave;
    wave.mode = EffectWave;
    wave.speed = 5;
    wave.width = 1;
    wave.angle = 90;
    const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
    for (int i = 0; i < 7; ++i)
        wave.ribbon << RibbonItem{stops[i], float(i) / 6};
    for (const Device &d : devices) {
        QList<int> keys;
        for (const KeyBtn &key : d.keys)
            keys << key.index;
        wave.zone.insert(d.name, keys);
    }
    LumeraLayer layer;
    layer.effects << wave;
    LumeraMode mode;
    mode.layers << layer;
    LumeraThread engine;
    engine.setDeviceList(devices);
    engine.setLightMode(mode);
    QVector<LumeraFrame> frames;
    for (int i = 0; i < count; ++i)
        frames << engine.computeFrame();
    return frames;
}

struct Board
{
    QTemporaryDir folder;
    QWidget window;
    LumeraKeyboard *kb;
    LumeraMouse *ms;
    LumeraHandset *hs;
    QVector<LumeraFrame> frames;

    Board()
    {
        dataPath = folder.path();
        const Device devices[] = {keyboard(), mouse(), headset()};
        writePicture(devices[0]);
        writeZonePictures(devices[1]);
        writeZonePictures(devices[2]);
        window.setStyleSheet(QStringLiteral("QWidget#board{background-color:rgb(26,26,26);}"));
        window.setObjectName(QStringLiteral("board"));
        window.resize(devices[2].point.x() + devices[2].width + 20, devices[0].height + 60);
        kb = new LumeraKeyboard(&window);
        ms = new LumeraMouse(&window);
        hs = new LumeraHandset(&window);
        LumeraCanvas *canvases[] = {kb, ms, hs};
        for (int i = 0; i < 3; ++i) {
            canvases[i]->setGeometry(QRect(devices[i].point, QSize(devices[i].width, devices[i].height)));
            canvases[i]->setScale(1.0f);
            canvases[i]->setDevice(devices[i]);
        }
        frames = waveFrames({devices[0], devices[1], devices[2]}, 256);
        window.show();
        // Painting starts once the window system has exposed the window.
        for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        repaint();
    }

    void apply(int n)
    {
        const LumeraFrame &frame = frames.at(n % frames.size());
        for (LumeraCanvas *canvas : {static_cast<LumeraCanvas *>(kb), static_cast<LumeraCanvas *>(ms),
                                     static_cast<LumeraCanvas *>(hs)})
            canvas->setColorMap(frame.value(canvas->deviceName()));
    }

    // What the window system's update request does: paint what is dirty.
    void repaint() { QApplication::sendPostedEvents(&window, QEvent::UpdateRequest); }
};

} // namespace

// One Wave frame onto three canvases and its repaint, as 25 times a second in
// the editor.
static void BM_WaveFrameThreeCanvases(benchmark::State &state)
{
    Board board;
    int n = 0;
    for (auto _ : state) {
        board.apply(++n);
        board.repaint();
    }
}
BENCHMARK(BM_WaveFrameThreeCanvases)->Unit(benchmark::kMicrosecond);

// The same frame twice: the second changes nothing and must cost next to nothing.
static void BM_UnchangedFrameThreeCanvases(benchmark::State &state)
{
    Board board;
    board.apply(1);
    board.repaint();
    for (auto _ : state) {
        board.apply(1);
        board.repaint();
    }
}
BENCHMARK(BM_UnchangedFrameThreeCanvases)->Unit(benchmark::kMicrosecond);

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
