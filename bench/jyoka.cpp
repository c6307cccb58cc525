// One frame with the jyoka in its frenzy over the player, spitting three
// fireballs at a time and raising pairs of flame columns, its rope neck
// following, while five kakouju fires burn on the floor. Measured: the CPU time
// of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/jyoka.h"
#include "creatures/kakouju.h"
#include "render/view.h"
#include "support/alloc_count.h"
#include "support/jyoka_sets.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

namespace {

constexpr int FIRES = 5;

void BM_Jyoka(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(JYOKA_HEAD_SET, jyoka_head_fixture());
    bench.anim_set(JYOKA_BODY_SET, jyoka_body_fixture());
    bench.anim_grid(KAKOUJU_SET, 12, 20, 20, 12, 0, 200);
    foreground_depth = 20;
    std::string rows = std::string(64, '#');
    bench.show_room(("\n" + rows + "\n" + rows + "\n" + rows + "\n" + rows + "\n").c_str(), {}, 0, 44);
    bench.player(40, 0);
    // Near the wobbling head: flames when it leans toward the player, else fireballs.
    bench.player_move(380, 392);
    // Life 10: two blows bring it to phase 4 (below 8, then below 4).
    Task* head = bench.spawn(16, jyoka_create, {.ints = {0, 0, 1, 10, 2, 0, 1, 1, 0, 2}, .x = 160.0f, .y = 0.0f});
    for (int i = 0; i < FIRES; i++)
        bench.spawn(16, kakouju_fire_create, {.ints = {i % 2, 1, 1 << 30, 0}, .x = 60.0f + 110.0f * float(i), .y = 420.0f});
    int64_t frames = 0;
    auto blow = [&](int32_t damage) {
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, head->x + 120.0f - 300.0f, head->y + 80.0f - 392.0f, 80,
                                      50, damage, int32_t(1000 + frames), BENCH_ATTR_MAIN_WEAPON});
        bench.step();
        bench.player_boxes.clear();
        frames++;
    };
    // The drop and the bounce, the blows, and the frenzy's first attacks.
    for (; frames < 120; frames++)
        bench.step();
    blow(3);
    blow(4);
    for (int i = 0; i < 600; i++, frames++) {
        bench.sounds.clear();
        bench.strikes.clear();
        bench.step();
    }
    // The bench's own logs, room for the busiest frame.
    bench.sounds.reserve(256);
    bench.strikes.reserve(256);
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.sounds.clear();
        bench.strikes.clear();
        bench.step();
        frames++;
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["phase"] = double(head->work[JYOKA_WORK_PHASE]);
    state.counters["fireballs"] = double(ObjectBench::count_made_by(jyoka_fireball_create));
    state.counters["flame links"] = double(ObjectBench::count_made_by(jyoka_flame_create));
    state.counters["fires"] = double(ObjectBench::count_made_by(kakouju_fire_create));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Jyoka)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
