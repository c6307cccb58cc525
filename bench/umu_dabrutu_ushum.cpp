// One frame of an ushum swimming its routes with its sixteen segments (32 boxes)
// beside an umu-dabrutu resting in its aura and four of its waves sweeping (new
// ones released as soon as the last have faded). Measured: the CPU time of a
// frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/umu_dabrutu.h"
#include "creatures/ushum.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/slot.h"

namespace {

// Sets 156, 160 and 200: the parts each creature reads, one sequence of keys
// repeated for every use.
MddFileDesc model_set(uint16_t set)
{
    MddFileDesc d;
    for (int i = 0; i < 4; i++)
        d.cells.push_back({int16_t(40 * i), 0, 40, 40, {}});
    MddKeySpec key{4, 4, {}};
    const int parts = set == USHUM_SET_BODY ? USHUM_SEGMENTS : 3;
    for (int id = 0; id < parts; id++)
        key.parts.push_back({uint16_t(id % 4), uint8_t(id), int16_t(20 * id), 40, 0});
    for (int s = 0; s < 10; s++)
        d.sequences.push_back({true, {key, key, key, key, key, key}});
    return d;
}

// Four waves sweeping from the summoner when none is out.
void top_up_waves(Task* umu)
{
    if (ObjectBench::count_made_by(umu_dabrutu_wave_create) > 0)
        return;
    umu->work[UMU_WORK_RELEASE] = 1;
    for (int i = 0; i < UMU_WAVES; i++) {
        for (int32_t v : {2, 30000, 1, 0})
            task_push_int(v);
        task_push_ptr(umu);
        creature_spawn_at(umu->x + 90.0f, 5.0f + 120.0f * float(i));
        if (creature_made(slot_spawn(umu->list, umu_dabrutu_wave_create)))
            umu->work[UMU_WORK_WAVES]++;
    }
}

void BM_UmuDabrutuUshum(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    for (uint16_t set : {uint16_t(USHUM_SET_HEAD), uint16_t(USHUM_SET_BODY), uint16_t(UMU_SET)})
        bench.anim_set(set, model_set(set));
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    // Life enough for the whole run.
    bench.spawn(16, ushum_create, {.ints = {0, 0, 1, 30000, 1, 0}});
    Task* umu = bench.spawn(16, umu_dabrutu_create, {.ints = {0, 0, 2, 30000, 1, 0, 2, 30000, 1}, .x = 380, .y = 120});
    auto each = [umu] {
        umu->work[UMU_WORK_TIMER] = 0;  // resting in its aura, no dash
        top_up_waves(umu);
    };
    for (int i = 0; i < 400; i++) {
        each();
        bench.step();
    }
    bench_frames(state, bench, each);
    state.counters["waves alive"] = double(ObjectBench::count_made_by(umu_dabrutu_wave_create));
    state.counters["aura"] = double(umu->work[UMU_WORK_AURA]);
    bench.stop();
}

BENCHMARK(BM_UmuDabrutuUshum)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
