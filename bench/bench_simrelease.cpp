// Letting three devices go at once (a keyboard, a mouse and a headset, as
// when the device list is rebuilt or the window closes): how long the GUI
// thread is held by their releases and deletions, each manager just having
// queued its lighting. The whole should stay within 50 ms.
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "simkeyboardpage.h"

#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"

#include <QElapsedTimer>

#include <chrono>

namespace {

Device plugged(const SimHid::DevicePtr &sim, int type, int model)
{
    Device d = BenchKeyboard::pluggedDevice(sim, type, model);
    DeviceConfig c;
    c.index = 1;
    c.name = QStringLiteral("P1");
    c.light.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 0, 255), 1.0f}};
    d.index = 1;
    d.configs = {c};
    SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
    d.configs.clear();
    return d;
}

} // namespace

static void BM_ReleaseThreeDevices(benchmark::State &state)
{
    BenchKeyboard::Session session;
    const SimHid::DevicePtr sims[3] = {SimHid::keyboard(0x0140), SimHid::mouse(0x0250), SimHid::headset(0x0301)};
    Device devices[3] = {plugged(sims[0], DeviceType::Keyboard, 3), plugged(sims[1], DeviceType::Mouse, 6),
                         plugged(sims[2], DeviceType::Handset, 11)};
    // The keyboard acknowledges its colour table, so taking it over does not wait.
    sims[0]->model().on(SimHid::Kind::Output, QByteArray::fromHex("000309"), [](SimHid::SimDevice &d, const SimHid::Record &r) {
        if (r.bytes.size() > 6 && r.bytes.at(5) == 0x17 && r.bytes.at(6) == 23)
            d.reply(r, QByteArray::fromHex("83090000000000880000"));
    });
    for (auto _ : state) {
        DeviceManager *managers[3] = {new DKManager, new DMManager, new DHManager};
        for (int i = 0; i < 3; ++i) {
            Device d = devices[i];
            managers[i]->setDevice(d);
            // Reports still queued when the device is let go, each with its pause.
            for (int n = 0; n < 8; ++n)
                managers[i]->sendLightPower(managers[i]->currentConfig);
        }
        QElapsedTimer held;
        held.start();
        for (DeviceManager *m : managers) {
            m->releaseDevice();
            m->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::nanoseconds(held.nsecsElapsed())).count());
        // The workers end on their own; the next round starts without them.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        SimHid::clearTranscript();
    }
}
BENCHMARK(BM_ReleaseThreeDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
