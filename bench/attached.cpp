// One frame of a screen of lights, bubbles and hurt effects
// (support/light_scene.h): 32 pulsing lights on as many parents, 40 bubbles
// rising through water and 10 hurt effects shedding their shards, topped up as
// they end, through the game's frame passes on the object bench: the CPU time of
// a frame and the heap allocations it makes (there must be none). Without a
// device the frame is the game's own work; with the recording device it also
// builds the command stream, whose recording copies are the test executor's.
#include <benchmark/benchmark.h>

#include "effects/fx.h"
#include "effects/hurt.h"
#include "support/alloc_count.h"
#include "support/light_scene.h"
#include "support/object_bench.h"

namespace {

void BM_LightsBubblesAndHurts(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    LightScene scene;
    light_scene_start(bench, scene);
    // 120 frames to mix the ages, then every frame counts.
    for (int i = 0; i < 120; i++)
        light_scene_step(bench, scene);
    int64_t frames = 0, shards = 0;
    alloc_count_start();
    for (auto _ : state) {
        light_scene_step(bench, scene);
        frames++;
        shards += ObjectBench::count_made_by(fx_hurt_shard_create);
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.counters["shards alive"] = benchmark::Counter(double(shards) / double(frames));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_LightsBubblesAndHurts)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
