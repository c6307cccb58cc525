// One frame of guardian 3's ride through the game's frame passes on the object
// bench: all 30 rows of the corridor marked (water, walls, roof and the black
// masks), moving and recycling, with the entrance layers still sliding in.
// Measured: the CPU time of a frame and the heap allocations it makes (there
// must be none). Without a device the frame is the game's own work; with the
// recording device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardians.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/guardian3_map.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"

namespace {

void BM_Guardian3Ride(benchmark::State& state)
{
    ObjectBench bench;
    Guardian3Map map;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    object_depth_base = -100;
    bench.set_field_texture(1000, 64, std::vector<uint8_t>(1000 * 64 * 4, 200));
    bench.player(340, 380);
    boss_map = &map.field;
    std::vector<int32_t> ints = {1, 40, 4, 0, 4, 4, 3, 90, 20, 80, 2841};
    ints.resize(31, 0);
    Task* ride = bench.create(15, guardian3_create, {.ints = ints});
    bench.step();
    auto* s = static_cast<CorridorScenery*>(ride->ptrs[GUARDIAN3_PTR_SCENERY]);
    if (!s) {
        state.SkipWithError("the ride did not start");
        return;
    }
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        if (Task* row = guardian3_scenery_row(s, i))
            row->work[GUARDIAN3_ROW_WORK_MARKED] = 1;
    corridor_vanishing_point.y = 240.0f;
    int64_t rows = 0;
    bench_frames(state, bench, [&] {
        // Held in the slide-in, so the entrance layers stay, at the fight's speed.
        s->shift_x = -300.0f;
        ride->floats[GUARDIAN3_FLOAT_SLIDE] = 1.0f;
        s->scroll_speed = 4.0f;
        s->sway = float(rows % 120) - 60.0f;
        for (int i = 0; i < GUARDIAN3_ROWS; i++)
            rows += guardian3_scenery_row(s, i) ? 1 : 0;
    });
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    boss_map = nullptr;
    bench.stop();
}
BENCHMARK(BM_Guardian3Ride)->Arg(0)->Arg(1);

}  // namespace
