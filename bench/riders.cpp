// One frame of a room with 10 moving panels, 5 tumbling blocks and 5 rafts on a
// pool, the real player riding one of the panels up and down, through the
// game's frame passes on the object bench: the CPU time of a frame and the heap
// allocations it makes (there must be none). Without a device the frame is the
// game's own work; with the recording device it also builds the command stream
// (whose recording copies are the test executor's).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "gimmicks/moving_panel.h"
#include "player/player.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "support/player_room.h"

namespace {

constexpr uint8_t WATER = 5;

// A panel's placement parameters: a picture and box 80 x 20, limits from (left,
// top) over (range_x, range_y), turning at them.
std::vector<int32_t> panel(int32_t left, int32_t top, int32_t range_x, int32_t range_y, int32_t direction,
                           int32_t speed)
{
    return {0, 20, 20, 80, 20, 10, 0, 60, 20, left, top, range_x, range_y, direction, 1, 0, 0, speed};
}

void build_room(ObjectBench& bench)
{
    // A floor to x 400 at y 450, a pool from x 400 whose surface is at y 350.
    bench.show_room(std::string(40, '#').c_str(), {}, 0, 45);
    std::string pool;
    for (int r = 35; r < 48; r++)
        pool += std::string(24, '~') + "\n";
    bench.show_room(pool.c_str(), {{'~', WATER}}, 40, 35);

    // The ridden panel rises and sinks between y 200 and 430 at x 320.
    bench.place({.type = 12, .params = panel(320, 200, 70, 250, 270, 150), .x = 320, .y = 430});
    for (int i = 0; i < 5; i++) {
        const float y = float(30 + 40 * i);
        bench.place({.type = 12, .params = panel(0, 0, 640, 480, i % 2 ? 0 : 180, 100 + 50 * i), .x = float(60 + 90 * i),
                     .y = y});
    }
    for (int i = 0; i < 4; i++)
        bench.place({.type = 12, .params = panel(0, 60, 640, 300, i % 2 ? 90 : 270, 100 + 25 * i),
                     .x = float(440 + 45 * i), .y = float(80 + 40 * i)});
    for (int i = 0; i < 5; i++)
        bench.place({.type = 172, .params = {0}, .x = float(20 + 60 * i), .y = 410});
    for (int i = 0; i < 5; i++)
        bench.place({.type = 168, .params = {i * 3, 2 + i}, .x = float(400 + 45 * i), .y = 340});
}

void BM_Riders(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    build_room(bench);
    Task* player = player_spawn_at(330, 370);
    // Long enough to land on the panel and mix the panels' bounces and rests.
    for (int i = 0; i < 120; i++)
        bench.step();
    if (!player || !player->ptrs[0] || static_cast<Task*>(player->ptrs[0])->create_fn != gim_moving_panel_create) {
        state.SkipWithError("the player does not ride the panel");
        return;
    }
    bench_frames(state, bench);
    state.counters["riding"] = benchmark::Counter(player->ptrs[0] ? 1.0 : 0.0);
    bench.stop();
}

BENCHMARK(BM_Riders)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
