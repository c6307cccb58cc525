// One frame with two bas hovering near the top of the screen, firing their rings
// of shots or gliding after each hover cycle, a floating eye dissolving into its
// puffs (a new one dissolving as soon as the last has faded, so the puffs stay
// near their peak), and six bennus flying to and fro dropping their drifting
// shots. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/ba.h"
#include "creatures/backbeard.h"
#include "creatures/bennu.h"
#include "creatures/pattern.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "render/view.h"
#include "world/slot.h"

namespace {

constexpr int BAS = 2, BENNUS = 6;

// Sets 126..128: four keys of one part in every sequence (the body's drop too).
MddFileDesc ba_set()
{
    MddFileDesc d;
    for (int i = 0; i < 9; i++)
        d.cells.push_back({int16_t(40 * i), 200, 40, 40, {}});
    const MddKeySpec key = {4, 4, {{0, 0, 90, 80, 0}}};
    for (int s = 0; s < 3; s++)
        d.sequences.push_back({true, {key, key, key, key}});
    return d;
}

// A floating eye already dissolving: its first update spawns the first puffs.
void top_up_eye()
{
    if (ObjectBench::count_made_by(backbeard_create) > 0)
        return;
    for (int32_t p : {0, 0, 0, 1, 2, 0, 0, 0})
        task_push_int(p);
    creature_spawn_at(280.0f, 200.0f);
    Task* eye = slot_spawn(16, backbeard_create);
    if (!creature_made(eye))
        return;
    eye->state = BACKBEARD_DISSOLVING;
    eye->life = 0;
    eye->after_hit_fn = nullptr;
    eye->post_update_fn = nullptr;
    eye->work[CREATURE_WORK_TIMER] = 0;
    for (auto& c : eye->sprite.corner_colours)
        c[3] = 255;
}

void BM_BasEyeBennus(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    for (uint16_t set : {BA_SET_BODY, BA_SET_LEGS, BA_SET_WINGS})
        bench.anim_set(set, ba_set());
    bench.anim_grid(BENNU_SET, 19, 60, 80, 10, 0, 100);
    bench.anim_grid(BACKBEARD_SET, 12, 80, 80, 12, 0, 260);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    // Awake and hovering, life enough for the whole run; shots of speed 1.
    for (int i = 0; i < BAS; i++) {
        Task* ba = bench.spawn(16, ba_create, {.ints = {0, 0, 2, 30000, 2, 2, 1, 1, 2}, .x = 120.0f + 260.0f * float(i),
                                              .y = 20.0f});
        ba->state = BA_RISING;
    }
    // Flying from the start, both ways, level 2.
    for (int i = 0; i < BENNUS; i++)
        bench.spawn(16, bennu_create,
                    {.ints = {1, i % 2, 2, 0, 30000, 2, 2, 0},
                     .x = 60.0f + 90.0f * float(i),
                     .y = 60.0f + 30.0f * float(i % 3)});
    // Long enough for the rings and the shots to fill the screen.
    for (int i = 0; i < 400; i++) {
        top_up_eye();
        bench.step();
    }
    bench_frames(state, bench, [] { top_up_eye(); });
    state.counters["ba shots alive"] = double(ObjectBench::count_made_by(ba_shot_create));
    state.counters["puffs alive"] = double(ObjectBench::count_made_by(backbeard_puff_create));
    state.counters["bennu shots alive"] = double(ObjectBench::count_made_by(bennu_shot_create));
    bench.stop();
}

BENCHMARK(BM_BasEyeBennus)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
