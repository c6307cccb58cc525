// What the creature benches share: a screen walled at both sides with a floor at
// y 440, and the measured run with a weapon box sweeping the floor every frame
// (the player's box at x from - span / 2 .. + span / 2 around the player, a new
// attack every 8 frames), after the warm-up frames.
#pragma once
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

// The walled floor most object benches stand on, shown from row 20.
inline void bench_walled_floor(ObjectBench& bench)
{
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
}

// The warm-up, then the counted frames, `each` (the frame's own set-up) before
// every one; the counter "allocations/frame" and the items processed are set.
// The number of frames counted.
template <typename EachFn>
int64_t bench_swept_frames(ObjectBench& bench, benchmark::State& state, int warm_up, int span, float from, EachFn each)
{
    int64_t frames = 0;
    auto sweep = [&] {
        bench.sounds.clear();
        bench.strikes.clear();
        bench.player_boxes.clear();
        const float x = float(frames * 7 % span) + from;
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, x, -30, 80, 40, 1, int32_t(1000 + frames / 8),
                                      BENCH_ATTR_MAIN_WEAPON});
        each();
    };
    for (int i = 0; i < warm_up; i++, frames++) {
        sweep();
        bench.step();
    }
    // The bench's own logs, room for the busiest frame.
    bench.sounds.reserve(256);
    bench.strikes.reserve(256);
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        sweep();
        bench.step();
        frames++;
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.SetItemsProcessed(counted);
    return counted;
}

inline int64_t bench_swept_frames(ObjectBench& bench, benchmark::State& state, int warm_up, int span, float from)
{
    return bench_swept_frames(bench, state, warm_up, span, from, [] {});
}
