// One frame of eight attack emitters, one of each kind, firing over one screen as
// the emitter room's do (the column's emitter re-arming every 41 frames, so its
// columns overlap). Measured: the CPU time of a frame and the heap allocations
// it makes (there must be none).
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/attack_emitter.h"
#include "effects/shots.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"

namespace {

struct Emitter {
    std::vector<int32_t> params;  // p0..p7
    float x, y;
};

void BM_AttackEmitters(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(SHOT_AREA_ATTACK_SET, 30, 40, 40, 10);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    const Emitter emitters[] = {
        {{0, 0, 1, 2, 0, 30, 0, 8}, 60, 100},   {{1, 1, 1, 2, 0, 40, 3, 12}, 140, 140},
        {{2, 0, 0, 2, 0, 40, 3, 10}, 220, 80},  {{3, 0, 0, 2, 0, 30, 0, 90}, 300, 100},
        {{4, 20, 0, 2, 0, 40, 0, 2}, 380, 100}, {{5, 1, 2, 3, 0, 30, 2, 0}, 460, 300},
        {{6, 0, 0, 2, 0, 40, 0, 64}, 520, 420}, {{7, 0, 1, 2, 0, 40, 4, 6}, 580, 100},
    };
    for (const Emitter& e : emitters)
        bench.spawn(16, creature198_create, {.ints = e.params, .x = e.x, .y = e.y});
    bench.step(400);
    bench_frames(state, bench);
    state.counters["columns alive"] = double(ObjectBench::count_made_by(creature198_column_create));
    state.counters["tasks alive"] = double(ObjectBench::live_tasks());
    bench.stop();
}

BENCHMARK(BM_AttackEmitters)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
