// One frame with four girtablilus on one screen, the player standing in reach of
// their tails, so that they keep striking and their shots fly, strike the player
// or stick and puff up; a weapon box sweeping the floor strikes their claws and
// torsos. A second measure: one girtablilu beside the gozu and mezu pair, which
// keeps calling its combined attack, so that shockwaves run along the floor and
// the orbit shot circles while the twins strike. Measured: the CPU time of a
// frame and the heap allocations it makes (there must be none).
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/gozu_mezu.h"
#include "support/alloc_count.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "render/view.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "swept_frames.h"

namespace {

constexpr int SCORPIONS = 4;

// Set 154: four keys in every sequence, the claws, torso and tail parts.
MddFileDesc model_set()
{
    MddFileDesc d;
    for (int i = 0; i < 22; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    const MddKeySpec key = {4, 4, {{0, 0, 130, 70, 0}, {1, 1, 80, 70, 0}, {2, 14, 20, 30, 0}, {3, 15, 30, 20, 0},
                                   {4, 16, 40, 15, 0}, {5, 17, 50, 20, 0}}};
    for (int s = 0; s < 8; s++)
        d.sequences.push_back({true, {key, key, key, key}});
    return d;
}

// Sets 110 and 111: twelve keys in every sequence, the parts the twins' boxes
// stand on and the weapon (part 14).
MddFileDesc twin_set(int sequences)
{
    MddFileDesc d;
    for (int i = 0; i < 30; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    MddKeySpec key = {2, 3, {}};
    for (uint8_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14})
        key.parts.push_back({id, id, int16_t(100 + 10 * id), 150, 0});
    for (int s = 0; s < sequences; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(12, key)});
    return d;
}

// The bench with or without a device (the run's argument), the girtablilu's set,
// the room and the player; false (the run skipped) when it cannot start.
bool start(benchmark::State& state, ObjectBench& bench)
{
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return false;
    }
    bench.effect_sheets();
    bench.anim_set(GIRTABLILU_SET, model_set());
    foreground_depth = 20;
    bench_walled_floor(bench);
    bench.player(40, 0);
    return true;
}

void BM_Scorpions(benchmark::State& state)
{
    ObjectBench bench;
    if (!start(state, bench))
        return;
    // Facing right, life enough for the whole run; the player about 200 px behind
    // the first, in reach of the others' tails or of their advance.
    for (int i = 0; i < SCORPIONS; i++)
        bench.spawn(16, girtablilu_create,
                    {.ints = {0, 0, 4, 30000, 0, 2, 2, 1}, .x = 280.0f + 60.0f * float(i), .y = 320.0f});
    bench.player_move(140, 383);
    bench_swept_frames(bench, state, 240, 400, 0.0f);
    state.counters["shots alive"] = double(ObjectBench::count_made_by(girtablilu_shot_create));
    bench.stop();
}

void BM_ScorpionAndTwins(benchmark::State& state)
{
    ObjectBench bench;
    if (!start(state, bench))
        return;
    bench.anim_set(GOZU_SET, twin_set(9));
    bench.anim_set(MEZU_SET, twin_set(11));
    bench.spawn(16, girtablilu_create, {.ints = {0, 0, 4, 30000, 0, 2, 2, 1}, .x = 420.0f, .y = 320.0f});
    // Both twins at level 5, life enough for the run, the attack objects at speed 3.
    std::vector<int32_t> params;
    for (int twin = 0; twin < 2; twin++)
        params.insert(params.end(), {0, 0, 5, 30000, 2, 0, 3, 3, 2});
    for (int32_t v : params)
        task_push_int(v);
    world_spawn_at(20.0f, 40.0f);
    slot_spawn(16, gozu_mezu_create);
    Task* mezu = ObjectBench::only(mezu_create);
    bench.player_move(300, 383);
    // The mezu's timer kept above its mark: it calls whenever its roll allows.
    int64_t frames = 0, with_waves = 0, with_orbit = 0;
    bench_swept_frames(bench, state, 300, 400, 0.0f, [&] {
        mezu->work[TWIN_WORK_TIMER] = 1000;
        frames++;
        with_waves += ObjectBench::count_made_by(gozu_shockwave_create) > 0;
        with_orbit += ObjectBench::count_made_by(mezu_orbit_shot_create) > 0;
    });
    state.counters["frames with waves"] = double(with_waves) / double(frames);
    state.counters["frames with orbit"] = double(with_orbit) / double(frames);
    bench.stop();
}

BENCHMARK(BM_Scorpions)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScorpionAndTwins)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
