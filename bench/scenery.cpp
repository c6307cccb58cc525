// Frames of a room with two ambient particle objects (56 motes drifting in view
// with their trails) and a quake whose cycles shake the screen and drop rocks
// from a ceiling onto a floor, through the game's frame passes on the object
// bench: the CPU time of a frame and the heap allocations it makes (there must
// be none).
#include <benchmark/benchmark.h>

#include <string>

#include "core/task.h"
#include "gimmicks/ambient.h"
#include "gimmicks/quake.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"

namespace {

void place_room(ObjectBench& bench)
{
    // A ceiling three cells deep at the top of each screen row, a floor at the bottom.
    std::string picture = "\n";
    for (int row = 0; row < 96; row++) {
        const int r = row % 48;
        picture += std::string(128, r <= 2 || r >= 45 ? '#' : '.') + "\n";
    }
    bench.show_room(picture.c_str());
    // The motes fill the area from room pixel (640, 480): the view looks there.
    bench.scroll_to(640.0f, 480.0f);
    bench.place({.type = 174, .params = {0}});
    bench.place({.type = 174, .params = {2}});
    bench.place({.type = 199, .params = {0, 0}});
    // The first quiet spell cut short: the quake and its rocks fall inside the frames measured.
    bench.step();
    ObjectBench::only(gim_quake_create)->work[GIM_QUAKE_WORK_COUNTDOWN] = 10;
}

void BM_MotesAndQuake(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0, .seed = 7})) {
        state.SkipWithError("no bench");
        return;
    }
    place_room(bench);
    int64_t frames = 0, motes = 0, rocks = 0;
    // The bench's own log of sound requests is not the game's: room made beforehand.
    bench.sounds.reserve(1u << 16);
    alloc_count_start();
    for (auto _ : state) {
        bench.step();
        frames++;
        motes += ObjectBench::count_made_by(gim_ambient_particle_create);
        rocks += ObjectBench::count_made_by(gim_falling_rock_create);
    }
    const double allocations = double(alloc_count_stop());
    state.counters["allocations/frame"] = benchmark::Counter(allocations / double(frames));
    state.counters["motes"] = benchmark::Counter(double(motes) / double(frames));
    state.counters["rocks"] = benchmark::Counter(double(rocks) / double(frames));
    state.SetItemsProcessed(frames);
    bench.stop();
}

// 120 frames: a quiet spell of at most 262 or 465 frames may still run, so the
// longer run also covers whole quakes.
BENCHMARK(BM_MotesAndQuake)->Arg(0)->Arg(1)->ArgName("device")->Iterations(120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MotesAndQuake)->Arg(0)->ArgName("device")->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
