// One frame of a room with 10 sliding blocks going out and back (five pictures,
// five windows of the room's tiles) while 10 struck wall panels open one after
// another (their glows, swinging panels and wipes), through the game's frame
// passes on the object bench: the CPU time of a frame and the heap allocations it
// makes (there must be none). Without a device the frame is the game's own work;
// with the recording device it also builds the command stream.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/flags.h"

namespace {

constexpr int BLOCKS = 10, PANELS = 10;
constexpr int PANEL_EVERY = 80;  // frames between two panels' openings
constexpr uint16_t SLIDE_FLAG = 130, PANEL_FLAG = 140;

// A block sliding 60 px in direction d with shakes of 4 px, speeding up to 3 px a
// frame with a sound every 8 frames; it clears its flag once out and sets it once
// back, so it keeps going.
BenchPlacement block(int32_t dir, int32_t kind, uint16_t flag, float x, float y)
{
    BenchPlacement p;
    p.type = 10;
    p.params = {0, dir, dir % 2, 60, 400, 50, 10, 300, 400, 400, 50, 10, 300, 400, 0, kind,
                0, 0, 0, 40, 40, 60, 7, 100, 0x40, 0, 61, 7, 100, 0x40, 0};
    p.actions = {{flag, FLAG_OP_SET, 1}, {flag, FLAG_OP_SET, 0}, {flag, FLAG_OP_SET, 1}};
    p.x = x;
    p.y = y;
    return p;
}

void build_room(ObjectBench& bench, std::vector<uint16_t>& tiles)
{
    bench.show_room(std::string(64, '#').c_str(), {}, 0, 45);
    tiles.assign(size_t(bench.room->layer.width) * bench.room->layer.height, 5 | 0x800);
    bench.room->layer.tiles = tiles.data();
    for (int i = 0; i < BLOCKS; i++) {
        const uint16_t flag = uint16_t(SLIDE_FLAG + i);
        bench.place(block(i % 4, i < 5 ? 0 : 4, flag, float(100 + 40 * i), float(100 + 20 * (i % 3))));
        game_flags[flag] = 1;
    }
    for (int i = 0; i < PANELS; i++) {
        const uint16_t flag = uint16_t(PANEL_FLAG + i);
        bench.place({.type = 45,
                     .actions = {{flag, FLAG_OP_SET, 1}, {flag, FLAG_OP_SET, 1}, {flag, FLAG_OP_SET, 1}},
                     .x = float(40 + 50 * i),
                     .y = 390});
    }
}

void BM_Slides(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    std::vector<uint16_t> tiles;
    build_room(bench, tiles);
    for (int i = 0; i < 60; i++)
        bench.step();
    bench.sounds.reserve(256);
    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        if (frames % PANEL_EVERY == 0 && frames / PANEL_EVERY < PANELS)
            game_flags[PANEL_FLAG + frames / PANEL_EVERY] = 1;
        bench.sounds.clear();
        bench.step();
        frames++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(frames));
    state.SetItemsProcessed(frames);
    bench.room->layer.tiles = nullptr;
    bench.stop();
}

BENCHMARK(BM_Slides)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("device")
    ->Iterations(PANELS * PANEL_EVERY)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
