// One frame of guardian 4's beam through the game's frame passes on the object
// bench: the body firing a segment a frame (boxes on every tenth), the charge's
// last rays ending, the four tentacles out with their 32 hit proxies, and a
// ledge crumbling. Measured: the CPU time of a frame and the heap allocations it
// makes (there must be none). Without a device the frame is the game's own work;
// with the recording device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/subslot.h"
#include "core/task.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardians.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian4.h"
#include "support/guardian4_map.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// A charge effect on the body, made as the body makes it (the bench's own
// creation would allocate its argument lists), its rays left to finish.
void charge_on(Task* body)
{
    task_push_ptr(body);
    world_spawn_at(body->x + 320.0f, body->y);
    slot_spawn(int16_t(body->list + 1), guardian4_charge_create);
}

void BM_Guardian4Beam(benchmark::State& state)
{
    ObjectBench bench;
    Guardian4Map map;
    if (!guardian_bench_start(bench, state.range(0) != 0, GUARDIAN4_SET_REAR, GUARDIAN4_SET_HAND, demo_guardian4_set)) {
        state.SkipWithError("no bench");
        return;
    }
    bench.set_field_texture(1024, 64, std::vector<uint8_t>(1024 * 64 * 4, 200));
    bench.player(300, 300);
    boss_map = &map.field;
    std::vector<int32_t> ints = {1, 1000000, 4, 1500, 1000000, 2, 0, 300, 0, 2, 1, 4, 120, 4, 4, 2, 2881, 1, 20, 80};
    ints.resize(32, 0);
    bench.create(15, guardian4_create, {.ints = ints});
    for (int f = 0; f < 30; f++)
        bench.step();
    Task* body = ObjectBench::only(guardian4_body_create);
    Task* ledge = nullptr;
    for (Task* l : ObjectBench::made_by(guardian4_ledge_create))
        ledge = ledge ? ledge : l;
    if (!body || !ledge) {
        state.SkipWithError("the shaft did not start");
        return;
    }
    body->work[GUARDIAN4_WORK_PHASE2] = 1;
    auto* blocks = static_cast<SubSlotPool*>(ledge->ptrs[GUARDIAN4_LEDGE_PTR_POOL]);
    int64_t segments = 0;
    bench_frames(state, bench, [&] {
        // Held in the beam; the tentacles wave on, unbeaten.
        body->state = GUARDIAN4_BEAM;
        if (ObjectBench::count_made_by(guardian4_charge_create) == 0)
            charge_on(body);
        int32_t& block = blocks->slots[7].vars[GUARDIAN4_BLOCK_VAR_STATE].i;
        if (block != GUARDIAN4_BLOCK_CRUMBLING)
            block = GUARDIAN4_BLOCK_CRUMBLING;
        segments += ObjectBench::count_made_by(guardian4_beam_create);
    });
    state.counters["segments"] = benchmark::Counter(double(segments), benchmark::Counter::kAvgIterations);
    state.counters["tentacles"] = double(ObjectBench::count_made_by(guardian4_tentacle_create));
    boss_map = nullptr;
    bench.stop();
}
BENCHMARK(BM_Guardian4Beam)->Arg(0)->Arg(1);

}  // namespace
