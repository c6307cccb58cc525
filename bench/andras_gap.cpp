// One frame of six shooters in their cycles, staggered so that some are opening,
// some open, some closing, with their shots flying at the player and their dust
// and bursts. Measured: the CPU time of a frame and the heap allocations it
// makes (there must be none).
// PENDING: the riders with their mounts, the thrown riders casting and the
// minianubis beams come with those creatures.
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "gimmicks/shooter.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"

namespace {

constexpr int SHOOTERS = 6;

void BM_AndrasGap(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(GIM_SHOOTER_ANIM_SET, 17, 80, 100, 8);
    foreground_depth = 20;
    bench.player(300, 392);
    // Waits of 0..50: the six cycles stay apart.
    for (int i = 0; i < SHOOTERS; i++)
        bench.spawn(16, gim_shooter_create,
                    {.ints = {i % 2, 10 * i, 4, 1}, .x = float(i % 2 ? 520 : 20), .y = 40.0f + 70.0f * float(i)});
    // The bench's strike log, emptied every frame, keeps its room.
    bench.strikes.reserve(256);
    const auto frame = [&] { bench.strikes.clear(); };
    for (int i = 0; i < 600; i++) {
        bench.sounds.clear();
        frame();
        bench.step();
    }
    bench_frames(state, bench, frame);
    state.counters["shots"] = double(ObjectBench::count_made_by(gim_shooter_shot_create));
    bench.stop();
}

BENCHMARK(BM_AndrasGap)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
