// One frame of the rockhand's room: a satan hovering and firing its 18 turning
// waves of four shots (it is set firing again whenever it flies on), a salamander
// hidden with its three children drifting about (its hidden time held short, so
// they stay out), a rockhand creeping and lunging at the player, a sakushi
// walking and leaping, and a halpas sweeping with its shots; a weapon box sweeps
// the floor. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/halpas.h"
#include "creatures/rockhand.h"
#include "creatures/sakushi.h"
#include "creatures/salamander.h"
#include "creatures/satan.h"
#include "render/view.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;

void keep_busy(Task* satan, Task* salamander)
{
    if (satan->state == SATAN_FLYING || satan->state == SATAN_PERCHING) {
        satan->state = SATAN_FIRING;
        satan->floats[SATAN_FLOAT_FLY] = 0.0f;
    }
    if (salamander->state == SALAMANDER_HIDDEN)
        salamander->work[SALAMANDER_WORK_PHASE] = 0;
}

void BM_RockhandSatanRoom(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(ROCKHAND_SET, 5, 80, 40, 5, 0, 40);
    bench.anim_grid(SAKUSHI_SET, 10, 40, 40, 10, 0, 80);
    bench.anim_grid(SALAMANDER_SET, 25, 60, 30, 10, 0, 120);
    bench.anim_grid(HALPAS_SET, 6, 40, 40, 6, 0, 210);
    bench.anim_grid(SATAN_SET, 21, 40, 40, 10, 0, 250);
    foreground_depth = 20;
    bench_walled_floor(bench);
    bench.player(300, 392);
    // The salamander breathes its children out on its first update.
    Task* salamander = bench.spawn(16, salamander_create, {.ints = {0, 1, 2, LIFE, 2, 0, 0, LIFE, 2, 0},
                                                          .x = 420.0f, .y = 420.0f});
    salamander->state = SALAMANDER_REARING;
    salamander->work[SALAMANDER_WORK_PHASE] = 13;
    Task* satan = bench.spawn(16, satan_create, {.ints = {0, 0, 2, LIFE, 2, 0, 2, 2, 0, 0, 1}, .x = 280.0f, .y = 160.0f});
    bench.spawn(16, rockhand_create, {.ints = {1, 0, 2, LIFE, 2, 4, 2, 0}, .x = 40.0f, .y = 400.0f});
    bench.spawn(16, sakushi_create, {.ints = {0, 0, 3, LIFE, 2, 0}, .x = 500.0f, .y = 400.0f});
    Task* halpas = bench.spawn(16, halpas_create, {.ints = {1, 0, 3, LIFE, 2, 0, 3, 2}, .x = 100.0f, .y = 80.0f});
    halpas->work[HALPAS_WORK_SHOT_TIMER] = 170;
    bench_swept_frames(bench, state, 120, 600, -300.0f, [&] { keep_busy(satan, salamander); });
    state.counters["satan shots alive"] = double(ObjectBench::count_made_by(satan_shot_create));
    state.counters["children alive"] = double(ObjectBench::count_made_by(salamander_child_create));
    state.counters["halpas shots alive"] = double(ObjectBench::count_made_by(halpas_shot_create));
    bench.stop();
}

BENCHMARK(BM_RockhandSatanRoom)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
