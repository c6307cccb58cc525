// One frame of a room with 10 extending bars going out and back, 10 push blocks,
// 2 large push blocks and 2 trapdoors that a flag timer opens and closes, the
// real player standing on one of the bars, through the game's frame
// passes on the object bench: the CPU time of a frame and the heap allocations
// it makes (there must be none). Without a device the frame is the game's own
// work; with the recording device it also builds the command stream (whose
// recording copies are the test executor's).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "support/player_room.h"
#include "world/flags.h"

namespace {

// A bar of direction d, 1 thick, full length 6 tiles, out and back at up to 4
// pixels a frame after 10 frames, waiting 20 at each end; it clears its flag
// once out and sets it once back, so it keeps going.
BenchPlacement bar(int32_t dir, uint16_t flag, float x, float y)
{
    BenchPlacement p;
    p.type = 17;
    p.params = {0, dir, 1, 6, 10, 50, 10, 400, 20, 10, 50, 10, 400, 20, 0, 0,
                0, 0, 120, 20, 0, 0, 20, -1, 0, 0, 0, -1, 0, 0, 0};
    p.actions = {{flag, FLAG_OP_SET, 1}, {flag, FLAG_OP_SET, 0}, {flag, FLAG_OP_SET, 1}};
    p.x = x;
    p.y = y;
    return p;
}

void build_room(ObjectBench& bench)
{
    bench.show_room(std::string(64, '#').c_str(), {}, 0, 45);
    for (int i = 0; i < 10; i++) {
        const int32_t dir = i % 4;
        bench.place(bar(dir, uint16_t(110 + i), float(20 + 60 * i), float(dir == 0 ? 300 : 120 + 10 * i)));
    }
    // Placed at rest; from now on they keep going.
    for (int i = 0; i < 10; i++)
        game_flags[110 + i] = 1;
    for (int i = 0; i < 10; i++)
        bench.place({.type = 169, .params = {5, 10}, .x = float(20 + 60 * i), .y = 410});
    for (int i = 0; i < 2; i++)
        bench.place({.type = 185, .params = {1, 0, 0, 60, 40, 0, 5, 0}, .x = float(100 + 300 * i), .y = 370});
    // Flag 130 set and cleared every 40 frames: open, closed, re-armed.
    bench.place({.type = 13, .params = {0, 39}, .actions = {{130, FLAG_OP_SET, 1}, {130, FLAG_OP_SET, 0}}});
    for (int i = 0; i < 2; i++)
        bench.place({.type = 48, .params = {1, 130, 10, 0, 0}, .x = float(200 + 300 * i), .y = 200});
}

void BM_Movers(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    build_room(bench);
    Task* player = player_spawn_at(10, 240);
    for (int i = 0; i < 120; i++)
        bench.step();
    if (!player) {
        state.SkipWithError("no player");
        return;
    }
    bench_frames(state, bench);
    bench.stop();
}

BENCHMARK(BM_Movers)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
