// One frame with the winged demon and its five blocks (summoned anew whenever the
// last has gone) inside a 24-puff dust cloud (a new cloud as soon as the last has
// faded), and two brooding flyers cruising and diving over six hatchlings walking
// the floor. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/brooding_flyer.h"
#include "creatures/pattern.h"
#include "creatures/winged_demon.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/slot.h"

namespace {

constexpr int FLYERS = 2, HATCHLINGS_EACH = 3;

// Eight sequences of six keys of the demon's parts 0, 2 and 5; 29 cells.
MddFileDesc body_set()
{
    MddFileDesc d;
    for (int i = 0; i < 29; i++)
        d.cells.push_back({int16_t(40 * (i % 16)), int16_t(200 + 40 * (i / 16)), 40, 40, {}});
    const MddKeySpec key = {6, 6, {{0, 0, 70, 80, 0}, {1, 2, 70, 40, 0}, {2, 5, 80, 120, 0}}};
    for (int s = 0; s < 8; s++)
        d.sequences.push_back({true, {key, key, key, key, key, key}});
    return d;
}

MddFileDesc wing_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 300, 112, 50, {}});
    const MddKeySpec key = {8, 8, {{0, 0, 70, 50, 0}}};
    for (int s = 0; s < 4; s++)
        d.sequences.push_back({true, {key, key}});
    return d;
}

// A fresh materialising cloud once the last one has faded.
void top_up_cloud()
{
    if (ObjectBench::count_made_by(pazuzu_puff_create) > 0)
        return;
    for (int i = 0; i < DEMON_PUFFS; i++) {
        task_push_int(i % 10);
        creature_spawn_at(200.0f + 8.0f * float(i % 12), 120.0f + 10.0f * float(i / 12));
        slot_spawn(16, pazuzu_puff_create);
    }
}

void BM_WingedDemonAndFlyers(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(DEMON_SET, body_set());
    bench.anim_set(DEMON_WING_SET, wing_set());
    bench.anim_grid(FLYER_SET, 13, 64, 80, 8, 0, 400);
    bench.anim_grid(HATCHLING_SET, 28, 18, 36, 28, 0, 580);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    // Life enough for the whole run; blocks of level 1.
    Task* demon = bench.spawn(16, pazuzu_create, {.ints = {0, 0, 0, 30000, 2, 0, 1, 2, 2}, .x = 230.0f, .y = 100.0f});
    // Woken at once, level 2, a brood limit of 9; their hatchlings on the floor.
    for (int i = 0; i < FLYERS; i++) {
        Task* flyer = bench.spawn(16, peruyon_create,
                                  {.ints = {i % 2, 0, 0, 2, 30000, 2, 0, 9, 1, 30000, 2},
                                   .x = 120.0f + 300.0f * float(i),
                                   .y = 200.0f});
        flyer->work[FLYER_WORK_WAKE] = 1;
        for (int h = 0; h < HATCHLINGS_EACH; h++) {
            bench.spawn(16, shadow_create,
                        {.ints = {h % 2, 1, 30000, 2},
                         .ptrs = {flyer},
                         .x = 60.0f + 100.0f * float(h + HATCHLINGS_EACH * i),
                         .y = 400.0f});
            flyer->work[FLYER_WORK_BROOD]++;
        }
    }
    // Until the first summons has brought its blocks down.
    for (int i = 0; i < 3000 && demon->work[DEMON_WORK_BLOCKS] < DEMON_BLOCKS; i++) {
        top_up_cloud();
        bench.step();
    }
    for (int i = 0; i < 200; i++) {
        top_up_cloud();
        bench.step();
    }
    bench_frames(state, bench, [] { top_up_cloud(); });
    state.counters["blocks alive"] = double(ObjectBench::count_made_by(pazuzu_block_create));
    state.counters["puffs alive"] = double(ObjectBench::count_made_by(pazuzu_puff_create));
    state.counters["hatchlings alive"] = double(ObjectBench::count_made_by(shadow_create));
    bench.stop();
}

BENCHMARK(BM_WingedDemonAndFlyers)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
