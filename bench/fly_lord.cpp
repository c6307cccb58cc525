// One frame with a fly lord hovering in its true form among 30 orbiting flies
// (an orbiter that leaves is replaced at once) and firing its four aimed flies
// again whenever the last has gone, beside a nest with its twenty flies out (woken
// again as soon as it rests). Measured: the CPU time of a frame and the heap
// allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/beelzebub_fry.h"
#include "creatures/pattern.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "render/view.h"

namespace {

// Set 124: six sequences of three keys over parts 0..5; cells 3 and 4 the flies.
MddFileDesc fry_set()
{
    MddFileDesc d;
    for (int i = 0; i < 6; i++)
        d.cells.push_back({int16_t(40 * i), 300, i == 3 || i == 4 ? int16_t(10) : int16_t(40),
                           i == 3 || i == 4 ? int16_t(4) : int16_t(40), {}});
    for (int s = 0; s < 6; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 3; k++) {
            MddKeySpec key{4, 4, {}};
            for (uint8_t p = 0; p < 6; p++)
                key.parts.push_back({uint16_t(p == 3 || p == 4 ? 5 : p), p, int16_t(40 + 3 * p), int16_t(40 + k), 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

Task* lord = nullptr;
Task* nest = nullptr;

int count_kind(int32_t kind)
{
    int n = 0;
    for (Task* f : ObjectBench::made_by(beelzebub_fry_fly_create))
        n += f->ints[0] == kind;
    return n;
}

// Frames an aimed fly takes at most to leave the screen.
constexpr int32_t AIMED_FLIGHT = 120;

// Orbiters made up to 30 in the next update, aimed flies again once the last left,
// and the nest woken again once it rests.
void top_up()
{
    lord->work[BEELZEBUB_FRY_WORK_STEP] = 61;
    if (lord->work[BEELZEBUB_FRY_WORK_TIMER] > AIMED_FLIGHT)
        lord->work[BEELZEBUB_FRY_WORK_TIMER] = 0;
    if (nest->state == BEELZEBUB_FRY_RESTING) {
        nest->state = BEELZEBUB_FRY_RELEASING;
        nest->queue_draw_fn = drawq_enqueue_layered;
    }
}

void BM_FlyLordAndNest(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(BEELZEBUB_FRY_SET, fry_set());
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(560, 392);
    // p0 form, p3 glide level, p4 swarm life, p6 level 1, p7 true life, p9..p11 the flies.
    lord = bench.spawn(16, beelzebub_fry_create,
                       {.ints = {1, 0, 0, 0, 1, 2, 1, 30000, 2, 1, 30000, 2, 0}, .x = 280.0f, .y = 120.0f});
    nest = bench.spawn(16, beelzebub_fry_create,
                       {.ints = {0, 0, 0, 0, 1, 2, 1, 1, 2, 1, 1, 2, 0}, .x = 80.0f, .y = 300.0f});
    // Struck into its true form, hovering for good.
    lord->state = BEELZEBUB_FRY_PAUSING;
    static_cast<Task*>(lord->ptrs[BEELZEBUB_FRY_PTR_PROXY])->damage = 1;
    lord->after_hit_fn(lord);
    static_cast<Task*>(lord->ptrs[BEELZEBUB_FRY_PTR_PROXY])->damage = 0;
    for (int i = 0; i < 400 && lord->state != BEELZEBUB_FRY_HOVERING; i++)
        bench.step();
    lord->work[BEELZEBUB_FRY_WORK_HOVER] = 1 << 30;
    for (int i = 0; i < 120; i++) {
        top_up();
        bench.step();
    }
    bench_frames(state, bench, [] { top_up(); });
    state.counters["orbiters"] = double(count_kind(BEELZEBUB_FRY_FLY_ORBITER));
    state.counters["aimed flies"] = double(count_kind(BEELZEBUB_FRY_FLY_AIMED));
    state.counters["nest flies"] = double(count_kind(BEELZEBUB_FRY_FLY_NEST));
    state.counters["afterimages"] = double(ObjectBench::count_made_by(beelzebub_fry_afterimage_create));
    bench.stop();
}

BENCHMARK(BM_FlyLordAndNest)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
