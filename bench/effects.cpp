// One frame of a busy screen of effects (support/effect_scene.h): 20 particle
// emitters throwing 8 particles every 31 frames and a dust burst every third
// frame, through the game's frame passes on the object bench: the CPU time of a
// frame and the heap allocations it makes. Without a device the frame is the
// game's own work, which allocates nothing; with the recording device it also
// builds the command stream, and the count then holds the recording executor's
// copies, which are the tests' and not the game's.
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "effects/fx.h"
#include "support/alloc_count.h"
#include "support/effect_scene.h"
#include "support/object_bench.h"

namespace {

int live(TaskFn creator)
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active && task_pool[i].create_fn == creator;
    return n;
}

void BM_EmittersAndDust(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    EffectScene scene;
    effect_scene_start(bench, scene);
    // 120 frames to fill the screen, then every frame counts.
    for (int i = 0; i < 120; i++)
        effect_scene_step(bench, scene);
    int64_t frames = 0, particles = 0;
    alloc_count_start();
    for (auto _ : state) {
        effect_scene_step(bench, scene);
        frames++;
        particles += live(fx_burst_particle_create);
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.counters["particles alive"] = benchmark::Counter(double(particles) / double(frames));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_EmittersAndDust)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
