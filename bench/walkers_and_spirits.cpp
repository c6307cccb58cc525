// One frame of a screen with 10 ambient walkers, 4 devils, 4 dakinis and 2
// enkidus breathing at the player, their shots pouring out, through the game's
// frame passes on the object bench. The creatures come from placements as a
// room makes them; a devil, dakini or enkidu that leaves (a dakini flickers
// out, relocates and comes back; an enkidu recovers and turns) is simply part
// of the mix. Measured: the CPU time of a frame, the heap allocations it makes
// (there must be none) and the enkidus' shots alive per frame.
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/ambient_walker.h"
#include "creatures/dakini.h"
#include "creatures/devil.h"
#include "creatures/enkidu.h"
#include "creatures/pattern.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/objects.h"

namespace {

void place_all(ObjectBench& bench)
{
    for (int i = 0; i < 10; i++)
        bench.place({.type = 26, .params = {i % 2, i % 6}, .x = 40.0f + 56.0f * float(i), .y = 400.0f});
    for (int i = 0; i < 4; i++)
        bench.place({.type = 130, .params = {i % 2, 0, i, 3, 2, 0}, .x = 80.0f + 140.0f * float(i), .y = 400.0f});
    for (int i = 0; i < 4; i++)
        bench.place({.type = 122, .params = {i % 2, 0, 2, 2, 0, 0}, .x = 60.0f + 150.0f * float(i), .y = 380.0f});
    // Both face the player at (300, 400), within reach.
    bench.place({.type = 82, .params = {1, 0, 0, 3, 2, 0, 2, 200}, .x = 150.0f, .y = 400.0f});
    bench.place({.type = 82, .params = {0, 0, 0, 3, 2, 0, 2, 200}, .x = 450.0f, .y = 400.0f});
}

void BM_WalkersAndSpirits(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(PEOPLE2_SET, 4, 40, 40, 4, 0, 200);
    bench.anim_grid(DEVIL_SET, 8, 40, 40, 8, 0, 200);
    bench.anim_grid(DAKINI_SET, 13, 40, 60, 13, 0, 120);
    bench.anim_grid(ENKIDU_SET, 16, 40, 40, 8, 0, 120);
    bench.show_room("\n################################################################\n", {}, 0, 44);
    bench.player(300, 400);
    place_all(bench);
    for (int i = 0; i < 120; i++) {
        bench.sounds.clear();
        bench.step();
    }
    int64_t counted = 0, shots = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.sounds.clear();
        bench.step();
        shots += ObjectBench::count_made_by(enkidu_shot_create);
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["shots/frame"] = benchmark::Counter(double(shots) / double(counted));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_WalkersAndSpirits)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
