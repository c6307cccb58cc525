// One frame of a room with four broken-up twin hazards, whose eight orbs wander
// the screen leaving about a hundred trail pieces, and six pulsing walls, through
// the game's frame passes on the object bench: the CPU time of a frame and the
// heap allocations it makes (there must be none). With the recording device the
// count also holds the test executor's own copies of the command stream.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "gimmicks/twin_hazard.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"

namespace {

void build_room(ObjectBench& bench)
{
    bench.player(300, 266);  // its centre within 160 px of every hazard
    for (int i = 0; i < 4; i++)
        bench.place({.type = 27,
                     .params = {i % 2, 0, 1, 1000, 2, 3, 0},
                     .x = float(200 + 160 * (i % 2)),
                     .y = float(180 + 120 * (i / 2))});
    for (int i = 0; i < 6; i++) {
        std::vector<int32_t> p(24, 0);
        p[1] = 7;
        p[4] = 40;
        p[5] = 60;
        p[7] = 1;
        p[10] = 0x80;
        p[13] = 1;  // pulsing alpha and colours
        p[14] = 5;
        p[15] = 55;
        p[16] = 3;
        p[17] = 255;
        p[18] = 2;
        p[19] = 200;
        p[20] = 1;
        p[21] = 120;
        bench.place({.type = 147, .params = p, .x = float(40 + 100 * i), .y = 400});
    }
}

void BM_Hazards(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    build_room(bench);
    for (int i = 0; i < 30; i++)
        bench.step();
    if (ObjectBench::count_made_by(gim_twin_trail_create) < 90) {
        state.SkipWithError("the hazards did not break up");
        return;
    }
    bench_frames(state, bench, [] { play_frame_counter++; });  // the walls pulse on it
    state.counters["trail pieces"] = double(ObjectBench::count_made_by(gim_twin_trail_create));
    bench.stop();
}

BENCHMARK(BM_Hazards)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(120);

}  // namespace
