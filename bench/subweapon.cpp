// Frames of sub-weapons alive through the game's frame passes on the object
// bench, topped up as they end: 3 blades and 30 growing orbs (blades thrown at a
// wall spring back, throw their particle fans and fade; orbs fly out at every
// heading and vanish at full size), and one explosion with item 47 beside three
// volleys (the explosion's puffs, flames and trailing debris; the shots land,
// slide, lie and fade), and two each of the roller, the drop, the flare and the
// returning blade (the drops and flares with their spark trails, the flares
// bursting into flames and falling sparks). Measured over 120-frame runs: the CPU time of a frame and
// the heap allocations it makes (there must be none). Without a device the frame
// is the game's own work; with the recording device it also builds the command
// stream, and the recording executor's copies of it count among the allocations.
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "effects/shots.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

constexpr int BLADES = 3;
constexpr int ORBS = 30;
constexpr int VOLLEYS = 3;
constexpr int RUN_FRAMES = 120;

void top_up(int& made)
{
    for (int n = ObjectBench::count_made_by(subweapon_k8_create); n < BLADES; n++, made++) {
        task_spawn_pos.x = float(100 + made * 47 % 300);
        task_spawn_pos.y = float(100 + made * 61 % 300);
        task_push_int(1);
        slot_spawn(SUBWEAPON_LIST, subweapon_k8_create);
    }
    for (int n = ObjectBench::count_made_by(shot_growing_orb_create); n < ORBS; n++, made++) {
        task_spawn_pos.x = float(320 + made * 13 % 40);
        task_spawn_pos.y = float(240 + made * 17 % 40);
        for (int32_t v : {made % 2, made % 2, 2, made % 3})
            task_push_int(v);
        task_push_float(float(made * 23 % 360) * 3.14159265f / 180.0f);
        slot_spawn(15, shot_growing_orb_create);
    }
}

// Runs of RUN_FRAMES frames, each topped up first; the first run grows the
// bench's logs. The bench's sound log is the test tap's, not the game's: emptied
// every frame it keeps its room.
template <typename TopUp>
void measure(benchmark::State& state, ObjectBench& bench, TopUp top_up)
{
    int made = 0;
    auto run = [&] {
        for (int i = 0; i < RUN_FRAMES; i++) {
            top_up(made);
            bench.sounds.clear();
            bench.step();
        }
    };
    run();
    made = 0;
    int64_t frames = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        alloc_count_start();
        run();
        allocations += alloc_count_stop();
        frames += RUN_FRAMES;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(frames));
    state.counters["objects made/frame"] = benchmark::Counter(double(made) / double(frames));
    state.counters["frame time"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames);
    bench.stop();
}

void BM_BladesAndOrbs(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(SUBWEAPON_ANIM_SET, 16, 18, 18, 8);
    bench.anim_grid(SHOT_GUARDIAN_ATTACK_SET, 4, 60, 60, 4);
    bench.anim_grid(SHOT_AREA_ATTACK_SET, 3, 60, 60, 3);
    // A wall across the right of the screen for the blades to spring back from.
    bench.show_room(R"(
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
##
)",
                    {}, 50, 5);
    foreground_depth = 20;
    object_depth_base = 10;
    bench.own(8);
    bench.own(107, 30);
    measure(state, bench, top_up);
}

// One explosion (kind word 0: it gives no count back) and three counted volleys.
void top_up_explosion_and_volleys(int& made)
{
    if (ObjectBench::count_made_by(subweapon_explosion_create) < 1) {
        task_spawn_pos.x = float(200 + made * 37 % 240);
        task_spawn_pos.y = 390.0f;
        task_push_int(0);
        slot_spawn(SUBWEAPON_LIST, subweapon_explosion_create);
        made++;
    }
    for (int n = ObjectBench::count_made_by(subweapon_k14_create); n < VOLLEYS; n++, made++) {
        task_spawn_pos.x = float(150 + made * 53 % 340);
        task_spawn_pos.y = 300.0f;
        task_push_int(made % 2);
        slot_spawn(SUBWEAPON_LIST, subweapon_k14_create);
    }
}

void BM_ExplosionAndVolleys(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(SUBWEAPON_ANIM_SET, 16, 18, 18, 8);
    // A floor at y 400 for the volleys to land, slide and lie on.
    bench.show_room(R"(
################################################################
)",
                    {}, 0, 40);
    foreground_depth = 20;
    object_depth_base = 10;
    bench.own(SUBWEAPON_ITEM_POWER);
    measure(state, bench, top_up_explosion_and_volleys);
}

// Two of each kind 9, 10, 11 and 13, thrown from spread-out points: rollers
// along the floor, drops through it, flares up into their bursts, blades out and
// back (no player: they keep their height).
void top_up_the_rest(int& made)
{
    const struct {
        TaskFn create;
        float y;
    } kinds[] = {{subweapon_k9_create, 394.0f}, {subweapon_k10_create, 60.0f}, {subweapon_k11_create, 380.0f},
                 {subweapon_k13_create, 200.0f}};
    for (const auto& k : kinds) {
        for (int n = ObjectBench::count_made_by(k.create); n < 2; n++, made++) {
            task_spawn_pos.x = float(120 + made * 67 % 400);
            task_spawn_pos.y = k.y;
            task_push_int(made % 2);
            slot_spawn(SUBWEAPON_LIST, k.create);
        }
    }
}

void BM_RollersDropsFlaresAndReturningBlades(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(FX_EFFECT2_SET, 9, 64, 64, 6, 0, 512);
    bench.anim_grid(SUBWEAPON_ANIM_SET, 16, 18, 18, 8);
    // A floor at y 400 for the rollers.
    bench.show_room(R"(
################################################################
)",
                    {}, 0, 40);
    foreground_depth = 20;
    object_depth_base = 10;
    measure(state, bench, top_up_the_rest);
}

BENCHMARK(BM_BladesAndOrbs)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplosionAndVolleys)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollersDropsFlaresAndReturningBlades)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMillisecond);

}  // namespace
