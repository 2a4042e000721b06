// One step of a palette drag in the keyboard page's Custom effect: 100 of the
// picture's 110 keys checked are painted and the full per-key list is handed
// to the keyboard's manager. A drag sends such a step per mouse move, so each
// should stay within one frame at 60 Hz (16 ms).
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/colour/palette.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>

namespace {

void writeLayout(const Device &d, int keys)
{
    QString children;
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1' x='%2' y='%3' w='40' h='40'/>")
                        .arg(i).arg((i % 22) * 42).arg((i / 22) * 42);
    const QString path = DeviceLayout::filePath(d);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("<layout>%1</layout>").arg(children).toUtf8().toBase64());
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

static void BM_PaletteDragStep(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    qInstallMessageHandler(discardMessages);
    QTemporaryDir data;
    dataPath = data.path();
    SettingsXml settings;   // the key tables

    SimHid::DevicePtr sim = SimHid::keyboard(0x0140);
    SimHid::plug(sim);
    Device d;
    d.name = QStringLiteral("bench-keyboard");
    d.title = QStringLiteral("BENCH");
    d.type = DeviceType::Keyboard;
    d.model = 2;   // its palette paints in the Custom row
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("0140");
    d.width = 940;
    d.height = 220;
    HidLink::openDevice(d);
    d.opened = true;
    writeLayout(d, 110);
    d.index = 1;
    DeviceConfig c;
    c.index = 1;
    c.name = QStringLiteral("PROFILE1");
    c.light.mode = 7;
    d.configs.append(c);
    SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
    d.configs.clear();

    {
        PageKeyboard page;
        page.resize(1694, 800);
        QList<Device> devices{d};
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("light"));
        auto *list = page.findChild<QListView *>(QStringLiteral("listView1"));
        list->setCurrentIndex(list->model()->index(7, 0));
        auto *picture = page.findChild<DeviceKeyboard *>(QStringLiteral("device"));
        picture->setKeysCheckable(true);
        picture->setMultiSelect(true);
        for (int i = 0; i < 100; ++i)
            picture->buttons().at(i)->setChecked(true);
        auto *palette = page.findChild<Palette *>(QStringLiteral("palette2"));
        int hue = 0;
        for (auto _ : state) {
            hue = (hue + 7) % 360;
            emit palette->colorChanged(QColor::fromHsv(hue, 255, 255));
        }
        page.setDeviceList(QList<Device>{});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SimHid::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handleMap.clear();
}
BENCHMARK(BM_PaletteDragStep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
