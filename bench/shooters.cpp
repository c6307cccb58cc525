// One frame with the shooters on one screen: four marchosias walking and firing
// their fans, two floating masks hovering and spitting, a rusalii ring whose
// members fire at the player, and three killerrocks homing in on it; a weapon box
// sweeping the floor strikes what it meets (lives are large enough for the whole
// run). Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <string>

#include <benchmark/benchmark.h>

#include "swept_frames.h"

#include "core/task.h"
#include "creatures/floating_mask.h"
#include "creatures/killerrock.h"
#include "creatures/marchosias.h"
#include "creatures/rusalii.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

constexpr int32_t LIFE = 30000;

// Set 65: cells 0..18, eight sequences of seven keys of one part.
MddFileDesc marchosias_set()
{
    MddFileDesc d;
    for (int i = 0; i < 19; i++)
        d.cells.push_back({int16_t(12 * i), 0, 12, 12, {}});
    const MddKeySpec key = {4, 4, {{0, 0, 20, 20, 0}}};
    for (int s = 0; s < 8; s++)
        d.sequences.push_back({true, {key, key, key, key, key, key, key}});
    return d;
}

void BM_Shooters(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(MARCHOSIAS_SET, marchosias_set());
    bench.anim_grid(MASK_SET, 7, 40, 60, 7, 0, 40);
    bench.anim_grid(RUSALII_SET, 19, 40, 46, 19, 0, 120);
    bench.anim_grid(KILLERROCK_SET, 6, 40, 40, 6, 0, 200);
    foreground_depth = 20;
    bench_walled_floor(bench);
    bench.player(300, 392);
    // Walking both ways at levels 0..3, shots of level 1.
    for (int i = 0; i < 4; i++)
        bench.spawn(16, marchosias_create,
                    {.ints = {i & 1, 0, i, 0, LIFE, 2, 0, 1, 2}, .x = 60.0f + 150.0f * float(i), .y = 400.0f});
    // Spitting every 60 frames.
    for (int i = 0; i < 2; i++)
        bench.spawn(16, mask_create, {.ints = {0, 0, LIFE, 2, 60, 1, 2, 0}, .x = 100.0f + 400.0f * float(i), .y = 150.0f});
    // An ellipse of 120 x 60 over the middle; the ring's flag is one no one sets.
    bench.spawn(16, rusalii_create, {.ints = {120, 60, 0, 1, LIFE, 0, 0, 3000}, .x = 300.0f, .y = 200.0f});
    // No trigger distance: they fly until they touch the player, then wait for a
    // blast that never comes within the run.
    for (int i = 0; i < 3; i++)
        bench.spawn(16, killerrock_create,
                    {.ints = {0, 0, 0, 60, 30000, LIFE, 2, 4}, .x = 40.0f + 260.0f * float(i), .y = 40.0f});
    // The fade-in, the first ring shots and a few fans before the count.
    bench_swept_frames(bench, state, 320, 600, -300.0f);
    state.counters["fan shots"] = double(ObjectBench::count_made_by(marchosias_shot_create));
    state.counters["ring shots"] = double(ObjectBench::count_made_by(rusalii_shot_create));
    state.counters["members"] = double(ObjectBench::count_made_by(rusalii_member_create));
    state.counters["rocks"] = double(ObjectBench::count_made_by(killerrock_create));
    bench.stop();
}

BENCHMARK(BM_Shooters)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
