// One frame of a haunted screen: a jumboghost gathering itself out of its sixty
// wandering ghosts (sent back to gathering each time they have all arrived), a
// ghost spawner keeping ten roamers drifting at the player and a chonchon
// spawner keeping four chonchons waving across; a weapon box sweeping the floor
// strikes what it meets (lives are large enough for the whole run). Measured:
// the CPU time of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/chonchon.h"
#include "creatures/ghost.h"
#include "creatures/jumboghost.h"
#include "render/view.h"
#include "support/object_bench.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;

void BM_Ghosts(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(GHOST_SET, 4, 40, 40, 4);
    bench.anim_grid(JUMBOGHOST_SET, 6, 80, 80, 6, 0, 40);
    bench.anim_grid(CHONCHON_SET, 6, 40, 40, 6, 0, 120);
    foreground_depth = 20;
    bench_walled_floor(bench);
    bench.player(300, 392);
    // A roamer every second frame up to ten: level 1, contact 2.
    bench.spawn(16, ghost_spawner_create, {.ints = {0, 10, 0, 1, LIFE, 2, 0}});
    // A chonchon every frame up to four: amplitude 40, level 2, contact 2.
    bench.spawn(16, chonchon_create, {.ints = {0, 0, 4, 40, 0, 2, LIFE, 2, 0}});
    Task* jumbo = bench.spawn(16, jumboghost_create, {.ints = {0, 0, 1, LIFE, 3, 0}, .x = 260.0f, .y = 160.0f});
    int64_t gatherings = 0;
    bench_swept_frames(bench, state, 240, 600, -300.0f, [&] {
        if (jumbo->state >= JUMBOGHOST_SOLIDIFYING) {
            jumbo->state = JUMBOGHOST_GATHERING;
            jumbo->work[JUMBOGHOST_WORK_TIMER] = 0;
            jumbo->work[JUMBOGHOST_WORK_OUT] = 0;
            gatherings++;
        }
    });
    state.counters["gatherings"] = double(gatherings);
    state.counters["ghosts out"] = double(ObjectBench::count_made_by(ghost_create));
    state.counters["roamers"] = double(ObjectBench::count_made_by(ghost_roamer_create));
    state.counters["chonchons"] = double(ObjectBench::count_made_by(chonchon_flyer_create));
    bench.stop();
}

BENCHMARK(BM_Ghosts)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
