// One frame with a tog spawner keeping twenty walkers (each with its model
// instance) walking and turning between the walls, beside a charged thunderbird
// circling the screen and firing its fans of shots (its energy kept full, so it
// never discharges). Measured after the walkers are all out and the volleys fly:
// the CPU time of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/thunderbird.h"
#include "creatures/tog.h"
#include "render/sprite.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "support/tog_sets.h"

namespace {

constexpr int WALKERS = 20;
constexpr int32_t LIFE = 30000;

// The bird past its fade and its charge: on the ellipse, fully charged.
Task* charged_bird(ObjectBench& bench)
{
    Task* t = bench.spawn(16, thunderbird_create, {.ints = {0, 0, 1, LIFE, 2, 0, 1, 2}, .x = 280, .y = 40});
    if (!creature_made(t))
        return nullptr;
    t->state = THUNDERBIRD_CHARGED;
    t->post_update_fn = thunderbird_post_update;
    t->after_hit_fn = thunderbird_hit;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->work[THUNDERBIRD_WORK_CHARGE] = 255;
    t->floats[THUNDERBIRD_FLOAT_AURA_SCALE] = 1.0f;
    t->floats[THUNDERBIRD_FLOAT_ANGLE] = 270.0f;
    return t;
}

void BM_TogThunderbird(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(TOG_SET, tog_fixture());
    bench.anim_grid(THUNDERBIRD_SET, 12, 80, 80, 6, 0, 100);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    // A walker every 6 frames while fewer than twenty live, level 2, never defeated.
    bench.place({.type = 4, .params = {5, WALKERS, 0, 2, LIFE, 2, 0}, .x = 300, .y = 380});
    Task* bird = charged_bird(bench);
    const auto keep_charged = [bird] {
        if (bird && bird->active)
            bird->work[THUNDERBIRD_WORK_ENERGY] = THUNDERBIRD_FULL_ENERGY;
    };
    for (int i = 0; i < 600; i++) {
        keep_charged();
        bench.step();
    }
    bench_frames(state, bench, keep_charged);
    state.counters["walkers alive"] = double(ObjectBench::count_made_by(tog_walker_create));
    state.counters["shots alive"] = double(ObjectBench::count_made_by(thunderbird_shot_create));
    bench.stop();
}

BENCHMARK(BM_TogThunderbird)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
