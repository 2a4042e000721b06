// Core helpers on the GUI thread's hot paths.

#include <benchmark/benchmark.h>

#include "core/global.h"

static void BM_NextFreeMacroNumber(benchmark::State &state)
{
    // The list is global and the library may call this function repeatedly, so start empty.
    macroList.clear();
    // Leaves no gap: with Arg(10), 11 is the lowest unused number.
    for (int i = 1; i <= state.range(0); ++i) {
        Macro m;
        m.index = i;
        macroList.append(m);
    }
    for (auto _ : state) {
        int n = 1;
        nextFreeMacroNumber(n);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_NextFreeMacroNumber)->Arg(10)->Arg(200);

static void BM_ScaledRect(benchmark::State &state)
{
    scaleFactor = 1.25f;
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaledRect(x, 10, 120, 36));
        // Varies the input between rounds.
        x += 1;
    }
}
BENCHMARK(BM_ScaledRect);

BENCHMARK_MAIN();
