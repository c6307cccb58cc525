// One frame with twenty skeletons of the three variants walking, standing,
// collapsing and rising on a walled floor (each with its model instance), the
// skaltons' bones and the skiltons' flames in flight, and a troll rolling along
// the floor, while a weapon box sweeps it and knocks skeletons down. Measured:
// the CPU time of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/skelton.h"
#include "creatures/troll.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "swept_frames.h"

namespace {

constexpr int SKELETONS = 20;

// Eight sequences of four keys, one part each; cell 14 the shot.
MddFileDesc skeleton_set()
{
    MddFileDesc d;
    for (int i = 0; i < 15; i++)
        d.cells.push_back({int16_t(40 * (i % 8)), int16_t(40 * (i / 8)), 40, 40, {}});
    for (int s = 0; s < 8; s++) {
        MddSequenceSpec seq{false, {}};
        for (int k = 0; k < 4; k++)
            seq.keys.push_back({6, 0, {{uint16_t(s), 0, 20, 20, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

void BM_Skeletons(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    for (uint16_t set : {SKELTON_SET, SKALTON_SET, SKILTON_SET})
        bench.anim_set(set, skeleton_set());
    bench.anim_grid(TROLL_SET, 11, 46, 52, 11, 0, 100);
    bench_walled_floor(bench);
    bench.player(300, 392);
    // Level 2, life enough for the whole run, shots of level 1; every fourth a pile.
    for (int i = 0; i < SKELETONS; i++)
        bench.spawn(16, skelton_create,
                    {.ints = {i % 2, 0, 2, int32_t(i % 4 == 0), i % 3, 30000, 2, 2, 0, 1},
                     .x = 40.0f + 26.0f * float(i),
                     .y = 400.0f});
    // Rolled up from the start, level 2.
    bench.spawn(16, troll_create, {.ints = {1, 0, 2, 30000, 2, 0, 1, 2}, .x = 200.0f, .y = 400.0f});
    bench_swept_frames(bench, state, 600, 400, -200.0f);
    state.counters["shots alive"] = double(ObjectBench::count_made_by(skelton_shot_create));
    state.counters["trolls alive"] = double(ObjectBench::count_made_by(troll_create));
    bench.stop();
}

BENCHMARK(BM_Skeletons)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
