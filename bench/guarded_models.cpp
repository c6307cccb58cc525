// One frame with a hekaton whose hands fly off at once (level 5: four flying
// hands and their afterimages, a new set as soon as the last has gone), a
// kamaitachi appearing beside the player, dashing and throwing (three sickles
// kept circling), and a kuusarikku
// in flight. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/hekaton.h"
#include "creatures/kamaitachi.h"
#include "creatures/kuusarikku.h"
#include "creatures/pattern.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/slot.h"

namespace {

// A set of `sequences` sequences of `keys` keys showing parts 0..`parts`-1, with
// `cells` cells of 32 x 32.
MddFileDesc model(int cells, int sequences, int keys, int parts)
{
    MddFileDesc d;
    for (int i = 0; i < cells; i++)
        d.cells.push_back({int16_t(36 * (i % 20)), int16_t(200 + 36 * (i / 20)), 32, 32, {}});
    for (int s = 0; s < sequences; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys; k++) {
            MddKeySpec key{4, 4, {}};
            for (int p = 0; p < parts; p++)
                key.parts.push_back({uint16_t(p % cells), uint8_t(p), int16_t(50 + p), int16_t(70), 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// Three sickles of level 4 circling from (400, 260) whenever none is left: the
// kamaitachi throws only when the player stands near where it appears.
void top_up_sickles()
{
    if (ObjectBench::count_made_by(kamaitachi_sickle_create) > 0)
        return;
    for (int32_t a : {180, 270, 0}) {
        for (int32_t v : {1, a, 4, 2})
            task_push_int(v);
        creature_spawn_at(400.0f, 260.0f);
        slot_spawn(16, kamaitachi_sickle_create);
    }
}

void BM_GuardedModels(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(HEKATON_SET_BODY, model(15, 1, 2, 2));
    bench.anim_set(HEKATON_SET_HANDS, model(2, 1, 2, 2));
    bench.anim_set(KAMAITACHI_SET_BODY, model(21, 10, 4, 3));
    bench.anim_set(KAMAITACHI_SET_WIPE, model(1, 4, 7, 1));
    bench.anim_set(KUUSARIKKU_SET, model(13, 12, 6, 13));
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(480, 392);
    // Life enough for the whole run.
    bench.spawn(16, hekaton_create, {.ints = {0, 1, 2, 30000, 2, 0, 5, 30000, 2}, .x = 250, .y = 100});
    bench.spawn(16, kamaitachi_create, {.ints = {0, 1, 8, 30000, 2, 2, 0, 4, 2}, .x = 300, .y = 200});
    Task* beast = bench.spawn(16, kuusarikku_create, {.ints = {0, 1, 6, 30000, 2, 0, 0, 3}, .x = 100, .y = 340});
    // The beast's first walking frame may wind up (its idle wait is 0): wait for its flight.
    for (int i = 0; i < 2000 && beast->state != KUUSARIKKU_FLYING; i++)
        bench.step();
    for (int i = 0; i < 200; i++) {
        top_up_sickles();
        bench.step();
    }
    bench_frames(state, bench, [] { top_up_sickles(); });
    state.counters["hands alive"] = double(ObjectBench::count_made_by(hekaton_hand_create));
    state.counters["afterimages alive"] = double(ObjectBench::count_made_by(hekaton_afterimage_create));
    state.counters["sickles alive"] = double(ObjectBench::count_made_by(kamaitachi_sickle_create));
    state.counters["beast flying"] = double(beast->state == KUUSARIKKU_FLYING);
    bench.stop();
}

BENCHMARK(BM_GuardedModels)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
