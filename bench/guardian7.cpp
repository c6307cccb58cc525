// One frame of guardian 7's both-arms sweep through the game's frame passes on
// the object bench: the seven streams pouring (a particle a frame each, their
// boxes), the ring's three turning copies of a full room, the tail and the six
// arm segments. Measured: the CPU time of a frame and the heap allocations it
// makes (there must be none). Without a device the frame is the game's own work;
// with the recording device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardians.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian7.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/objects.h"

namespace {

// Rooms 0..3 of a guardian map, room 3 (the ring's copies) full of tiles.
struct RingMap {
    std::vector<uint16_t> tiles = std::vector<uint16_t>(32 * 24, 1);
    MapLayer layer{32, 24, 1, tiles.data()};
    RoomMap rooms[4]{};
    FieldMap field{};
    RingMap()
    {
        rooms[3].layer_count = 1;
        rooms[3].layers = &layer;
        field.room_count = 4;
        field.rooms = rooms;
    }
};


void BM_Guardian7Sweep(benchmark::State& state)
{
    ObjectBench bench;
    RingMap map;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    object_depth_base = 20;
    foreground_depth = 57;
    bench.effect_sheets();
    for (uint16_t id : {243, 244, 245, 264, 267, 268, 269, 270, 271, 272, 273})
        bench.anim_set(id, demo_guardian7_set(id));
    bench.set_field_texture(1024, 1024, demo_guardian7_picture());
    bench.player(400, 392);
    boss_map = &map.field;
    std::vector<int32_t> ints = {1, 1000000, 4, 1, 2, 1, 2, 1, 2, 4, 4, 4, 90, 1, 2, 40, 20, 3001, 1, 3003, 3002};
    ints.resize(31, 0);
    Task* body = bench.create(15, guardian7_create, {.ints = ints});
    game_flags[3002] = 1;
    for (int f = 0; f < 3000 && body->state != GUARDIAN7_HOVER; f++)
        bench.step();
    body->work[GUARDIAN7_WORK_PHASE] = 2;
    body->work[GUARDIAN7_WORK_STEP] = 1;
    Task* arms = static_cast<Task*>(body->ptrs[GUARDIAN7_PTR_ARMS]);
    for (int f = 0; f < 3000 && arms->work[13] != 2; f++)
        bench.step();
    if (arms->work[13] != 2) {
        state.SkipWithError("the sweep did not start");
        return;
    }
    // The body held where it is: the sweep turns on, its streams pour for ever.
    body->update_fn = obj_callback_true;
    for (int f = 0; f < 64; f++)
        bench.step();
    const std::vector<Task*> streams = ObjectBench::made_by(guardian7_sweep_create);
    int64_t particles = 0;
    bench_frames(state, bench, [&] {
        for (const Task* s : streams)
            particles += s->work[2];
    });
    state.counters["particles"] = benchmark::Counter(double(particles), benchmark::Counter::kAvgIterations);
    state.counters["streams"] = double(ObjectBench::count_made_by(guardian7_sweep_create));
    boss_map = nullptr;
    bench.stop();
}
BENCHMARK(BM_Guardian7Sweep)->Arg(0)->Arg(1);

}  // namespace
