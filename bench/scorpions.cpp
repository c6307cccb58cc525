// One frame with four girtablilus on one screen, the player standing in reach of
// their tails, so that they keep striking and their shots fly, strike the player
// or stick and puff up; a weapon box sweeping the floor strikes their claws and
// torsos. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <string>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/girtablilu.h"
#include "support/alloc_count.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

constexpr int SCORPIONS = 4;

// Set 154: four keys in every sequence, the claws, torso and tail parts.
MddFileDesc model_set()
{
    MddFileDesc d;
    for (int i = 0; i < 22; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    const MddKeySpec key = {4, 4, {{0, 0, 130, 70, 0}, {1, 1, 80, 70, 0}, {2, 14, 20, 30, 0}, {3, 15, 30, 20, 0},
                                   {4, 16, 40, 15, 0}, {5, 17, 50, 20, 0}}};
    for (int s = 0; s < 8; s++)
        d.sequences.push_back({true, {key, key, key, key}});
    return d;
}

void BM_Scorpions(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(GIRTABLILU_SET, model_set());
    foreground_depth = 20;
    std::string picture = "\n";
    for (int row = 20; row <= 44; row++) {
        std::string line(64, '.');
        line[0] = line[1] = line[62] = line[63] = '#';
        if (row == 44)
            line.assign(64, '#');
        picture += line + "\n";
    }
    bench.show_room(picture.c_str(), {}, 0, 20);
    bench.player(40, 0);
    // Facing right, life enough for the whole run; the player about 200 px behind
    // the first, in reach of the others' tails or of their advance.
    for (int i = 0; i < SCORPIONS; i++)
        bench.spawn(16, girtablilu_create,
                    {.ints = {0, 0, 4, 30000, 0, 2, 2, 1}, .x = 280.0f + 60.0f * float(i), .y = 320.0f});
    bench.player_move(140, 383);
    int64_t frames = 0;
    auto sweep = [&] {
        bench.sounds.clear();
        bench.strikes.clear();
        bench.player_boxes.clear();
        const float x = float(frames * 7 % 400);
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, x, -30, 80, 40, 1, int32_t(1000 + frames / 8),
                                      BENCH_ATTR_MAIN_WEAPON});
    };
    // The fade-in and a few decisions before the count.
    for (int i = 0; i < 240; i++, frames++) {
        sweep();
        bench.step();
    }
    // The bench's own logs, room for the busiest frame.
    bench.sounds.reserve(256);
    bench.strikes.reserve(256);
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        sweep();
        bench.step();
        frames++;
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["shots alive"] = double(ObjectBench::count_made_by(girtablilu_shot_create));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Scorpions)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
