// One frame with 30 ceiling flyers, 30 black dogs and 10 hanumans on one screen
// through the game's frame passes on the object bench: flyers hang under the
// ceiling, drop and fly; dogs run the floor, skid at the screen's sides and leap
// its pits; hanumans throw a burst and a chain at the player every few frames. A
// weapon box sweeping the floor strikes and defeats them, the fallen replaced.
// Measured: the CPU time of a frame and the heap allocations it makes (there
// must be none). Without a device the frame is the game's own work; with the
// recording device it also builds the command stream.
#include <string>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/blackdog.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/hanuman.h"
#include "creatures/pattern.h"
#include "effects/sparks.h"
#include "render/view.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "world/slot.h"

namespace {

constexpr int FLYERS = 30, DOGS = 30, HANUMANS = 10;

// Tops each kind up to its number, spread over the screen; made as a parent
// makes a child (the bench's own spawn takes its arguments in a vector).
void top_up(int& made)
{
    for (int n = ObjectBench::count_made_by(creature2_create); n < FLYERS; n++, made++) {
        task_push_int(made % 3 == 0);  // a third start flying
        task_push_int(0);
        task_push_int(0);
        task_push_int(made % 2);  // fast
        task_push_int(2);
        creature_spawn_at(float(40 + made * 53 % 520), 100.0f);
        slot_spawn(16, creature2_create);
    }
    for (int n = ObjectBench::count_made_by(blackdog_create); n < DOGS; n++, made++) {
        for (int32_t v : {made % 2, 0, made % 4, 2, 2, 0})
            task_push_int(v);
        creature_spawn_at(float(30 + made * 37 % 560), 400.0f);
        slot_spawn(16, blackdog_create);
    }
    for (int n = ObjectBench::count_made_by(hanuman_create); n < HANUMANS; n++, made++) {
        for (int32_t v : {made % 2, 0, 7, 3, 2, 0, 2})
            task_push_int(v);
        creature_spawn_at(float(30 + made * 41 % 560), 400.0f);
        slot_spawn(16, hanuman_create);
    }
}

// Every hanuman checks for a throw on its next update.
void provoke()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == hanuman_create && task_pool[i].state == 0)
            task_pool[i].work[HANUMAN_WORK_WALKED] = 120;
}

void BM_Fighters(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(BLACKDOG_SET, 9, 48, 26, 9, 0, 60);
    bench.anim_grid(HANUMAN_SET, 24, 40, 44, 8, 0, 90);
    foreground_depth = 20;
    // A ceiling over rows 0..9, walls at both sides, the floor at y 440 with two
    // pits of 60 pixels the dogs leap.
    std::string picture = "\n";
    for (int row = 0; row <= 47; row++) {
        std::string line(64, '.');
        for (int c = 0; c < 64; c++)
            if (row < 10 || c < 2 || c > 61 || (row >= 44 && !((c >= 18 && c < 24) || (c >= 40 && c < 46))))
                line[size_t(c)] = '#';
        picture += line + "\n";
    }
    bench.show_room(picture.c_str(), {}, 0, 0);
    bench.player(300, 392);
    int made = 0;
    int64_t frames = 0;
    auto sweep = [&] {
        // The bench's logs, kept from growing, allocate nothing.
        bench.sounds.clear();
        bench.strikes.clear();
        bench.player_boxes.clear();
        const float x = float(frames * 7 % 560) - 300.0f;
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, x, -250, 80, 300, 1, int32_t(1000 + frames / 8),
                                      BENCH_ATTR_MAIN_WEAPON});
    };
    for (int i = 0; i < 60; i++, frames++) {
        top_up(made);
        provoke();
        sweep();
        bench.step();
    }
    // Room for the busiest frame's logs, so that the bench's own bookkeeping
    // allocates nothing while counting.
    bench.sounds.reserve(1024);
    bench.strikes.reserve(256);
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        top_up(made);
        provoke();
        sweep();
        bench.step();
        frames++;
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["made/frame"] = benchmark::Counter(double(made - FLYERS - DOGS - HANUMANS) / double(frames));
    state.counters["chain links"] = benchmark::Counter(double(ObjectBench::count_made_by(hanuman_chain_create)));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Fighters)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(60);

}  // namespace
