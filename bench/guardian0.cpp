// One frame of guardian 0's fight through the game's frame passes on the object
// bench, entered through the guardian room: the body on its legs between the
// stations, both side parts held at their firing key so that their orbs keep
// flying and growing, the sides' 68 boxes and the orbs' boxes resolved every
// frame. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none). Without a device the frame is the game's own work; with
// the recording device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "effects/sparks.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/bossroom.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/alloc_count.h"
#include "support/demo/guardian0.h"
#include "support/object_bench.h"

namespace {

void gate_create(Task*) {}

// Both sides back at the start of their firing key.
void fire_again(Task* g)
{
    for (int i = 0; i < 2; i++) {
        Task* s = static_cast<Task*>(g->ptrs[GUARDIAN0_PTR_LEFT + i]);
        AnimInstance* m = static_cast<AnimInstance*>(s->ptrs[GUARDIAN0_SIDE_PTR_FIGURE]);
        anim_set_sequence(1, m, 2);
        anim_tween_next_key(m, 4.0f);
        s->state = GUARDIAN0_SIDE_ATTACK;
    }
}

void BM_Guardian0Fight(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    object_depth_base = 20;
    foreground_depth = 57;
    bench.anim_grid(FX_EFFECT_SET, 112, 32, 32, 32);
    for (uint16_t id = GUARDIAN0_SET_BODY; id <= GUARDIAN0_SET_RIGHT_BONES; id++)
        bench.anim_set(id, demo_guardian0_set(id));
    bench.player(300, 400);
    Task* gate = bench.create(16, gate_create, {.x = 300, .y = 200});
    const int32_t params[5] = {2, 1000000, 1, 0, 1};
    for (int i = 0; i < 5; i++)
        gate->ints[1 + i] = params[i];
    for (int i = 24; i < 32; i++)
        gate->ints[i] = -1;
    bossroom_enter(0, 1, gate);
    bench.set_field_texture(DEMO_GUARDIAN0_PICTURE_W, DEMO_GUARDIAN0_PICTURE_H, demo_guardian0_picture());
    // The curtain, the drop and the sides' wake-up.
    for (int f = 0; f < 2000 && !(bossroom_guardian && bossroom_guardian->state >= GUARDIAN0_WAIT); f++)
        bench.step();
    Task* g = bossroom_guardian;
    if (!g || g->state < GUARDIAN0_WAIT) {
        state.SkipWithError("the fight did not start");
        return;
    }
    fire_again(g);
    for (int f = 0; f < 60; f++)
        bench.step();
    int64_t counted = 0;
    int64_t orbs = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.sounds.clear();
        if (counted % 40 == 0)
            fire_again(g);
        bench.step();
        orbs += ObjectBench::count_made_by(guardian0_orb_create);
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["orbs/frame"] = benchmark::Counter(double(orbs) / double(counted));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Guardian0Fight)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
