// One frame with tai-sui, its 21 fragments and its shots (a weapon blow every 200
// frames sends it through a gather and a volley of aimed shots), beside a chi-you
// row whose 16 parts keep cracking (its budget topped up every frame) and whose
// drops fall past, or onto chi-you and shatter. Measured: the CPU time of a frame
// and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/chi_you.h"
#include "creatures/chi_you_row.h"
#include "creatures/pattern.h"
#include "creatures/tai_sui.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "support/tai_sui_model.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr uint16_t GATE_FLAG = 2682;
constexpr int BLOW_EVERY = 200;
constexpr float TAI_SUI_X = 40.0f, TAI_SUI_Y = 360.0f;

void BM_ChiYouRowTaiSui(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(TAI_SUI_SET, tai_sui_model());
    bench.anim_grid(CHI_YOU_SET, 37, 20, 20, 37, 0, 400);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(280, 392);
    game_flags[GATE_FLAG] = 1;  // vulnerable, so weapon blows count
    // Level 2, life enough for the whole run, fragments and shots of 2 hit points.
    Task* tai_sui = bench.spawn(16, tai_sui_create,
                                {.ints = {1, 3, 2, 30000, 4, 5, 2, 1, 6, GATE_FLAG, 1}, .x = TAI_SUI_X, .y = TAI_SUI_Y});
    // Chi-you under the middle of the row, its life raised by the row.
    bench.spawn(13, chi_you_create, {.ints = {0, 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 30000}, .x = 460.0f, .y = 220.0f});
    Task* row = bench.spawn(16, chi_you_row_create, {.ints = {2}, .x = 300.0f, .y = 40.0f});
    int k = 0;
    for (Task* p : ObjectBench::made_by(chi_you_row_part_create))
        p->work[CHI_YOU_ROW_PART_WORK_TIMER] = 5 * k++;  // staggered first cracks
    const Task* player = bench.player_stand_in();
    int frame = 0;
    int32_t attack = 100;
    bench.strikes.reserve(64);
    auto each = [&] {
        row->work[CHI_YOU_ROW_WORK_DROPS] = CHI_YOU_ROW_BUDGET;
        bench.strikes.clear();  // the stand-in's log of its own blows, not the game's
        bench.player_boxes.clear();
        if (++frame % BLOW_EVERY == 0)  // one weapon blow of 6: more than 5 counted
            bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, tai_sui->x + 30.0f - player->base_x,
                                          tai_sui->y + 45.0f - player->base_y, 20, 20, 6, attack++, 8});
    };
    for (int i = 0; i < 600; i++) {
        each();
        bench.step();
    }
    bench_frames(state, bench, each);
    state.counters["fragments"] = double(ObjectBench::count_made_by(tai_sui_fragment_create));
    state.counters["tai-sui shots alive"] = double(ObjectBench::count_made_by(tai_sui_shot_create));
    state.counters["row parts"] = double(ObjectBench::count_made_by(chi_you_row_part_create));
    state.counters["drops alive"] = double(ObjectBench::count_made_by(chi_you_row_drop_create));
    bench.stop();
}

BENCHMARK(BM_ChiYouRowTaiSui)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
