// One frame with a particle orb whose 64 particles all fly (speed level -1: they
// hang where they were launched, so every one is counted, boxed and drawn each
// frame, and each launch relaunches one) and the time stop's ring growing (a new
// one whenever the last ends), through the game's frame passes on the object
// bench, 120 frames: the CPU time of a frame and the heap allocations it makes
// (there must be none). Without a device the frame is the game's own work; with
// the recording device it also builds the command stream (whose recording copies
// are the test executor's, not counted).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "effects/particle_orb.h"
#include "effects/time_stop.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"

namespace {

bool parent_update(Task*)
{
    return true;
}
void parent_create(Task* t)
{
    t->update_fn = parent_update;
    t->life = 1;
    t->work[0] = 1;
}

void ring_top_up()
{
    if (ObjectBench::count_made_by(fx_time_stop_ring_create) > 0)
        return;
    task_set_spawn_pos(320, 240);
    for (int32_t v : {200, 200, 255, 255, 0, 0, 0, 0, 1, 0})
        task_push_int(v);
    for (float v : {-10.0f, 1.0f, 640.0f, 0.005f, 1.0f})
        task_push_float(v);
    task_create(12, fx_time_stop_ring_create);
}

void BM_ParticleOrbAndRing(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.anim_grid(277, 18, 120, 40, 6);
    bench.anim_grid(278, 17, 120, 40, 6);
    Task* parent = bench.create(10, parent_create, {.x = 100, .y = 60});
    Task* orb = bench.spawn(15, shot_particle_orb_create,
                            {.ints = {-1, 2, 1, 1, 0}, .floats = {0, 0}, .ptrs = {parent}});
    // Every particle launched once.
    for (int i = 0; i < 3 * PARTICLE_ORB_COUNT; i++) {
        ring_top_up();
        bench.step();
    }
    if (orb->work[2] != PARTICLE_ORB_COUNT) {
        state.SkipWithError("the particles are not all flying");
        return;
    }
    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        ring_top_up();
        bench.step();
        frames++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.counters["particles"] = benchmark::Counter(double(orb->work[2]));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_ParticleOrbAndRing)->Arg(0)->Arg(1)->ArgName("device")->Iterations(120)->Unit(benchmark::kMicrosecond);

}  // namespace
