// One frame of an anubis channelling without end, its orb hunting the player and
// draining it, beside an ugallu dashing to and fro across the screen with twelve
// flames riding its body. Measured: the CPU time of a frame and the heap
// allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/anubis.h"
#include "creatures/pattern.h"
#include "creatures/ugallu.h"
#include "player/player_hazard.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"

namespace {

// Sequences of six keys with the parts each creature reads in every key.
MddFileDesc model_set(std::initializer_list<uint8_t> parts, int sequences, int cells)
{
    MddFileDesc d;
    for (int i = 0; i < cells; i++)
        d.cells.push_back({int16_t(20 * (i % 40)), 0, 20, 20, {}});
    MddKeySpec key{4, 4, {}};
    for (uint8_t id : parts)
        key.parts.push_back({uint16_t(id % cells), id, int16_t(10 * id), int16_t(5 * id), 0});
    for (int s = 0; s < sequences; s++)
        d.sequences.push_back({true, {key, key, key, key, key, key}});
    return d;
}

void BM_AnubisUgallu(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(ANUBIS_SET, model_set({0, 2, 10, 11, 12, 13, 14, 15, 16, 20}, 14, 24));
    bench.anim_set(UGALLU_SET, model_set({0, 1, 2, 7, 11, 12, 13, 14}, 16, 23));
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(40, 392);
    bench.player_stand_in()->life = 1 << 30;  // the orb drains it all run long
    // Life enough for the whole run; an orb of level 1 draining 1 every 30 frames.
    Task* anubis = bench.spawn(16, anubis_create,
                               {.ints = {0, 0, 2, 30000, 1, 1, 0, 1, 30, 1, 60, 1, 1}, .x = 340.0f, .y = 200.0f});
    // Crossings without end: the dash never turns back.
    Task* ugallu = bench.spawn(16, ugallu_create,
                               {.ints = {0, 0, 2, 30000, 0, 1, 0, 1, 30000}, .x = 220.0f, .y = 180.0f});
    auto each = [anubis, ugallu] {
        if (anubis->state == ANUBIS_CHANNELLING)
            anubis->work[ANUBIS_WORK_STEP] = 0;  // the cast goes on
        if (ugallu->state == UGALLU_HOVERING)
            ugallu->work[UGALLU_WORK_HOVER] = 1 << 20;
    };
    for (int i = 0; i < 400 && anubis->state != ANUBIS_CHANNELLING; i++) {
        each();
        bench.step();
    }
    // The ugallu sent into its charge, its dash under way, one more flame for twelve.
    for (int i = 0; i < 300 && ugallu->state != UGALLU_DASHING; i++) {
        if (ugallu->state == UGALLU_HOVERING)
            ugallu->sprite.corner_colours[0][2] = 251;
        if (ugallu->state == UGALLU_HOVERING || ugallu->state == UGALLU_PERCHED)
            ugallu->state = UGALLU_CHARGING;
        each();
        bench.step();
    }
    for (int i = 0; i < 40; i++) {
        each();
        bench.step();
    }
    ugallu_spawn_flames(ugallu, 0);
    // The player held on the orb: its drain runs all along.
    Task* orb = ObjectBench::only(anubis_orb_create);
    auto held_on_orb = [&bench, orb, each] {
        each();
        if (orb)
            bench.player_move(orb->x - 20.0f, orb->y - 24.0f);
    };
    held_on_orb();
    bench.step();
    bench_frames(state, bench, held_on_orb);
    state.counters["orbs alive"] = double(ObjectBench::count_made_by(anubis_orb_create));
    state.counters["hazards alive"] = double(ObjectBench::count_made_by(player_hazard_create));
    state.counters["flames alive"] = double(ObjectBench::count_made_by(ugallu_flame_create));
    state.counters["ugallu dashing"] = double(ugallu->state == UGALLU_DASHING);
    bench.stop();
}

BENCHMARK(BM_AnubisUgallu)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
