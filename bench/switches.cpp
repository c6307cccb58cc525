// One frame of a busy room of switches (support/switch_scene.h): 40 area
// triggers, crossing zones and code zones and 10 tile gates opening and shutting
// in turn, with the player stand-in walking across them, through the game's
// frame passes on the object bench: the CPU time of a frame and the heap
// allocations it makes. Without a device the frame is the game's own work, which
// allocates nothing; with the recording device it also builds the command
// stream, whose copies are the tests' and not the game's.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "support/switch_scene.h"

namespace {

void BM_SwitchRoom(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    SwitchScene scene;
    switch_scene_start(bench, scene);
    // Every gate through a whole movement, then every frame counts.
    for (int i = 0; i < 120; i++)
        switch_scene_step(bench, scene);
    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        switch_scene_step(bench, scene);
        frames++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.counters["objects"] = benchmark::Counter(double(ObjectBench::live_tasks()));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_SwitchRoom)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
