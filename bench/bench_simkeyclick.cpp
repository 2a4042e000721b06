// A key clicked on the keyboard page's customize tab: a model-10 keyboard of
// 110 keys, where the picture unchecks the 109 others and every uncheck
// reaches the page's key handler before the clicked key opens the key panel.
// A click should stay within 16 ms (one frame).
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "simkeyboardpage.h"

#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "macrodata.h"

namespace {

// 110 keys, each with its own code, so every other key is unchecked.
QString layout()
{
    QString children = QStringLiteral("<lightModel><list1 model='0,1,2,3,4,5,6,7,8,9,10,17'/></lightModel>");
    for (int i = 0; i < 110; ++i)
        children += BenchKeyboard::gridKey(i, QStringLiteral("vkCode='%1' fnCode='%2'").arg(8 + i).arg(112 + i % 12));
    return children;
}

} // namespace

static void BM_KeyClickOnPage(benchmark::State &state)
{
    BenchKeyboard::Session session;
    Device d = BenchKeyboard::keyboard(10, true);
    BenchKeyboard::writeLayout(d, layout());
    // Both keys carry assignments, so each check loads a filled panel.
    fillMacroList(50);
    d.index = 1;
    DeviceConfig c = macroProfile(1, 10, true);
    c.name = QStringLiteral("PROFILE1");
    d.configs.append(c);
    SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
    d.configs.clear();

    {
        PageKeyboard page;
        page.resize(1694, 800);
        page.show();
        QList<Device> devices{d};
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("zdy"));
        auto *picture = page.findChild<DeviceKeyboard *>(QStringLiteral("device"));
        int reached = 0;
        QObject::connect(picture, &DeviceKeyboard::itemClicked, [&reached](bool, KeyBtn) { ++reached; });
        const QList<KeyButton *> keys = picture->buttons();
        int turn = 0;
        for (auto _ : state) {
            keys.at(turn)->click();
            turn = 1 - turn;
        }
        state.counters["handler calls per click"] = double(reached) / double(state.iterations());
        page.setDeviceList(QList<Device>{});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_KeyClickOnPage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
