// One frame of an ushumgallu lunging without pause (its fireballs streaming down
// the screen), with one of its homing orbs and one of its bombs always out: a new
// orb launched as soon as the last has gone, a new bomb charging on the tail as
// soon as the last has marked its column. Measured: the CPU time of a frame and
// the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/ushumgallu.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/flags.h"
#include "world/slot.h"

namespace {

constexpr uint16_t COLUMN_FLAG = 3160;

// Sets 164, 165 and 201: six families of five keys, the parts the creature reads
// (armour, head, tail tip) in every key.
MddFileDesc model_set(uint16_t set)
{
    MddFileDesc d;
    for (int i = 0; i < 35; i++)
        d.cells.push_back({int16_t(10 * (i % 40)), 0, 10, 10, {}});
    d.cells[USHUMGALLU_CELL_FIREBALL] = {0, 100, 118, 118, {}};
    d.cells[USHUMGALLU_CELL_CHARGE] = {120, 100, 60, 60, {}};
    MddKeySpec key{4, 4, {}};
    if (set == USHUMGALLU_SET_BODY)
        for (uint8_t id : {0, 1, 2, 3, 10, 13})
            key.parts.push_back({id, id, int16_t(40 * (id % 7)), 20, 0});
    else if (set == USHUMGALLU_SET_HEAD)
        key.parts.push_back({5, 5, -60, 40, 120});
    else
        for (uint8_t id = 2; id <= 7; id++)
            key.parts.push_back({id, id, int16_t(200 + 10 * id), 40, 0});
    for (int s = 0; s < 6; s++)
        d.sequences.push_back({true, {key, key, key, key, key}});
    return d;
}

// A new orb, launched at once, when none is out.
void top_up_orb(Task* creature)
{
    if (ObjectBench::count_made_by(ushumgallu_orb_create) > 0)
        return;
    task_push_ptr(creature);
    for (int32_t v : {0, 1, 30000, 1})
        task_push_int(v);
    creature_spawn_at(creature->x, creature->y + 100.0f);
    Task* orb = slot_spawn(creature->list, ushumgallu_orb_create);
    if (!creature_made(orb))
        return;
    orb->state = USHUMGALLU_ORB_FLYING;
    orb->post_update_fn = ushumgallu_orb_post_update;
    orb->floats[USHUMGALLU_SHOT_FLOAT_SCALE] = 1.0f;
    for (auto& c : orb->sprite.corner_colours)
        c[3] = 255;
}

void BM_Ushumgallu(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    for (uint16_t set : {USHUMGALLU_SET_BODY, USHUMGALLU_SET_HEAD, USHUMGALLU_SET_TAIL})
        bench.anim_set(set, model_set(set));
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    // Life enough for the whole run; fireballs of speed 0, bombs of life enough.
    Task* t = bench.spawn(16, ushumgallu_create,
                          {.ints = {0, 0, 2, 30000, 0, 1, 0, 1, 1, 30000, 1, 0, 30000, 1, COLUMN_FLAG},
                           .x = 200.0f, .y = 40.0f});
    auto each = [t] {
        if (t->state == USHUMGALLU_STATION)
            ushumgallu_start_bite(t, static_cast<AnimInstance*>(t->ptrs[USHUMGALLU_PTR_HEAD]));
        if (t->state == USHUMGALLU_LUNGING && ObjectBench::count_made_by(ushumgallu_bomb_create) == 0) {
            ushumgallu_fire_bomb(nullptr, t);  // charging from the tail all the same
            t->state = USHUMGALLU_LUNGING;  // lunging on while the bomb charges
        }
        top_up_orb(t);
        flag_clear_range(COLUMN_FLAG, COLUMN_FLAG + USHUMGALLU_COLUMNS);
    };
    for (int i = 0; i < 400; i++) {
        each();
        bench.step();
    }
    bench_frames(state, bench, each);
    state.counters["fireballs alive"] = double(ObjectBench::count_made_by(ushumgallu_breath_create));
    state.counters["orbs alive"] = double(ObjectBench::count_made_by(ushumgallu_orb_create));
    state.counters["bombs alive"] = double(ObjectBench::count_made_by(ushumgallu_bomb_create));
    bench.stop();
}

BENCHMARK(BM_Ushumgallu)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
