// One frame of the seiren's room: a seiren singing its rings of eight notes (set
// singing again whenever it perches), a toujin winding up and throwing volleys
// at the player, a yowie gliding in its block of area-48 cells, a di-hong flying
// on its wave and a tobihana hopping; a weapon box sweeps the floor. Measured:
// the CPU time of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/di_hong.h"
#include "creatures/pattern.h"
#include "creatures/seiren.h"
#include "creatures/tobihana.h"
#include "creatures/toujin.h"
#include "creatures/yowie.h"
#include "render/view.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;

void keep_busy(Task* seiren)
{
    if (seiren->state == SEIREN_PERCHED) {
        seiren->state = SEIREN_SINGING;
        seiren->anim_seq = 3;
        seiren->work[SEIREN_WORK_COUNT] = 0;
    }
}

void BM_SeirenToujinRoom(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(SEIREN_SET, 18, 40, 40, 9, 0, 40);
    bench.anim_grid(YOWIE_SET, 5, 32, 32, 5, 0, 120);
    bench.anim_grid(DI_HONG_SET, 17, 40, 40, 9, 0, 160);
    bench.anim_grid(TOBIHANA_SET, 13, 40, 40, 13, 0, 240);
    bench.anim_grid(TOUJIN_SET, 21, 40, 40, 11, 0, 280);
    foreground_depth = 20;
    bench_walled_floor(bench);
    // The yowie's block: x 100..300, y 60..220.
    for (int r = 6; r < 22; r++)
        for (int c = 10; c < 30; c++)
            bench.room->cells[size_t(r) * size_t(bench.room->columns) + size_t(c)] = 48;
    bench.player(300, 392);
    Task* seiren = bench.spawn(16, seiren_create, {.ints = {0, 0, 3, LIFE, 2, 0, 3, 2}, .x = 80.0f, .y = 400.0f});
    bench.spawn(16, toujin_create, {.ints = {0, 0, 2, LIFE, 2, 0, 2, 4, 4, 2}, .x = 520.0f, .y = 400.0f});
    Task* yowie = bench.spawn(16, yowie_create, {.ints = {1, 0, 2, LIFE, 2, 0}, .x = 180.0f, .y = 120.0f});
    yowie->work[CREATURE_WORK_TIMER] = 0;
    Task* di_hong = bench.spawn(16, di_hong_create, {.ints = {1, 0, 3, LIFE, 2, 0}, .x = 340.0f, .y = 200.0f});
    di_hong->state = DI_HONG_FLYING;
    di_hong->anim_seq = 8;
    bench.spawn(16, tobihana_create, {.ints = {1, 0, 4, LIFE, 2, 0}, .x = 420.0f, .y = 400.0f});
    bench_swept_frames(bench, state, 120, 600, -300.0f, [&] { keep_busy(seiren); });
    state.counters["notes alive"] = double(ObjectBench::count_made_by(seiren_note_create));
    state.counters["toujin shots alive"] = double(ObjectBench::count_made_by(toujin_shot_create));
    bench.stop();
}

BENCHMARK(BM_SeirenToujinRoom)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
