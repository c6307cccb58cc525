// One frame with a skyfish spawner keeping thirty flyers crossing the screen
// beside a hushigihanamodoki firing bursts of twenty rising and sinking shots
// (a new burst as soon as one ends), a weapon box sweeping the floor. Measured:
// the CPU time of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/hushigihanamodoki.h"
#include "creatures/skyfish.h"
#include "support/object_bench.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;

void BM_SkyfishPlant(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(SKYFISH_SET, 8, 32, 16, 8, 0, 40);
    bench.anim_grid(HUSHIGI_SET, 11, 40, 50, 11, 0, 80);
    bench_walled_floor(bench);
    bench.player(300, 392);
    // A flyer every other frame up to 30, strength 2, life enough for the run.
    bench.spawn(16, skyfish_create, {.ints = {1, 0, 30, 0, 2, LIFE, 2, 0}});
    // No wait between bursts, twenty shots two frames apart, speed level 1.
    bench.spawn(16, hushigihanamodoki_create,
                {.ints = {0, 0, 0, LIFE, 0, 0, 0, 19, 1, 1, 2}, .x = 300.0f, .y = 390.0f});
    bench_swept_frames(bench, state, 300, 600, -300.0f);
    state.counters["flyers"] = double(ObjectBench::count_made_by(skyfish_flyer_create));
    state.counters["plant shots"] = double(ObjectBench::count_made_by(hushigihanamodoki_shot_create));
    bench.stop();
}

BENCHMARK(BM_SkyfishPlant)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
