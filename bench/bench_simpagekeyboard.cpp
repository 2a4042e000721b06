// Showing a keyboard on the keyboard page, as every profile switch does: a
// model-10 keyboard of 110 keys with 8 profiles, 50 macros in the list. Each
// showing should stay within 100 ms.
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

#include "macrodata.h"
#include "simhid.h"
#include "simmodels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace {

void writeLayout(const Device &d, int keys)
{
    QString children = QStringLiteral("<lightModel><list1 model='0,1,2,3,4,5,6,7,8,9,10,17'/>"
                                      "<list2 model='1,3,2'/><list3 model='1,3'/></lightModel>");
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

static void BM_ShowKeyboard(benchmark::State &state)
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
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("0140");
    d.width = 940;
    d.height = 220;
    HidLink::openDevice(d);
    d.opened = true;
    writeLayout(d, 110);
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
    SimHid::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handleMap.clear();
}
BENCHMARK(BM_ShowKeyboard)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
