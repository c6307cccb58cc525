// One frame with four cait-siths riding their balls over a floor with a wall,
// four garudas patrolling above the player and diving at it with their four
// afterimages each, and four falling scenery pieces, each replaced by a new one
// once it has shattered, so that four are always in the air or on the floor.
// Measured: the CPU time of a frame and the heap allocations it makes (there
// must be none).
#include <string>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/cait_sith.h"
#include "creatures/falling_scenery.h"
#include "creatures/garuda.h"
#include "creatures/pattern.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "render/view.h"
#include "world/slot.h"

namespace {

constexpr int EACH = 4;

// A 40 x 40 piece of the second area picture dropped from the top: it falls at
// 0.5 to 6, turning to 30 degrees, lies 10 frames and shatters after 10 more.
void top_up_pieces(int& made)
{
    static const int32_t params[25] = {0, 0, 40, 40, 0, 50, 600, 10, 180, 30, 10, 3, 1, 0, 0, 0, 40, 40, -1, -1,
                                       0, 2, 0, 1, 1};
    for (int n = ObjectBench::count_made_by(creature154_create); n < EACH; n++, made++) {
        for (int32_t p : params)
            task_push_int(p);
        creature_spawn_at(float(120 + 110 * (made % EACH)), 20.0f);
        slot_spawn(4, creature154_create);
    }
}

void BM_CatsGarudasPieces(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(CAIT_SITH_SET, 16, 40, 40, 16, 0, 80);
    bench.anim_grid(GARUDA_SET, 15, 48, 48, 15, 0, 120);
    foreground_depth = 20;
    // Walls at both sides, a low wall the balls meet at x 440, the floor at y 440.
    const std::string picture =
        bench_walled_floor([](int row, int column) { return row >= 38 && (column == 44 || column == 45); });
    bench.show_room(picture.c_str(), {}, 0, 20);
    bench.player(40, 0);
    // Cats riding from the start, garudas of level 3 above the player; life
    // enough for the whole run.
    for (int i = 0; i < EACH; i++) {
        bench.spawn(16, cait_sith_create,
                    {.ints = {0, i % 2, 2, 0, 30000, 2, 0, 30000, 2}, .x = 60.0f + 90.0f * float(i), .y = 400.0f});
        bench.spawn(16, garuda_create,
                    {.ints = {i % 2, 0, 3, 30000, 2, 3, 0}, .x = 80.0f + 140.0f * float(i), .y = 80.0f});
    }
    bench.player_move(300, 392);
    int made = 0;
    // Long enough for every garuda to have dived once.
    for (int i = 0; i < 400; i++) {
        top_up_pieces(made);
        bench.step();
    }
    bench_frames(state, bench, [&] { top_up_pieces(made); });
    state.counters["pieces made"] = double(made);
    bench.stop();
}

BENCHMARK(BM_CatsGarudasPieces)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
