// Guardian 5's busiest frame through the game's frame passes on the object bench:
// the machine held in its fight with a missile salvo in flight, a stream of bombs
// bursting on an obstacle wall, two drones with a laser, two smokes and the beam
// marching, each kept up as its objects end. Measured: the CPU time of a frame
// and the heap allocations it makes (there must be none). Without a device the
// frame is the game's own work; with the recording device it also builds the
// command stream.
#include <functional>
#include <initializer_list>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardians.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian5.h"
#include "support/guardian5_arena_map.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr int MISSILES = 8, BOMB_EVERY = 6, DRONES = 2, SMOKES = 2;

bool run_until(ObjectBench& bench, const std::function<bool()>& done, int limit)
{
    for (int f = 0; f < limit && !done(); f++)
        bench.step();
    return done();
}

bool held(Task*)
{
    return true;
}

// A spawn through the room object pool without the bench's argument vectors, so
// that keeping the objects up allocates nothing.
void spawn(int16_t list, TaskFn creator, float x, float y, std::initializer_list<int32_t> ints,
           std::initializer_list<float> floats = {}, std::initializer_list<void*> ptrs = {})
{
    for (int32_t v : ints)
        task_push_int(v);
    for (float v : floats)
        task_push_float(v);
    for (void* p : ptrs)
        task_push_ptr(p);
    world_spawn_at(x, y);
    slot_spawn(list, creator);
}

void BM_Guardian5Busiest(benchmark::State& state)
{
    ObjectBench bench;
    Guardian5ArenaMap map;
    if (!guardian_bench_start(bench, state.range(0) != 0, GUARDIAN5_SET_FIRST, GUARDIAN5_SET_BITS,
                              demo_guardian5_set)) {
        state.SkipWithError("no bench");
        return;
    }
    bench.set_field_texture(1024, 64, std::vector<uint8_t>(1024 * 64 * 4, 200));
    bench.player(40, 240);
    bench.player_stand_in()->life = 30000;
    boss_map = &map.field;

    // The gate's values of the demo hall, the body's life large enough for the run.
    std::vector<int32_t> ints = {1, 30000, 4, 1, 0, 60, 4, 0, 2, 0, 1, 2, 1, 2, 4, 8, 2033, 90, 4, 2921, 8, 4};
    ints.resize(31, 0);
    Task* a = bench.create(15, guardian5_create, {.ints = ints});
    bench.step();
    game_flags[a->ints[GUARDIAN5_INT_START_FLAG]] = 2;
    auto ride = [&] { return static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_ACTION]); };
    auto body = [&] { return static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_BODY]); };
    // The ride held in its fast run until the body waits on it, then its good end.
    if (!run_until(bench, [&] { return a->state == GUARDIAN5_ARENA_RIDE && ride() && ride()->state >= 1; }, 2000)) {
        state.SkipWithError("no ride");
        return;
    }
    ride()->update_fn = held;
    ride()->state = 3;
    run_until(bench, [&] { return body()->state == GUARDIAN5_WAIT_RIDE; }, 1500);
    ride()->state = 8;
    if (!run_until(bench, [&] { return body()->state == GUARDIAN5_CHOOSE; }, 3000)) {
        state.SkipWithError("no fight");
        return;
    }
    Task* b = body();
    b->update_fn = held;  // it stays where it is and leaves the launching to the bench
    int64_t frame = 0;
    auto top_up = [&] {
        frame++;
        if (ObjectBench::count_made_by(guardian5_missile_create) == 0)
            for (int i = 0; i < MISSILES; i++)
                spawn(10, guardian5_missile_create, b->x + 200.0f, b->y + 60.0f + 4.0f * float(i), {1, 2}, {0.0f});
        if (ObjectBench::count_made_by(guardian5_obstacle_create) == 0)
            guardian5_spawn_obstacle_wall(b, a);
        if (frame % BOMB_EVERY == 0)
            spawn(b->list, guardian5_bomb_create, b->x + 150.0f, b->y + 120.0f, {1, 1, 3, 6}, {200.0f}, {a});
        for (int i = ObjectBench::count_made_by(guardian5_drone_create); i < DRONES; i++)
            spawn(12, guardian5_drone_create, 300.0f + 120.0f * float(i), 160.0f + 80.0f * float(i), {15}, {}, {a, b});
        for (int i = ObjectBench::count_made_by(guardian5_smoke_create); i < SMOKES; i++)
            guardian5_spawn_smoke(b, i == 0 ? 1 : 3, 0, 10.0f, 90.0f, 270.0f);
        if (ObjectBench::count_made_by(guardian5_beam_create) == 0)
            spawn(13, guardian5_beam_create, b->x, b->y, {1, 4}, {}, {b});
    };
    for (int i = 0; i < 200; i++) {
        top_up();
        bench.step();
    }
    bench_frames(state, bench, top_up);
    state.counters["missiles"] = double(ObjectBench::count_made_by(guardian5_missile_create));
    state.counters["bombs"] = double(ObjectBench::count_made_by(guardian5_bomb_create));
    state.counters["obstacles"] = double(ObjectBench::count_made_by(guardian5_obstacle_create));
    state.counters["drones"] = double(ObjectBench::count_made_by(guardian5_drone_create));
    state.counters["lasers"] = double(ObjectBench::count_made_by(guardian5_bit_laser_create));
    state.counters["smokes"] = double(ObjectBench::count_made_by(guardian5_smoke_create));
    state.counters["beam segments"] = double(ObjectBench::count_made_by(guardian5_beam_segment_create));
    boss_map = nullptr;
    bench.stop();
}

BENCHMARK(BM_Guardian5Busiest)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
