// One frame of guardian 3's ride through the game's frame passes on the object
// bench: all 30 rows of the corridor marked (water, walls, roof and the black
// masks), moving and recycling, with the entrance layers still sliding in.
// Measured: the CPU time of a frame and the heap allocations it makes (there
// must be none). Without a device the frame is the game's own work; with the
// recording device it also builds the command stream.
//
// The skim volley: the body in its second phase skims again and again, its
// spits flying, landing and floating toward the raft, their splashes, the wake
// rings of the body and the raft, and the waves where it sinks, over the same
// corridor at the fight's speed.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardians.h"
#include "render/view.h"
#include "core/maths.h"
#include "support/bench_frames.h"
#include "support/demo/guardian3.h"
#include "support/guardian3_map.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/slot.h"

namespace {

// The bench with the ride started and its rows marked; null when it cannot run.
Task* start_ride(benchmark::State& state, ObjectBench& bench, Guardian3Map& map)
{
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return nullptr;
    }
    object_depth_base = -100;
    bench.set_field_texture(1000, 64, std::vector<uint8_t>(1000 * 64 * 4, 200));
    bench.player(340, 380);
    boss_map = &map.field;
    std::vector<int32_t> ints = {1, 40, 4, 0, 4, 4, 3, 90, 20, 80, 2841};
    ints.resize(31, 0);
    Task* ride = bench.create(15, guardian3_create, {.ints = ints});
    bench.step();
    auto* s = static_cast<CorridorScenery*>(ride->ptrs[GUARDIAN3_PTR_SCENERY]);
    if (!s) {
        state.SkipWithError("the ride did not start");
        return nullptr;
    }
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        if (Task* row = guardian3_scenery_row(s, i))
            row->work[GUARDIAN3_ROW_WORK_MARKED] = 1;
    corridor_vanishing_point.y = 240.0f;
    return ride;
}

void BM_Guardian3Ride(benchmark::State& state)
{
    ObjectBench bench;
    Guardian3Map map;
    Task* ride = start_ride(state, bench, map);
    if (!ride)
        return;
    auto* s = static_cast<CorridorScenery*>(ride->ptrs[GUARDIAN3_PTR_SCENERY]);
    int64_t rows = 0;
    bench_frames(state, bench, [&] {
        // Held in the slide-in, so the entrance layers stay, at the fight's speed.
        s->shift_x = -300.0f;
        ride->floats[GUARDIAN3_FLOAT_SLIDE] = 1.0f;
        s->scroll_speed = 4.0f;
        s->sway = float(rows % 120) - 60.0f;
        for (int i = 0; i < GUARDIAN3_ROWS; i++)
            rows += guardian3_scenery_row(s, i) ? 1 : 0;
    });
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    boss_map = nullptr;
    bench.stop();
}
BENCHMARK(BM_Guardian3Ride)->Arg(0)->Arg(1);

void BM_Guardian3SkimVolley(benchmark::State& state)
{
    ObjectBench bench;
    Guardian3Map map;
    Task* ride = start_ride(state, bench, map);
    if (!ride)
        return;
    bench.anim_set(GUARDIAN3_SET, demo_guardian3_set());
    auto* s = static_cast<CorridorScenery*>(ride->ptrs[GUARDIAN3_PTR_SCENERY]);
    s->shift_x = 0.0f;
    ride->state = GUARDIAN3_SETTLE;
    ride->ints[7] = 0;  // no wait under water
    task_push_ptr(ride);
    Task* body = slot_spawn(15, guardian3_body_create);
    ride->ptrs[GUARDIAN3_PTR_BODY] = body;
    ride->work[GUARDIAN3_WORK_BODY_SERIAL] = int32_t(body->serial);
    body->state = 1;  // past the approach
    // A draw that chooses the skim after a rise in the second phase.
    const int32_t skim_seed = ObjectBench::rng_seed_giving(10, 0);
    int64_t spits = 0, splashes = 0, wakes = 0, waves = 0;
    bench_frames(state, bench, [&] {
        s->scroll_speed = 4.0f;
        ride->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = 4.0f;
        if (body->state == 1) {
            body->work[10] = 1;
            body->work[3] = 1;
            rng_state = uint32_t(skim_seed);
        }
        spits += ObjectBench::count_made_by(guardian3_spit_create);
        splashes += ObjectBench::count_made_by(guardian3_splash_create);
        wakes += ObjectBench::count_made_by(guardian3_wake_create);
        waves += ObjectBench::count_made_by(guardian3_wave_create);
    });
    state.counters["spits"] = benchmark::Counter(double(spits), benchmark::Counter::kAvgIterations);
    state.counters["splashes"] = benchmark::Counter(double(splashes), benchmark::Counter::kAvgIterations);
    state.counters["wakes"] = benchmark::Counter(double(wakes), benchmark::Counter::kAvgIterations);
    state.counters["waves"] = benchmark::Counter(double(waves), benchmark::Counter::kAvgIterations);
    boss_map = nullptr;
    bench.stop();
}
BENCHMARK(BM_Guardian3SkimVolley)->Arg(0)->Arg(1);

}  // namespace
