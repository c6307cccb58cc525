// The measuring loop the object benchmarks share: one bench frame per benchmark
// iteration, and the heap allocations those frames made. Benchmarks only.
#pragma once

#include <cstdint>
#include <string>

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

// The room most object benches stand on, as a picture for show_room from row
// 20: rows 20..44 of the first screen, walls at both sides, the floor at row 44;
// `solid`, when given, marks more cells.
inline std::string bench_walled_floor(bool (*solid)(int row, int column) = nullptr)
{
    std::string picture = "\n";
    for (int row = 20; row <= 44; row++) {
        std::string line(64, '.');
        for (int c = 0; c < 64; c++)
            if (c < 2 || c >= 62 || row == 44 || (solid && solid(row, c)))
                line[size_t(c)] = '#';
        picture += line + "\n";
    }
    return picture;
}

inline void bench_frames(benchmark::State& state, ObjectBench& bench)
{
    bench_frames(state, bench, [] {});
}
