// One frame with chi-you throwing (the player holds every sub-weapon it copies,
// and item 47), one of its bombs' explosions at its full 13 particles (a new one
// as soon as the last has ended), and a rolling ball rolling along the floor
// throwing its glow sparks (a new one as soon as the last has left). Measured:
// the CPU time of a frame and the heap allocations it makes (there must be none:
// the explosion's particle pool comes from the game's heap arena).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/chi_you.h"
#include "creatures/pattern.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/slot.h"

namespace {

// Set 125: the thirteen parts in four keys of every sequence, the hands apart.
MddFileDesc chi_you_set()
{
    constexpr struct {
        uint8_t id;
        int16_t x, y;
    } parts[] = {{0, 150, 110}, {1, 150, 160}, {2, 146, 58},  {5, 60, 110},  {8, 62, 112},
                 {11, 64, 130}, {14, 64, 190}, {17, 66, 108}, {21, 70, 80},  {22, 90, 120},
                 {23, 176, 206}, {25, 110, 100}, {26, 124, 206}};
    MddFileDesc d;
    for (int i = 0; i < 43; i++)
        d.cells.push_back({int16_t(20 * (i % 20)), int16_t(20 * (i / 20)), 20, 20, {}});
    for (int s = 0; s < 11; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 4; k++) {
            MddKeySpec key{2, 4, {}};
            for (const auto& p : parts)
                key.parts.push_back({p.id, p.id, p.x, p.y, uint16_t(k * 10)});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// A bomb's explosion at the floor, while none is alive.
void top_up_explosion()
{
    if (ObjectBench::count_made_by(chi_you_bomb_explosion_create) > 0)
        return;
    creature_spawn_at(200.0f, 430.0f);
    task_push_int(0);
    slot_spawn(16, chi_you_bomb_explosion_create);
}

// A rolling ball let go at the right on the floor, while none is alive.
void top_up_ball()
{
    if (ObjectBench::count_made_by(chi_you_roll_ball_create) > 0)
        return;
    task_push_int(11);
    task_push_int(2);
    task_push_ptr(nullptr);
    creature_spawn_at(560.0f, 434.0f);
    Task* ball = slot_spawn(16, chi_you_roll_ball_create);
    if (creature_made(ball))
        ball->state = 2;
}

void BM_ChiYouThrowsExplosionBall(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(CHI_YOU_SET, chi_you_set());
    bench.anim_grid(SUBWEAPON_ANIM_SET, 16, 18, 18, 8);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);
    for (int item : {8, 9, 12, 13, 15, int(SUBWEAPON_ITEM_POWER)})
        bench.own(item);
    // Level 2, life enough for the whole run, the guard's threshold out of reach.
    bench.spawn(16, chi_you_create,
                {.ints = {2, 1, 2, 30000, 2, 7, 2, 2, 2, 2, 2, 2, 30000}, .x = 380.0f, .y = 200.0f});
    int64_t sparks = 0, frames = 0;
    auto each = [&] {
        top_up_explosion();
        top_up_ball();
        sparks += ObjectBench::count_made_by(fx_glow_particle_create);
        frames++;
    };
    // Long enough for the throws to come and the sparks to fill the floor.
    for (int i = 0; i < 600; i++) {
        each();
        bench.step();
    }
    sparks = frames = 0;
    bench_frames(state, bench, each);
    state.counters["thrown alive"] =
        double(ObjectBench::count_made_by(chi_you_arc_blade_create) + ObjectBench::count_made_by(chi_you_spin_blade_create) +
               ObjectBench::count_made_by(chi_you_bomb_create) + ObjectBench::count_made_by(chi_you_return_blade_create));
    state.counters["glow sparks a frame"] = double(sparks) / double(frames);
    bench.stop();
}

BENCHMARK(BM_ChiYouThrowsExplosionBall)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
