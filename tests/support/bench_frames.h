// The measuring loop the object benchmarks share: one bench frame per benchmark
// iteration, and the heap allocations those frames made. Benchmarks only.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include "support/object_bench.h"

// Each iteration runs `each` (the frame's own set-up) and steps the bench once.
// The bench's sound log is the test tap's, not the game's: emptied every frame
// it keeps its room. Reports the allocations per frame and the frames as items.
template <typename Each>
void bench_frames(benchmark::State& state, ObjectBench& bench, Each each)
{
    bench.sounds.reserve(256);
    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.sounds.clear();
        each();
        bench.step();
        frames++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.SetItemsProcessed(frames);
}

inline void bench_frames(benchmark::State& state, ObjectBench& bench)
{
    bench_frames(state, bench, [] {});
}
