// One frame of the final guardian's last form in its attack stance with its
// trail full: all 51 frozen copies of body and tail shown, fading, one taken a
// frame. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none). Without a device the frame is the game's own work; with
// the recording device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian8.h"
#include "support/object_bench.h"
#include "world/objects.h"

namespace {

void BM_Guardian8Trail(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    object_depth_base = 20;
    bench.effect_sheets();
    for (uint16_t id : {GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_LAST_BODY_SET, GUARDIAN8_DEMO_LAST_TAIL_SET})
        bench.anim_set(id, demo_guardian8_set(id));
    bench.set_field_texture(1024, 1024, demo_guardian8_picture());
    bench.player(400, 392);
    bench.scroll_to(0.0f, 0.0f);
    // The hall gate's values; the controller waits in state 9 on the form.
    std::vector<int32_t> ints = {30, 1, 4, 4, 40, 4, 6, 40, 4, 0, 4, 30, 8, 4, 10, 4, 4, 4, 4, 4, 4, 4, 4};
    ints.resize(31, 0);
    Task* c = bench.create(15, guardian8_create, {.ints = ints});
    c->state = GUARDIAN8_LAST_FORM;
    c->ptrs[GUARDIAN8_PTR_FIRST] = c->ptrs[GUARDIAN8_PTR_CHILD] = c;
    c->work[GUARDIAN8_WORK_FIRST_SERIAL] = c->work[GUARDIAN8_WORK_CHILD_SERIAL] = int32_t(c->serial);
    Task* form = bench.spawn(10, guardian8_last_form_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
    Task* trail = ObjectBench::only(guardian8_last_form_trail_create);
    for (int f = 0; f < 400 && form->state != 2; f++)
        bench.step();
    // Its first life spent in one blow: the attack stance.
    Task* proxy = static_cast<Task*>(form->ptrs[GUARDIAN8_LAST_PTR_PROXY]);
    proxy->damage = form->life;
    guardian8_last_form_hit(form);
    proxy->damage = 0;
    for (int f = 0; f < 600 && trail->work[0] < 51; f++)
        bench.step();
    if (trail->work[0] < 51) {
        state.SkipWithError("the trail did not fill");
        return;
    }
    int64_t copies = 0;
    bench_frames(state, bench, [&] { copies += trail->work[0]; });
    state.counters["copies"] = benchmark::Counter(double(copies), benchmark::Counter::kAvgIterations);
    bench.stop();
}
BENCHMARK(BM_Guardian8Trail)->Arg(0)->Arg(1);

}  // namespace
