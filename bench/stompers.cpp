// One frame with a stomping giant and its company on one screen: an argus
// striding right, four amons shooting homing fireballs that leave trail images,
// an assassin spawner keeping three assassins coming at the player, and three
// behemoths walking and hopping at it; a weapon box sweeping the floor strikes
// what it meets (lives are large enough for the whole run). Measured over 300
// frames after the first shots: the CPU time of a frame and the heap
// allocations it makes (there must be none).

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/amon.h"
#include "creatures/argus.h"
#include "creatures/assassin.h"
#include "creatures/behemoth.h"
#include "render/view.h"
#include "support/alloc_count.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

namespace {

constexpr int32_t LIFE = 30000;
constexpr int FRAMES = 300;

// Set 9: six walking keys and a death pose of one part each.
MddFileDesc argus_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 0, 40, 40, {}});
    const MddKeySpec key = {6, 4, {{0, 0, 60, 100, 0}}};
    d.sequences.push_back({true, {key, key, key, key, key, key}});
    d.sequences.push_back({false, {key, key}});
    return d;
}

void BM_Stompers(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(ARGUS_SET, argus_set());
    bench.anim_grid(AMON_SET, 20, 60, 60, 10, 0, 40);
    bench.anim_grid(ASSASSIN_SET, 12, 40, 40, 12, 0, 160);
    bench.anim_grid(BEHEMOTH_SET, 20, 40, 60, 10, 0, 200);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 390);  // in the air: the assassins find their place
    bench.spawn(16, argus_create, {.ints = {0, 0, LIFE, 2, 0, 0}, .x = 20.0f, .y = 240.0f});
    // Shooting often: the draw comes after 240 walking frames, so start them there.
    for (int i = 0; i < 4; i++) {
        Task* a = bench.spawn(16, amon_create, {.ints = {i & 1, 0, 9, LIFE, 2, 0, 0, LIFE, 2, 0},
                                                .x = 60.0f + 140.0f * float(i), .y = 380.0f});
        a->work[AMON_WORK_WALKED] = 200 + 10 * i;
    }
    bench.spawn(16, assassin_create, {.ints = {20, 0, 3, 0, 2, LIFE, 2, 0}});
    for (int i = 0; i < 3; i++)
        bench.spawn(16, behemoth_create,
                    {.ints = {i & 1, 0, i, LIFE, 2, 0, 1000, 3}, .x = 100.0f + 180.0f * float(i), .y = 380.0f});
    int64_t frames = 0;
    auto sweep = [&] {
        bench.sounds.clear();
        bench.strikes.clear();
        bench.player_boxes.clear();
        const float x = float(frames * 7 % 600) - 300.0f;
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, x, -30, 80, 40, 1, int32_t(1000 + frames / 8),
                                      BENCH_ATTR_MAIN_WEAPON});
        bench.player_move(300, 390);  // against the giant's shove
    };
    // The first fireballs, trails and assassins before the count.
    for (int i = 0; i < 120; i++, frames++) {
        sweep();
        bench.step();
    }
    bench.sounds.reserve(256);
    bench.strikes.reserve(256);
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        for (int i = 0; i < FRAMES; i++, frames++) {
            sweep();
            bench.step();
        }
        counted += FRAMES;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["fireballs"] = double(ObjectBench::count_made_by(amon_fireball_create));
    state.counters["trails"] = double(ObjectBench::count_made_by(amon_fireball_trail_create));
    state.counters["assassins"] = double(ObjectBench::count_made_by(assassin_striker_create));
    state.counters["behemoths"] = double(ObjectBench::count_made_by(behemoth_create));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Stompers)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
