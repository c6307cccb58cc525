// One frame of the final guardian's middle phase on the object bench: the
// thunder tunnel's recycled flash rings (each a copy of the glowing rooms 4 and
// 5, the strikes of a sideways aim among them) behind a bursting light swarm of
// 256 motes; and the same with the third form's rain of 128 spears falling
// through it, each with its follower and box. Measured: the CPU time of a frame
// and the heap allocations it makes (there must be none). Without a device the
// frame is the game's own work; with the recording device it also builds the
// command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/phase_effects.h"
#include "guardians/guardian8/third_form.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/demo/guardian8.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/objects.h"

namespace {

// Rooms 0..5 of a guardian map; rooms 4 and 5 the ring's outline in glowing
// tiles as the demo draws it: a ceiling band and two walls, and a floor band.
struct RingMap {
    std::vector<uint16_t> near_tiles = std::vector<uint16_t>(32 * 24, 0);
    std::vector<uint16_t> far_tiles = std::vector<uint16_t>(32 * 24, 0);
    MapLayer near_layer{32, 24, 1, near_tiles.data()};
    MapLayer far_layer{32, 24, 1, far_tiles.data()};
    RoomMap rooms[6]{};
    FieldMap field{};
    RingMap()
    {
        constexpr uint16_t GLOW = 1 << 11 | 1;
        for (int c = 0; c < 32; c++)
            near_tiles[size_t(c)] = far_tiles[size_t(c)] = GLOW;
        for (int r = 1; r < 19; r++)
            near_tiles[size_t(r) * 32] = near_tiles[size_t(r) * 32 + 31] = GLOW;
        rooms[4].layer_count = rooms[5].layer_count = 1;
        rooms[4].layers = &far_layer;
        rooms[5].layers = &near_layer;
        field.room_count = 6;
        field.rooms = rooms;
    }
};

// The tunnel recycling its rings and a bursting swarm that never stops (its
// motes start again as they leave), then `more` (nothing or the rain) and the
// frames measured; the controller stands in as a task that only lives: the
// tunnel, the swarm and the rain read its serial and parameters.
void tunnel_frames(benchmark::State& state, Task* (*more)(ObjectBench&, Task*))
{
    ObjectBench bench;
    RingMap map;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    object_depth_base = 20;
    for (uint16_t id : {GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_THUNDER_SET, GUARDIAN8_DEMO_THIRD_SET})
        bench.anim_set(id, demo_guardian8_set(id));
    bench.set_field_texture(1024, 1024, demo_guardian8_picture());
    bench.player(400, 392);
    boss_map = &map.field;
    Task* c = bench.spawn(15, [](Task* t) { t->update_fn = obj_callback_true; });
    c->ints[GUARDIAN8_INT_SHOT_DAMAGE] = 4;
    Task* thunder = bench.spawn(16, guardian8_thunder_create, {.ptrs = {c}});
    thunder->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = 600.0f;
    for (int f = 0; f < 240; f++)
        bench.step();
    if (thunder->state != GUARDIAN8_THUNDER_RECYCLING) {
        state.SkipWithError("the tunnel is not recycling its rings");
        return;
    }
    bench.spawn(16, guardian8_light_swarm_create, {.ints = {1}, .ptrs = {c}, .x = 320.0f, .y = 240.0f});
    for (int f = 0; f < 600; f++)
        bench.step();
    Task* extra = more(bench, c);
    const std::vector<Task*> swarms = ObjectBench::made_by(guardian8_light_swarm_create);
    int64_t motes = 0, rings = 0, spears = 0;
    bench_frames(state, bench, [&] {
        for (const Task* s : swarms)
            motes += s->work[GUARDIAN8_SWARM_WORK_LIVE];
        rings += ObjectBench::count_made_by(guardian8_thunder_ring_create);
        if (extra)
            spears += extra->work[2];
    });
    state.counters["motes"] = benchmark::Counter(double(motes), benchmark::Counter::kAvgIterations);
    state.counters["rings"] = benchmark::Counter(double(rings), benchmark::Counter::kAvgIterations);
    if (extra)
        state.counters["spears"] = benchmark::Counter(double(spears), benchmark::Counter::kAvgIterations);
    boss_map = nullptr;
    bench.stop();
}

void BM_Guardian8Tunnel(benchmark::State& state)
{
    tunnel_frames(state, [](ObjectBench&, Task*) -> Task* { return nullptr; });
}
BENCHMARK(BM_Guardian8Tunnel)->Arg(0)->Arg(1);

// The rain under the column in the middle, every spear launched and falling:
// it relaunches them for ever.
void BM_Guardian8SpearRain(benchmark::State& state)
{
    tunnel_frames(state, [](ObjectBench& bench, Task* c) {
        c->ints[1] = 1;  // the rain's life
        Task* rain = bench.spawn(10, guardian8_spear_rain_create, {.ints = {4}, .floats = {320.0f}, .ptrs = {c}});
        for (int f = 0; f < 160; f++)
            bench.step();
        return rain;
    });
}
BENCHMARK(BM_Guardian8SpearRain)->Arg(0)->Arg(1);

}  // namespace
