// One frame of the final guardian's spear rain through the game's frame passes
// on the object bench: 128 spears falling and relaunching with a follower and a
// box each, over the thunder tunnel's rings and a bursting light swarm.
// Measured: the CPU time of a frame and the heap allocations it makes (there
// must be none). Without a device the frame is the game's own work; with the
// recording device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/third_form.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian8.h"
#include "support/object_bench.h"
#include "world/objects.h"

namespace {

void BM_Guardian8SpearRain(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    object_depth_base = 20;
    foreground_depth = 57;
    bench.effect_sheets();
    for (uint16_t id : {GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_THIRD_SET, GUARDIAN8_DEMO_TEAR_SET})
        bench.anim_set(id, demo_guardian8_set(id));
    bench.set_field_texture(1024, 1024, demo_guardian8_picture());
    bench.player(400, 392);
    std::vector<int32_t> ints = {30, 1, 4, 4, 40, 4, 6, 40, 4, 0, 4};
    ints.resize(31, 0);
    // The controller held in the third form's state, waiting on nothing.
    Task* c = bench.create(15, guardian8_create, {.ints = ints});
    c->state = GUARDIAN8_THIRD_FORM;
    c->update_fn = obj_callback_true;
    bench.spawn(int16_t(c->list + 1), guardian8_thunder_create, {.ptrs = {c}});
    bench.spawn(int16_t(c->list + 1), guardian8_light_swarm_create, {.ints = {1}, .ptrs = {c}, .x = 320.0f, .y = 240.0f});
    Task* rain = bench.spawn(10, guardian8_spear_rain_create, {.ints = {4}, .floats = {320.0f}, .ptrs = {c}});
    // Every spear launched and falling: the rain relaunches them for ever.
    for (int f = 0; f < 160; f++)
        bench.step();
    if (!rain->active) {
        state.SkipWithError("the rain ended");
        return;
    }
    int64_t spears = 0;
    bench_frames(state, bench, [&] { spears += rain->work[2]; });
    state.counters["spears"] = benchmark::Counter(double(spears), benchmark::Counter::kAvgIterations);
    bench.stop();
}
BENCHMARK(BM_Guardian8SpearRain)->Arg(0)->Arg(1);

}  // namespace
