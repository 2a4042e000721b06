// A key clicked on the keyboard page's customize tab: a model-10 keyboard of
// 110 keys, where the picture unchecks the 109 others and every uncheck
// reaches the page's key handler before the clicked key opens the key panel.
// A click should stay within 16 ms (one frame).
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "macrodata.h"
#include "simhid.h"
#include "simmodels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void writeLayout(const Device &d, int keys)
{
    QString children = QStringLiteral("<lightModel><list1 model='0,1,2,3,4,5,6,7,8,9,10,17'/></lightModel>");
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1' vkCode='%2' fnCode='%3' x='%4' y='%5' width='40' height='40'/>")
                        .arg(i)
                        .arg(8 + i)   // each key its own code, so every other key is unchecked
                        .arg(112 + i % 12)
                        .arg((i % 22) * 42)
                        .arg((i / 22) * 42);
    const QString path = DeviceLayout::filePath(d);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("<layout>%1</layout>").arg(children).toUtf8().toBase64());
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

static void BM_KeyClickOnPage(benchmark::State &state)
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
    d.model = 10;
    d.hasFn = true;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("0140");
    d.width = 940;
    d.height = 220;
    HidLink::openDevice(d);
    d.opened = true;
    writeLayout(d, 110);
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
    SimHid::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handleMap.clear();
}
BENCHMARK(BM_KeyClickOnPage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
