// Showing a keyboard on the keyboard page, as every profile switch does: a
// model-10 keyboard of 110 keys with 8 profiles, 50 macros in the list. Each
// showing should stay within 100 ms.
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "simkeyboardpage.h"

#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"

#include "macrodata.h"

#include <QLoggingCategory>

namespace {

// 110 keys and the zone lists of a three-zone keyboard.
QString layout()
{
    QString children = QStringLiteral("<lightModel><list1 model='0,1,2,3,4,5,6,7,8,9,10,17'/>"
                                      "<list2 model='1,3,2'/><list3 model='1,3'/></lightModel>");
    for (int i = 0; i < 110; ++i)
        children += BenchKeyboard::gridKey(i);
    return children;
}

} // namespace

static void BM_ShowKeyboard(benchmark::State &state)
{
    BenchKeyboard::Session session;
    Device d = BenchKeyboard::keyboard(10);
    BenchKeyboard::writeLayout(d, layout());
    fillMacroList(50);
    d.index = 1;
    for (int n = 1; n <= 8; ++n) {
        DeviceConfig c = macroProfile(n, 10, true);
        c.name = QStringLiteral("PROFILE%1").arg(n);
        d.configs.append(c);
    }
    SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
    d.configs.clear();

    {
        PageKeyboard page;
        page.resize(1694, 800);
        QList<Device> devices{d};
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("light"));
        for (auto _ : state) {
            page.setCurrentDevice(d.name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        page.setDeviceList(QList<Device>{});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ShowKeyboard)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
