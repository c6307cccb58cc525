// One frame of a room with 30 breakable blocks stacked three high in ten columns
// on a floor, and 20 zones (five each of damage, hit-box, object and item zones)
// over them, through the game's frame passes on the object bench: the CPU time of
// a frame and the heap allocations it makes (there must be none). The blocks stand
// on last frame's solid boxes, so every frame each one measures its floor among
// the others' boxes and registers its own. Without a device the frame is the
// game's own work; with the recording device it also builds the command stream
// (whose recording copies are the test executor's, not counted).
#include <benchmark/benchmark.h>

#include <string>

#include "core/task.h"
#include "gimmicks/breakable.h"
#include "player/player.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/solid.h"

namespace {

constexpr int COLUMNS = 10, STACK = 3;
constexpr float FLOOR_Y = 440.0f;

// The player's update turns the solid-box lists over; the bench has only a
// stand-in, so this task does it on the player's list.
bool turnover_update(Task*)
{
    coll_solidbox_begin_frame();
    return true;
}
void turnover_create(Task* t)
{
    t->update_fn = turnover_update;
    t->pause_mask = 0;
}

void place_room(ObjectBench& bench)
{
    const std::string floor(64, '#');
    bench.show_room((floor + "\n" + floor + "\n" + floor + "\n" + floor).c_str(), {}, 0, 44);
    bench.player(20.0f, FLOOR_Y - 48.0f);
    task_create(PLAYER_LIST, turnover_create);
    for (int c = 0; c < COLUMNS; c++)
        for (int k = 0; k < STACK; k++)
            bench.place({.type = 0,
                         .params = {1, 5, -1, 0, c % 2, 7, 8, 9, 0},
                         .x = float(60 + 56 * c),
                         .y = FLOOR_Y - 40.0f * float(k + 1)});
    for (int i = 0; i < 5; i++) {
        const float x = float(40 + 120 * i);
        bench.place({.type = 16, .params = {1, 1, 1, 1, 2, 2, 1, 4}, .x = x, .y = 300.0f});
        bench.place({.type = 167, .params = {i % 2, 40, 40}, .x = x, .y = 200.0f});
        bench.place({.type = 19, .params = {2, i % 8, 2, 2}, .x = x + 40.0f, .y = 200.0f});
        bench.place({.type = 156, .params = {2, 2, 0, 1}, .x = x, .y = 100.0f});
    }
}

void BM_BlocksAndZones(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    place_room(bench);
    // The stacks settle, then every frame counts.
    bench.step(30);
    int64_t frames = 0, blocks = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.step();
        frames++;
        blocks += ObjectBench::count_made_by(gim_breakable_create);
    }
    const double allocations = double(alloc_count_stop());
    state.counters["allocations/frame"] = benchmark::Counter(allocations / double(frames));
    state.counters["blocks standing"] = benchmark::Counter(double(blocks) / double(frames));
    state.SetItemsProcessed(frames);
    bench.stop();
}

BENCHMARK(BM_BlocksAndZones)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
