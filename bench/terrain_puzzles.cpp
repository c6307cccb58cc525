// One frame of the terrain puzzles: the balance swinging as the player steps from
// one pan to the other every 90 frames, two magma pillars erupting and throwing
// their drops, a stone spawner throwing bursts that crumble on the floor, and a
// laser turret firing at the player on the pan. Measured: the CPU time of a frame
// and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/balance_scale.h"
#include "creatures/laser_turret.h"
#include "creatures/magma_pillar.h"
#include "creatures/magma_stone.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/balance_model.h"
#include "support/object_bench.h"
#include "swept_frames.h"
#include "world/solid.h"

namespace {

constexpr float BX = 120.0f, BY = 300.0f;
constexpr int32_t LIFE = 30000;
constexpr int SIDE_FRAMES = 90;

void BM_TerrainPuzzles(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(BALANCE_SET, balance_model());
    bench.anim_grid(MAGMA_SET, 19, 40, 40, 10, 0, 200);
    bench.anim_grid(MAGMASTONE_SET, 18, 40, 40, 10, 0, 300);
    bench.anim_grid(LASER_SET, 2, 40, 60, 2, 0, 400);
    foreground_depth = 20;
    bench_walled_floor(bench);
    // The player's update turns the solid-box lists over; the stand-in does not.
    bench.create(5, [](Task* t) {
        t->update_fn = [](Task*) {
            coll_solidbox_begin_frame();
            return true;
        };
    });
    bench.player(BX, BY);
    // Two weights that are never called; the player weighs 4.
    Task* balance = bench.spawn(16, balance13_create, {.ints = {2, 1, 1, 0, 0, 0, 0, 0, 4, -1, -1}, .x = BX, .y = BY});
    for (float x : {300.0f, 420.0f})
        bench.spawn(16, magma_create, {.ints = {10, 2, 10, 5, 0, 3, LIFE, 2, 0}, .x = x, .y = 400.0f});
    bench.spawn(16, magmastone_create, {.ints = {200, 10, 4, 3, LIFE, 2, 0, LIFE, 2, 0}, .x = 200.0f, .y = 430.0f});
    bench.spawn(16, laser16_create, {.ints = {0, 30, 2}, .x = 560.0f, .y = 280.0f});
    int64_t frames = 0;
    auto each = [&] {
        // On the top of a pan, the left or the right by turns.
        const auto* m = static_cast<AnimInstance*>(balance->ptrs[BALANCE_PTR_MODEL]);
        const AnimPartState* pan =
            m->parts_by_id[frames++ / SIDE_FRAMES % 2 ? BALANCE_PART_RIGHT_PAN : BALANCE_PART_LEFT_PAN];
        bench.player_move(BX + pan->x - 20.0f, BY + pan->y - 10.0f - 48.0f);
    };
    bench_swept_frames(bench, state, 240, 400, -200.0f, each);
    state.counters["beams"] = double(ObjectBench::count_made_by(laser16_beam_create));
    state.counters["drops"] = double(ObjectBench::count_made_by(magma_drop_create));
    state.counters["stones"] = double(ObjectBench::count_made_by(magmastone_stone_create));
    state.counters["fragments"] = double(ObjectBench::count_made_by(magmastone_fragment_create));
    bench.stop();
}

BENCHMARK(BM_TerrainPuzzles)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
