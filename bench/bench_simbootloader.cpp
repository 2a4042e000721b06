// Write and verify of a 64 KiB image against the simulated bootloader, with
// the steps' waits at 0, beside a bare loop of the same hid_write and
// hid_read_timeout calls on a thread of its own: the steps' own work per page
// (padding, encoding, checking) should stay within a fifth of the transport's.
// BM_WriteAndVerify/1 adds the three log lines per page (formatted, then
// dropped), which the program writes to its log file. The machine's other
// load shows in these numbers; pinning to one core (taskset -c N) steadies them.
//
// Links the simulated devices in place of hidapi.

#include <benchmark/benchmark.h>

#include "core/bootprotocol.h"
#include "thread/checkdatathread.h"
#include "thread/writedatathread.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QVector>

#include <functional>
#include <memory>

namespace {

constexpr int ImageBytes = 64 * 1024;
constexpr int Pages = ImageBytes / BootProtocol::PageBytes;

QByteArray image()
{
    QByteArray bytes(ImageBytes, '\0');
    for (int i = 0; i < ImageBytes; ++i)
        bytes[i] = char(i * 13 + 5);
    return bytes;
}

// A plugged bootloader and one handle on it, for the whole program.
hid_device *bootHandle()
{
    static hid_device *handle = [] {
        static SimHid::DevicePtr boot = SimHid::bootloader();
        SimHid::plug(boot);
        return hid_open_path(boot->path(0).constData());
    }();
    return handle;
}

// The transcript would grow without end; emptied outside the timing.
void clearTranscript(benchmark::State &state)
{
    state.PauseTiming();
    SimHid::clearTranscript();
    state.ResumeTiming();
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

static void BM_WriteAndVerify(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(state.range(0) ? QStringLiteral("quor.bootloader.pages.debug=true")
                                                    : QStringLiteral("quor.bootloader.pages.debug=false"));
    const QByteArray img = image();
    hid_device *handle = bootHandle();
    bool ok = true;
    for (auto _ : state) {
        WriteDataThread write(handle, img, img.size());
        write.setWaits(0, BootProtocol::ReplyTimeoutMs);
        QObject::connect(&write, &WriteDataThread::writeError, [&ok] { ok = false; });
        write.start();
        write.wait();
        CheckDataThread check(handle, img, img.size(), 1);
        check.setWaits(0, BootProtocol::ReplyTimeoutMs);
        QObject::connect(&check, &CheckDataThread::checkError, [&ok] { ok = false; });
        check.start();
        check.wait();
        clearTranscript(state);
    }
    if (!ok)
        state.SkipWithError("the upgrade failed");
    state.counters["pages"] = Pages;
}
BENCHMARK(BM_WriteAndVerify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same hid_write / hid_read_timeout pairs with reports made beforehand.
static void BM_BareLoop(benchmark::State &state)
{
    const QByteArray padded = BootProtocol::paddedImage(image(), ImageBytes);
    QVector<BootProtocol::Report> writes;
    for (int i = 0; i < Pages; ++i)
        writes << BootProtocol::pageReport(i / 16, i % 16, padded);
    const BootProtocol::Report verify = BootProtocol::verifyReport(1);
    const BootProtocol::Report ack = BootProtocol::pageAcknowledgement();
    hid_device *handle = bootHandle();
    BootProtocol::Report reply;
    // On a thread of its own as the steps run, write and verify one after the other.
    auto writeAll = [&] {
        for (const BootProtocol::Report &r : qAsConst(writes)) {
            hid_write(handle, r.data(), r.size());
            hid_read_timeout(handle, reply.data(), reply.size(), BootProtocol::ReplyTimeoutMs);
        }
    };
    auto verifyAll = [&] {
        hid_write(handle, verify.data(), verify.size());
        for (int i = 0; i < Pages; ++i) {
            hid_read_timeout(handle, reply.data(), reply.size(), BootProtocol::ReplyTimeoutMs);
            hid_write(handle, ack.data(), ack.size());
        }
    };
    for (auto _ : state) {
        for (const auto &step : {std::function<void()>(writeAll), std::function<void()>(verifyAll)}) {
            std::unique_ptr<QThread> thread(QThread::create(step));
            thread->start();
            thread->wait();
        }
        clearTranscript(state);
    }
    state.counters["pages"] = Pages;
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program writes its messages to its log file; here they go nowhere.
    qInstallMessageHandler(discardMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
