// One frame with six bonnacons firing volleys of ten, eight fire jets on
// staggered timings and four spitting gyojins on one screen; a weapon box
// sweeping the floor strikes what it meets (lives are large enough for the whole
// run). Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <string>

#include <benchmark/benchmark.h>

#include "swept_frames.h"

#include "core/task.h"
#include "creatures/bonnacon.h"
#include "creatures/fire_jet.h"
#include "creatures/gyojin.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

constexpr int32_t LIFE = 30000;

void BM_VolleysAndJets(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(BONNACON_SET, 17, 50, 50, 17, 0, 40);
    bench.anim_grid(FIRE_JET_SET, 8, 80, 40, 8, 0, 100);
    bench.anim_grid(GYOJIN_SHOOTER_SET, 9, 40, 40, 9, 0, 140);
    foreground_depth = 20;
    bench_walled_floor(bench);
    bench.player(300, 392);
    // Walking both ways at levels 0..2; volleys of ten, a shot every 3 frames.
    for (int i = 0; i < 6; i++)
        bench.spawn(16, bonnacon_create,
                    {.ints = {i & 1, 0, i % 3, LIFE, 2, 0, 9, 2, 1, 2}, .x = 40.0f + 95.0f * float(i), .y = 400.0f});
    // Two jets each way along the walls and the floor, on staggered timings.
    for (int i = 0; i < 8; i++)
        bench.spawn(16, fire_create,
                    {.ints = {i % 4, 2, 10 + 5 * i, 2, 20 + 10 * i},
                     .x = 60.0f + 70.0f * float(i),
                     .y = 240.0f + 10.0f * float(i % 4)});
    // Shooters walking both ways, bubbles of level 1.
    for (int i = 0; i < 4; i++)
        bench.spawn(16, gyojin_create,
                    {.ints = {1, i & 1, 0, i % 2, LIFE, 2, 0, 1, 2}, .x = 200.0f + 60.0f * float(i), .y = 400.0f});
    // The first volleys and spits before the count.
    bench_swept_frames(bench, state, 400, 600, -300.0f);
    state.counters["bonnacon shots"] = double(ObjectBench::count_made_by(bonnacon_shot_create));
    state.counters["bubbles"] = double(ObjectBench::count_made_by(gyojin_shot_create));
    state.counters["jets"] = double(ObjectBench::count_made_by(fire_create));
    bench.stop();
}

BENCHMARK(BM_VolleysAndJets)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
