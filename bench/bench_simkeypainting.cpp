// One step of a palette drag in the keyboard page's Custom effect: 100 of the
// picture's 110 keys checked are painted and the full per-key list is handed
// to the keyboard's manager. A drag sends such a step per mouse move, so each
// should stay within one frame at 60 Hz (16 ms).
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "simkeyboardpage.h"

#include "page/keyboard/pagekeyboard.h"
#include "widget/colour/palette.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include <QListView>

namespace {

// 110 keys and no zone lists: the model's own lists apply.
QString layout()
{
    QString children;
    for (int i = 0; i < 110; ++i)
        children += BenchKeyboard::gridKey(i);
    return children;
}

} // namespace

static void BM_PaletteDragStep(benchmark::State &state)
{
    BenchKeyboard::Session session;
    Device d = BenchKeyboard::keyboard(2);   // its palette paints in the Custom row
    BenchKeyboard::writeLayout(d, layout());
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
}
BENCHMARK(BM_PaletteDragStep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
