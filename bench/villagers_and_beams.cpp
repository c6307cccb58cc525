// One frame of a screen with 20 walking villagers, 10 axeheads, 10 aspics and 4
// barrier beams through the game's frame passes on the object bench, after 120
// frames in which the walkers have met the screen's sides and each other's
// ground and the aspics have leapt at the player. The beams stand under open sky:
// each probes its four columns up to the top of the screen every frame and looks
// for blocks in its way. Measured: the CPU time of a frame, the heap allocations
// it makes (there must be none) and the beams' quads drawn per frame.
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/aspic.h"
#include "creatures/axehead.h"
#include "creatures/barrier_beam.h"
#include "creatures/walking_villager.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"

namespace {

void place_all(ObjectBench& bench)
{
    // Facing both ways, pace levels 0..3, both back layers.
    for (int i = 0; i < 20; i++)
        bench.place({.type = 25, .params = {i % 2, i % 4, i / 2 % 2}, .x = 10.0f + 30.0f * float(i), .y = 380.0f});
    for (int i = 0; i < 10; i++)
        bench.place({.type = 22, .params = {i % 2, 0, i % 3, 3, 2, 0}, .x = 20.0f + 60.0f * float(i), .y = 400.0f});
    for (int i = 0; i < 10; i++)
        bench.place(
            {.type = 93, .params = {i % 2, 0, i % 3, 3, 2, 3, 0}, .x = 40.0f + 60.0f * float(i), .y = 400.0f});
    // A quarter of full life a touch, or a fixed 4.
    for (int i = 0; i < 4; i++)
        bench.place({.type = 171, .params = {i % 2 * 4, i % 2 ? 4 : 25}, .x = 90.0f + 140.0f * float(i), .y = 440.0f});
}

int beam_quads()
{
    int quads = 0;
    for (Task* t : ObjectBench::made_by(creature171_create))
        quads += t->work[BEAM_WORK_QUADS];
    return quads;
}

void BM_VillagersAndBeams(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(VILLAGER_SET, 8, 20, 30, 8, 0, 200);
    bench.anim_grid(AXEHEAD_SET, 6, 40, 40, 6, 0, 120);
    bench.anim_grid(ASPIC_SET, 11, 40, 40, 11, 0, 160);
    bench.show_room("\n################################################################\n", {}, 0, 44);
    bench.player(300, 392);
    place_all(bench);
    for (int i = 0; i < 120; i++) {
        bench.sounds.clear();
        bench.step();
    }
    const int quads = beam_quads();
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.sounds.clear();
        bench.step();
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["beam quads"] = benchmark::Counter(double(quads));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_VillagersAndBeams)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
