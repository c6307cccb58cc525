// One frame with the six casters walking, gliding and casting on a screen with a
// ledge, a black mage's full chain of seven orbs swinging after the player, a
// white mage's beam (made again whenever the last one has faded) and ten of the
// witch's last-stage bolts bouncing between the walls for good. Measured: the
// CPU time of a frame and the heap allocations it makes (there must be none).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/caster.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"

namespace {

constexpr int16_t LIST = 16;
constexpr int WITCH_SHOTS = 10;

// A caster stand-in that holds still: the chain's and the beam's leader.
void holder_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    t->life = 1;
    for (int& w : t->work)
        w = 0;
    for (float& f : t->floats)
        f = 0.0f;
}

void BM_Casters(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    for (uint16_t set : {MAGE_SET, SORCERESS_SET, DRUID_SET, WITCH_SET})
        bench.anim_grid(set, 21, 32, 40, 21);
    for (uint16_t set : {WHITEMAGE_SET, BLACKMAGE_SET})
        bench.anim_grid(set, 8, 40, 50, 8, 0, 40);
    foreground_depth = 20;
    std::string picture = "\n";
    for (int row = 20; row <= 47; row++) {
        std::string line(64, '.');
        line[0] = line[1] = line[62] = line[63] = '#';
        if (row == 28 || row == 29)
            for (int c = 40; c < 56; c++)
                line[size_t(c)] = '#';
        if (row >= 44)
            line.assign(64, '#');
        picture += line + "\n";
    }
    bench.show_room(picture.c_str(), {}, 0, 20);
    bench.player(300, 392);
    // Life for the whole run; casts often, volleys of two.
    for (int32_t v = 0; v < 6; v++)
        bench.spawn(LIST, mage_create,
                    {.ints = {v % 2, v, 0, 1, 30000, 1, 0, 20, 2, 4, 1, 1, 1, 1, 1, 1, 40, 30, 200},
                     .x = 60.0f + 90.0f * float(v),
                     .y = 400.0f});
    Task* caster = bench.create(10, holder_create);
    caster->x = 100;
    caster->y = 200;
    caster->floats[MAGE_FLOAT_AIM] = 30.0f;
    caster->work[MAGE_WORK_AIM] = 30;
    bench.spawn(LIST, mage_shot_create, {.ints = {MAGE_SHOT_CHAIN, 1, 1}, .ptrs = {caster}, .x = 120, .y = 220});
    Task* beam_caster = bench.create(10, holder_create);
    beam_caster->x = 500;
    beam_caster->y = 100;
    for (int i = 0; i < WITCH_SHOTS; i++)
        bench.spawn(LIST, mage_shot_create,
                    {.ints = {MAGE_SHOT_WITCH_LAST, 30 + 29 * i, 2, 1, 30000}, .x = 100.0f + 40.0f * float(i), .y = 300});
    // The chain's links appear one after another: all seven orbs before the count.
    for (int i = 0; i < 200; i++)
        bench.step();
    // Made before the count: a new beam's arguments allocate nothing in the frame.
    const BenchArgs beam_args = {.ints = {MAGE_SHOT_BEAM, 0, 0, 0, 0, 1}, .ptrs = {beam_caster}, .x = 520, .y = 120};
    bench.strikes.reserve(256);
    TaskRef ray;
    bench_frames(state, bench, [&] {
        if (!ray.alive())
            ray = TaskRef(bench.spawn(LIST, mage_shot_create, beam_args));
        bench.strikes.clear();
    });
    state.counters["chain orbs"] = double(ObjectBench::count_made_by(blackmage_chain_link_create) + 1);
    state.counters["spells alive"] = double(ObjectBench::count_made_by(mage_shot_create));
    bench.stop();
}

BENCHMARK(BM_Casters)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
