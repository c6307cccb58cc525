// One frame of field 4's mechanisms room (support/demo/mechanisms.h) on the
// object bench, its placements as the demo data has them, with a bolt of 31
// segments lying across the floor and the placed blast exploding over the
// pillar: the CPU time of such a frame and the heap allocations it makes (there
// must be none). The player stand-in stands at the trap's foot, so the trap
// fires again each time it is armed; the blast's condition is set again as soon
// as it waits for it. Only frames with the whole bolt and the blast at once are
// timed; the frames between them run with the clock stopped. Without a device
// the frame is the game's own work; with the recording device it also builds
// the command stream (whose recording copies are the test executor's).
#include <string>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "gimmicks/bolt_trap.h"
#include "gimmicks/placed_blast.h"
#include "support/alloc_count.h"
#include "support/demo/mechanisms.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

namespace {

constexpr int BOLT_SEGMENTS = 31;

BenchPlacement from_map(const MapPlacementDesc& m)
{
    BenchPlacement p;
    p.type = m.type;
    p.params.assign(m.params.begin(), m.params.end());
    for (const MapFlagOpDesc& c : m.conds)
        p.conds.push_back({c.flag, msd_cond_code_to_flag_op(c.code), c.value});
    for (const MapFlagOpDesc& a : m.actions)
        p.actions.push_back({a.flag, msd_action_code_to_flag_op(a.code), a.value});
    p.x = float(m.x_units * 20);
    p.y = float(m.y_units * 20);
    return p;
}

Task* live_blast()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == gim_blast_create)
            return &task_pool[i];
    return nullptr;
}

// Steps until the whole bolt lies on the floor while the blast explodes.
void step_to_bolt_and_blast(ObjectBench& bench)
{
    for (;;) {
        const Task* blast = live_blast();
        if (ObjectBench::count_made_by(gim_bolt_segment_create) == BOLT_SEGMENTS && blast &&
            blast->state == PLACED_BLAST_EXPLODING)
            return;
        if (!blast || blast->state == PLACED_BLAST_REARMED)
            game_flags[DEMO_MECH_BLAST_FLAG] = 1;
        bench.sounds.clear();
        bench.strikes.clear();
        bench.step();
    }
}

void BM_MechanismRoom(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    // The floor, and the pillar that hides the weapon switch.
    std::string picture = "\n";
    for (int row = 38; row <= 47; row++) {
        std::string line(64, '.');
        for (int c = 0; c < 64; c++)
            if (row >= 44 || (c >= 12 && c < 16))
                line[size_t(c)] = '#';
        picture += line + "\n";
    }
    bench.show_room(picture.c_str(), {}, 0, 38);
    for (const MapPlacementDesc& m : demo_mechanism_placements())
        bench.place(from_map(m));
    bench.player(560, 392);
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 5, 13, 30, 30}};
    // Room for the logs of every frame between two timed ones, so that the
    // bench's own bookkeeping allocates nothing while counting.
    bench.sounds.reserve(1024);
    bench.strikes.reserve(256);
    step_to_bolt_and_blast(bench);

    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        state.PauseTiming();
        step_to_bolt_and_blast(bench);
        bench.sounds.clear();
        bench.strikes.clear();
        state.ResumeTiming();
        bench.step();
        frames++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.counters["segments"] = benchmark::Counter(double(ObjectBench::count_made_by(gim_bolt_segment_create)));
    state.counters["objects"] = benchmark::Counter(double(ObjectBench::live_tasks()));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_MechanismRoom)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
