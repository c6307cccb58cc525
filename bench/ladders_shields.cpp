// One frame of the walkers that guard a side: a mudman spawner keeping four
// mudmen alive (sinking and emerging as they go), three maskmen walking and
// jumping, and three lizard warriors throwing at the player level with them;
// a weapon box sweeping the floor strikes what it meets (lives are large
// enough for the whole run). The CPU time of a frame and the heap allocations
// it makes (there must be none).

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/lizardman.h"
#include "creatures/maskman.h"
#include "creatures/mudman_spawner.h"
#include "render/view.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;
constexpr int MUDMEN = 4, MASKMEN = 3, LIZARDMEN = 3;

void BM_LaddersShields(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(MUDMAN_SET, 26, 40, 40, 13, 0, 40);
    bench.anim_grid(MASKMAN_SET, 32, 40, 40, 16, 0, 120);
    bench.anim_grid(LIZARDMAN_SET, 44, 52, 48, 8, 0, 200);
    foreground_depth = 20;
    bench_walled_floor(bench);
    bench.player(320, 392);
    // A mudman every 11 frames up to four, without end.
    bench.spawn(16, mudman_spawner_create, {.ints = {10, MUDMEN, 0, 0, 2, LIFE, 2, 0}, .x = 300.0f, .y = 400.0f});
    for (int i = 0; i < MASKMEN; i++)
        bench.spawn(16, maskman_create,
                    {.ints = {i & 1, 0, 3, LIFE, 2, 0, LIFE}, .x = 140.0f + 160.0f * float(i), .y = 400.0f});
    // Facing the player from both sides, far enough to throw.
    for (int i = 0; i < LIZARDMEN; i++)
        bench.spawn(16, lizardman_create,
                    {.ints = {i == 0 ? 1 : 0, 0, 4, LIFE, 2, 0, LIFE, 2, 2, 2},
                     .x = i == 0 ? 60.0f : 460.0f + 60.0f * float(i - 1),
                     .y = 400.0f});
    bench_swept_frames(bench, state, 240, 600, -300.0f, [&] { bench.player_move(320, 392); });
    state.counters["mudmen"] = double(ObjectBench::count_made_by(mudman_create));
    state.counters["shots"] = double(ObjectBench::count_made_by(lizardman_shot_create));
    bench.stop();
}

BENCHMARK(BM_LaddersShields)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
