// One frame of guardian 6's second form on the object bench: its loop of places
// and attacks running, with a volley of eight bolts laid by the circle, a pillar
// rain, the four summoned casters and four orbs out. Measured: the CPU time of a
// frame and the heap allocations it makes (there must be none). Without a device
// the frame is the game's own work; with the recording device it also builds the
// command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/caster.h"
#include "guardians/guardian6/guardian6.h"
#include "render/sprite.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian6.h"
#include "support/demo/rosters.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr int ORBS = 4, BOLTS = 8;

void BM_Guardian6SecondForm(benchmark::State& state)
{
    ObjectBench bench;
    if (!guardian_bench_start(bench, state.range(0) != 0, GUARDIAN6_SET_FIRST, GUARDIAN6_SET_WING, demo_guardian6_set)) {
        state.SkipWithError("no bench");
        return;
    }
    bench.player(300, 400);
    // Life enough for the whole run, casters summoned one frame apart.
    std::vector<int32_t> params = {1, 1000000, 4, 0, 4, 1, 4, 0, 2, 0, 4, 20, 1, 30, 2961, 1, 4, 0, 0, 0, 0, 0, 0};
    Task* g = guardian_bench_enter(bench, 6, params);
    if (!g) {
        state.SkipWithError("no guardian");
        return;
    }
    bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian6_picture());
    for (Task* m : ObjectBench::made_by(mage_create))
        task_kill_with_destroy(m);
    g->state = GUARDIAN6_SECOND_FADE_OUT;
    g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_SECOND;
    sprite_set_colours(&g->sprite, 0, 0, 0, 0);
    g->after_hit_fn = guardian6_hit;
    g->post_update_fn = guardian6_register_hitboxes;
    Task* circle = static_cast<Task*>(g->ptrs[GUARDIAN6_PTR_CIRCLE]);
    circle->state = GUARDIAN6_CIRCLE_FOLLOWING;
    bench.step(60);
    int64_t bolts = 0, orbs = 0, casters = 0;
    bench_frames(state, bench, [&] {
        if (circle->state == GUARDIAN6_CIRCLE_FOLLOWING && ObjectBench::count_made_by(guardian6_bolt_create) < BOLTS)
            circle->state = GUARDIAN6_CIRCLE_FIRING;
        if (ObjectBench::count_made_by(guardian6_pillar_rain_create) == 0) {
            for (int32_t v : {2, 3, g->ints[5], g->ints[6]})
                task_push_int(v);
            world_spawn_at(g->x, g->y);
            slot_spawn(g->list, guardian6_pillar_rain_create)->view = g->view;
        }
        if (ObjectBench::count_made_by(guardian6_orb_create) < ORBS)
            guardian6_spawn_orb(g);
        bolts += ObjectBench::count_made_by(guardian6_bolt_create);
        orbs += ObjectBench::count_made_by(guardian6_orb_create);
        casters += ObjectBench::count_made_by(mage_create);
    });
    state.counters["bolt tasks"] = benchmark::Counter(double(bolts), benchmark::Counter::kAvgIterations);
    state.counters["orbs"] = benchmark::Counter(double(orbs), benchmark::Counter::kAvgIterations);
    state.counters["casters"] = benchmark::Counter(double(casters), benchmark::Counter::kAvgIterations);
    bench.stop();
}
BENCHMARK(BM_Guardian6SecondForm)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
