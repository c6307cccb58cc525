// One frame with 200 hit sparks and 20 particle fans alive, topped up as they
// end (sparks of every kind across the screen, fans of every colour scheme),
// through the game's frame passes on the object bench: the CPU time of a frame
// and the heap allocations it makes (there must be none). Without a device the
// frame is the game's own work; with the recording device it also builds the
// command stream (whose recording copies are the test executor's, not counted).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "effects/sparks.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "render/view.h"

namespace {

constexpr int SPARKS = 200;
constexpr int FANS = 20;

// The screen list holds 200 slots: the objects are made as the spawners make
// them, but straight on their lists, so that all 220 fit.
void top_up(int& made)
{
    for (int n = ObjectBench::count_made_by(fx_hit_spark_create); n < SPARKS; n++, made++) {
        task_spawn_pos.x = float(20 + made * 37 % 600);
        task_spawn_pos.y = float(20 + made * 53 % 440);
        task_push_int(made % 5);
        task_create(FX_SPARK_LIST, fx_hit_spark_create);
    }
    for (int n = ObjectBench::count_made_by(fx_particle_fan_create); n < FANS; n++, made++) {
        task_spawn_pos.x = float(40 + made * 71 % 560);
        task_spawn_pos.y = float(40 + made * 29 % 400);
        task_push_int(made * 45 % 360);
        task_push_int(made % 3);
        task_create(FX_FAN_LIST, fx_particle_fan_create);
    }
}

void BM_SparksAndFans(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    foreground_depth = 20;
    int made = 0;
    // Sixty frames to mix the ages, then every frame counts.
    for (int i = 0; i < 60; i++) {
        top_up(made);
        bench.step();
    }
    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        top_up(made);
        bench.step();
        frames++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.counters["objects made/frame"] = benchmark::Counter(double(made) / double(frames + 60));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_SparksAndFans)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
