// The lighting editor saves its whole document after every change: write a
// large settings file (many modes, each effect colouring whole keyboards).
// It reads the file at start and after every download, and records every
// change in its history.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/global.h"
#include "core/settingsxml.h"
#include "page/lumera/pagelumera.h"

namespace {

// Builds one effect and one layer and appends copies of them, changing only the indexes, so the
// whole document repeats the same zones and gradient. Each effect holds 2 × 120 keys, which gives
// 3 × 4 × 240 = 2880 key numbers per mode.
Lumera largeLumera(int modes)
{
    LumeraEffect effect;
    effect.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0), 0.5f}, {QColor(0, 0, 255), 1.0f}};
    for (const char *device : {"bench-keyboard", "bench-mouse"}) {
        QList<int> keys;
        for (int k = 0; k < 120; ++k)
            keys << k;
        effect.zone.insert(QString::fromLatin1(device), keys);
    }
    LumeraLayer layer;
    for (int e = 0; e < 4; ++e) {
        effect.index = e;
        effect.mode = e;
        layer.effects << effect;
    }
    Lumera lumera;
    for (int m = 0; m < modes; ++m) {
        LumeraMode mode;
        mode.index = m;
        mode.name = QStringLiteral("Mode %1").arg(m);
        for (int l = 0; l < 3; ++l) {
            layer.index = l;
            mode.layers << layer;
        }
        lumera.modes << mode;
    }
    return lumera;
}

// 20 light modes of 10 layers of 20 effects, each effect over a few keys
// of a keyboard, a mouse and a headset, with a three-stop gradient.
Lumera busyLumera()
{
    Lumera lumera;
    lumera.index = 3;
    for (int m = 0; m < 20; ++m) {
        LumeraMode mode;
        mode.index = m + 1;
        mode.name = QStringLiteral("EFFECT%1").arg(m + 1);
        for (int l = 0; l < 10; ++l) {
            LumeraLayer layer;
            layer.index = l + 1;
            layer.name = QStringLiteral("Effect Layer %1").arg(l + 1);
            for (int e = 0; e < 20; ++e) {
                LumeraEffect effect;
                effect.index = e;
                effect.mode = e % 10;
                effect.center = QPoint(400 + e, 200 + l);
                effect.color1 = QColor(e, l, m);
                effect.color2 = QColor(m, e, l);
                // The stops are deliberately out of position order (0.8, 0.1, 0.5), so nothing
                // that handles this document may count on a sorted gradient.
                effect.ribbon = {{QColor(255, 0, 0), 0.8f}, {QColor(0, 255, 0), 0.1f}, {QColor(0, 0, 255), 0.5f}};
                // Steps of six keep the keyboard zones of one layer apart: effect 0 takes keys 0
                // to 3, effect 1 takes 6 to 9, effect 19 takes 114 to 117.
                effect.zone.insert(QStringLiteral("vorlen-q140"), {e * 6, e * 6 + 1, e * 6 + 2, e * 6 + 3});
                // Wraps after 14 effects, so effects 14 to 19 share a key with effects 0 to 5.
                effect.zone.insert(QStringLiteral("kestro-m6"), {1000 + e % 14});
                effect.zone.insert(QStringLiteral("kestro-h3"), {2000 + e % 4, 2004});
                layer.effects << effect;
            }
            mode.layers << layer;
        }
        lumera.modes << mode;
    }
    return lumera;
}

// Swallows each message, which keeps the cost of printing log lines out of the timings.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// The document is written once before the loop, so the timing covers reading alone.
static void BM_ReadLumeraFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xml/quor_lumera.xml"));
    SettingsXml::writeLumeraFile(busyLumera(), path);
    for (auto _ : state) {
        const Lumera read = SettingsXml::readLumera(path, &PageLumera::upgradeDeviceName);
        benchmark::DoNotOptimize(read.modes.size());
    }
}
BENCHMARK(BM_ReadLumeraFile)->Unit(benchmark::kMillisecond);

// One change of one effect written back into the document and recorded.
static void BM_RecordChange(benchmark::State &state)
{
    QTemporaryDir dir;
    // The data path and the document must be in place before the page is built: nothing later
    // hands it a document, and the loop edits effects[0], which needs a loaded layer with at least
    // one effect.
    dataPath = dir.path();
    SettingsXml::writeLumeraFile(busyLumera(), dir.filePath(QStringLiteral("xml/quor_lumera.xml")));
    PageLumera page;
    page.setNoteLocked(false);
    int speed = 0;
    for (auto _ : state) {
        // The speed runs 1, 2, ... 9, 0, 1, so it differs from the previous pass and no pass
        // records an unchanged effect.
        page.currentLayer.effects[0].speed = ++speed % 10;
        page.updateLayer();
        page.updateLightMode();
        page.initNoteList();
    }
    // Reports the history's length after the last pass, which shows how many entries the timed
    // changes left behind.
    state.counters["entries"] = page.noteList.size();
}
BENCHMARK(BM_RecordChange)->Unit(benchmark::kMicrosecond);

// The document is built before the loop, and each pass writes to the same path, so passes after
// the first replace an existing file.
static void BM_WriteLumeraFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xml/quor_lumera.xml"));
    const Lumera lumera = largeLumera(int(state.range(0)));
    for (auto _ : state) {
        const bool written = SettingsXml::writeLumeraFile(lumera, path);
        benchmark::DoNotOptimize(written);
    }
}
// One mode and eight modes carry 2880 and 23040 key numbers, so the two times show how the cost
// grows with the document.
BENCHMARK(BM_WriteLumeraFile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so the default must be
    // set first. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every recorded change logs a line.
    qInstallMessageHandler(dropMessages);
    // Initialize takes the flags it knows out of argv, so whatever remains is unknown and ends the
    // program before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
