// The HID worker's per-report work: queueing a report and taking it off the
// queue, and decoding the replies it reads between sends.

#include <benchmark/benchmark.h>

#include "platform/wakeevent.h"
#include "thread/datathread.h"

#include <QString>

#include <array>

#include <time.h>

namespace {

using Reply = std::array<unsigned char, ReportBytes>;

Reply reply(std::initializer_list<unsigned char> head)
{
    Reply r{};
    std::copy(head.begin(), head.end(), r.begin());
    return r;
}

Reply keyState(unsigned char byte2)
{
    Reply r{};
    r[0] = 0x03;
    r[1] = 0x17;
    for (int i = 2; i <= 22; ++i)
        r[i] = 0xFF;
    r[2] = byte2;
    return r;
}

} // namespace

// One report through the queue: the owner appends it, the worker copies the
// head and removes it.
static void BM_QueueRoundTrip(benchmark::State &state)
{
    ReportQueue queue;
    unsigned char report[ReportBytes] = {0x00, 0x03, 0x05, 0x81, 0x14};
    ReportItem head;
    for (auto _ : state) {
        queue.push(report, ReportItem::Output, false);
        queue.head(head);
        queue.popHead();
        benchmark::DoNotOptimize(head);
    }
}
BENCHMARK(BM_QueueRoundTrip);

// A page write's worth of queued reports taken over by a replacement worker.
static void BM_PendingReports(benchmark::State &state)
{
    DataThread worker;
    unsigned char report[ReportBytes] = {0x00, 0x03, 0x09};
    for (int i = 0; i < state.range(0); ++i)
        worker.queueReport(report, ReportItem::Output, i % 8 == 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(worker.pendingReports());
}
BENCHMARK(BM_PendingReports)->Arg(24);

// Decoding the replies the worker sees most: acknowledgements of a paced
// write, the status reply, a colour-table answer and an unknown report.
static void BM_DecodeReplies(benchmark::State &state)
{
    DataThread worker;
    const QString name = QStringLiteral("kestro-q140");
    const Reply replies[] = {
        reply({0x83, 0x05, 0x81, 0x00, 0x03, 0x00, 0x00, 0x68}),
        reply({0x83, 0x05, 0x82, 0x00, 0x00, 0x00, 0x04, 0x68}),
        reply({0x83, 0x07, 0xE3, 0x10, 0x1A, 0x40, 0x02, 0x05, 0x01}),
        reply({0x83, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88}),
        reply({0x55, 0x01}),
    };
    for (auto _ : state) {
        for (const Reply &r : replies)
            benchmark::DoNotOptimize(worker.decodeReply(r.data(), name));
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_DecodeReplies);

// Key-state reports: a key pressed and released (two changes), and the
// unchanged report that repeats while nothing moves.
static void BM_DecodeKeyState(benchmark::State &state)
{
    DataThread worker;
    const QString name = QStringLiteral("kestro-q140");
    const Reply down = keyState(0xFE);
    const Reply up = keyState(0xFF);
    for (auto _ : state) {
        worker.decodeReply(down.data(), name);
        worker.decodeReply(up.data(), name);
        benchmark::DoNotOptimize(worker.decodeReply(up.data(), name));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_DecodeKeyState);

// What the pace between reports costs the worker: one kernel sleep of 3 ms
// per report no answer is awaited for, ended by its time-out. Reported as
// the worker thread's CPU time per sleep (cpu_us); times the reports sent a
// second, it is the least the pace can cost a whole program on this machine.
static void BM_PaceSleep(benchmark::State &state)
{
    WakeEvent wake;
    const auto threadCpuUs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    const double start = threadCpuUs();
    for (auto _ : state)
        benchmark::DoNotOptimize(wake.sleep(3));
    state.counters["cpu_us"] = (threadCpuUs() - start) / double(state.iterations());
}
BENCHMARK(BM_PaceSleep)->Iterations(500)->UseRealTime();

BENCHMARK_MAIN();
