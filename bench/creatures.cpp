// One frame with 100 walkers on one screen (half leucrocotas, half walking sheet
// creatures) through the game's frame passes on the object bench: they walk a
// floor and two ledges, turn at walls, ledges and the screen's sides, and a
// weapon box sweeping the floor strikes, sparks and defeats them, the fallen
// replaced so that 100 always walk. Measured: the CPU time of a frame and the heap
// allocations it makes (there must be none). Without a device the frame is the
// game's own work; with the recording device it also builds the command stream
// (whose recording copies are the test executor's, not counted).
#include <string>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/sheet_walker.h"
#include "creatures/leucrocota.h"
#include "creatures/pattern.h"
#include "effects/sparks.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

constexpr int WALKERS = 100;

// Walkers spread over the floor and the two ledges, facing both ways; made as a
// parent makes a child (the bench's own spawn takes its arguments in a vector).
void top_up(int& made)
{
    static const float ground[3] = {440.0f, 300.0f, 200.0f};  // floor, low ledge, high ledge
    static const float span[3][2] = {{20.0f, 600.0f}, {100.0f, 310.0f}, {340.0f, 540.0f}};
    int n = ObjectBench::count_made_by(leucrocota_create) + ObjectBench::count_made_by(creature1_create);
    for (; n < WALKERS; n++, made++) {
        const int level = made % 3;
        const float x = span[level][0] + float(made * 37 % int(span[level][1] - span[level][0] - 60.0f));
        const bool leucrocota = made % 2 != 0;
        task_push_int(made % 4 < 2);  // facing
        task_push_int(0);             // no drop
        task_push_int(made % 6);      // strength
        task_push_int(leucrocota ? 3 : 2);  // life, or the contact damage
        task_push_int(2);
        task_push_int(0);
        creature_spawn_at(x, ground[level] - (leucrocota ? 20.0f : 40.0f));
        slot_spawn(16, leucrocota ? leucrocota_create : creature1_create);
    }
}

void BM_Walkers(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(LEUCROCOTA_SET, 10, 60, 20, 10, 0, 40);
    foreground_depth = 20;
    // Walls at both sides, a high ledge on the right at y 200, a low one on the left
    // at y 300, and the floor at y 440 (rows 20 to 44 of the first screen).
    std::string picture = "\n";
    for (int row = 20; row <= 44; row++) {
        std::string line(64, '.');
        line[0] = line[1] = line[62] = line[63] = '#';
        for (int c = 0; c < 64; c++)
            if (row == 44 || (row == 20 && c >= 34 && c < 54) || (row == 30 && c >= 10 && c < 31))
                line[size_t(c)] = '#';
        picture += line + "\n";
    }
    bench.show_room(picture.c_str(), {}, 0, 20);
    bench.player(300, 392);
    int made = 0;
    int64_t frames = 0;
    // A sweep along the floor: a new attack id every 8 frames.
    auto sweep = [&] {
        // The logs of the sound tap and the stand-in's blows are the bench's: kept
        // from growing, they allocate nothing.
        bench.sounds.clear();
        bench.strikes.clear();
        bench.player_boxes.clear();
        const float x = float(frames * 7 % 560) - 300.0f;
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, x, 30, 80, 20, 1, int32_t(1000 + frames / 8),
                                      BENCH_ATTR_MAIN_WEAPON});
    };
    // Sixty frames to mix the walkers' states, then every frame counts.
    for (int i = 0; i < 60; i++, frames++) {
        top_up(made);
        sweep();
        bench.step();
    }
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        top_up(made);
        sweep();
        bench.step();
        frames++;
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["walkers made/frame"] = benchmark::Counter(double(made - WALKERS) / double(frames));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Walkers)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
