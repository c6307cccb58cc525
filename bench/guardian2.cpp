// One frame of guardian 2's chase through the game's frame passes on the object
// bench: the arena at its top speed over 44 live columns, the sideways scene,
// the beast keeping pace and spitting, and two burning spits on the floor.
// Measured: the CPU time of a frame and the heap allocations it makes (there
// must be none). Without a device the frame is the game's own work; with the
// recording device it also builds the command stream; on the OpenGL executor
// (2) the render thread also draws it, and the frame's present waits for that
// (the wall time counts it).
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardians.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian2.h"
#include "support/guardian2_map.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr int BURNING = 2;

// A spit burning on the floor at screen x, made as the beast makes it (the
// bench's own creation would allocate its argument lists).
void burn_at(Task* arena, float x)
{
    task_push_ptr(arena);
    task_push_float(90.0f);
    for (int32_t v : {2, 4, 2})
        task_push_int(v);
    world_spawn_at(x, 420.0f);
    Task* s = slot_spawn(11, guardian2_spit_create);
    s->state = GUARDIAN2_SPIT_BURNING;
    s->anim_seq = GUARDIAN2_BURN_CELL;
    s->y = guardian2_floor_height_at(arena, x);
}

void BM_Guardian2Chase(benchmark::State& state)
{
    ObjectBench bench;
    Guardian2Map map;
    if (!guardian_bench_start(bench, int(state.range(0)), GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set)) {
        state.SkipWithError("no bench");
        return;
    }
    bench.set_field_texture(1000, 64, std::vector<uint8_t>(1000 * 64 * 4, 200));
    bench.player(440, 380);
    boss_map = &map.field;
    // Attacks as often as the beast can; no level change to wait for.
    std::vector<int32_t> ints = {1, 1000000, 4, 1, 4, 2, 6, 0, 8, 40, 6000, 20, 20, 2821};
    ints.resize(31, 0);
    Task* arena = bench.create(15, guardian2_create, {.ints = ints});
    for (int f = 0; f < 600 && !arena->ptrs[GUARDIAN2_PTR_BODY]; f++)
        bench.step();
    Task* body = static_cast<Task*>(arena->ptrs[GUARDIAN2_PTR_BODY]);
    if (!body) {
        state.SkipWithError("the chase did not start");
        return;
    }
    body->x = 425.0f;
    for (int f = 0; f < 3000 && body->state < GUARDIAN2_SPIT; f++)
        bench.step();
    if (body->state < GUARDIAN2_PACE) {
        state.SkipWithError("the beast did not take its pace");
        return;
    }
    arena->floats[GUARDIAN2_FLOAT_SPEED] = arena->floats[GUARDIAN2_FLOAT_TOP_SPEED];
    int64_t spits = 0;
    bench_frames(state, bench, [&] {
        if (ObjectBench::count_made_by(guardian2_spit_create) < BURNING + 1)
            for (int i = ObjectBench::count_made_by(guardian2_spit_create); i < BURNING; i++)
                burn_at(arena, 500.0f + 40.0f * float(i));
        spits += ObjectBench::count_made_by(guardian2_spit_create);
    });
    state.counters["spits"] = benchmark::Counter(double(spits), benchmark::Counter::kAvgIterations);
    boss_map = nullptr;
    bench.stop();
}
// 2: on the OpenGL executor (headless), whose frames the render thread draws.
BENCHMARK(BM_Guardian2Chase)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
