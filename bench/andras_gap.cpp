// One frame of the andras room's company: four riders on their mounts hopping
// off, striking and sending the mounts charging, four riders thrown from their
// mounts flying, casting their weaving shots and swooping, four minianubis
// holding their beams on the player, and six shooters in their cycles,
// staggered so that some are opening, some open, some closing, with their shots
// flying at the player and their dust and bursts. Measured: the CPU time of a
// frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/andras.h"
#include "creatures/minianubis.h"
#include "gimmicks/shooter.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "world/player_record.h"

namespace {

constexpr int SHOOTERS = 6, RIDERS = 4, THROWN = 4, CASTERS = 4;
constexpr int32_t LIFE = 30000;

void BM_AndrasGap(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(GIM_SHOOTER_ANIM_SET, 17, 80, 100, 8);
    bench.anim_grid(ANDRAS_SET, 32, 40, 40, 12, 0, 200);
    bench.anim_grid(MINIANUBIS_SET, 12, 32, 42, 4, 0, 320);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(560, 392);
    // Waits of 0..50: the six cycles stay apart.
    for (int i = 0; i < SHOOTERS; i++)
        bench.spawn(16, gim_shooter_create,
                    {.ints = {i % 2, 10 * i, 4, 1}, .x = float(i % 2 ? 520 : 20), .y = 40.0f + 70.0f * float(i)});
    // Facing the player at level 2: riders and mounts with life for the run,
    // shots of speed level 2.
    const auto rider = [&](float x) {
        return bench.spawn(16, andras_create,
                           {.ints = {1, 0, 2, LIFE, 2, 0, 2, 2, LIFE, 2, 0, 2}, .x = x, .y = 380.0f});
    };
    for (int i = 0; i < RIDERS + THROWN; i++)
        rider(60.0f + 50.0f * float(i));
    // The last four lose their mounts at once: thrown, they fly.
    int mounts = 0;
    for (Task* m : ObjectBench::made_by(andras_mount_create))
        if (mounts++ >= RIDERS)
            task_kill_with_destroy(m);
    // Level with the player, facing it: each holds a beam.
    for (int i = 0; i < CASTERS; i++)
        bench.spawn(16, minianubis_create,
                    {.ints = {1, 0, 1, LIFE, 2, 0, 30, 1}, .x = 40.0f + 100.0f * float(i), .y = 360.0f});
    // The bench's strike log, emptied every frame, keeps its room.
    bench.strikes.reserve(256);
    const auto frame = [&] {
        bench.strikes.clear();
        bench.player_move(560, 392);
        player_ref->life = LIFE;  // drained and struck, it stays in the beams
    };
    for (int i = 0; i < 600; i++) {
        bench.sounds.clear();
        frame();
        bench.step();
    }
    bench_frames(state, bench, frame);
    state.counters["shots"] = double(ObjectBench::count_made_by(gim_shooter_shot_create));
    state.counters["rider shots"] = double(ObjectBench::count_made_by(andras_shot_create));
    state.counters["riders"] = double(ObjectBench::count_made_by(andras_create));
    state.counters["mounts"] = double(ObjectBench::count_made_by(andras_mount_create));
    state.counters["beams"] = double(ObjectBench::count_made_by(minianubis_beam_create));
    bench.stop();
}

BENCHMARK(BM_AndrasGap)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
