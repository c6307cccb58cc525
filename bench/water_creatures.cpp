// One frame with ten hedge balls rolling over floors, a ramp, walls and a
// ceiling, ten hakutakus under a player above them firing their fans of five,
// and ten krakens turning and jetting in a pool, on the first screen of a room
// two screens wide or (the view scrolled there) on its second; a weapon box
// sweeping the floor strikes what it meets (lives are large enough for the whole
// run). The balls are kept rolling: they never drop off. Measured: the CPU time
// of a frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/hakutaku.h"
#include "creatures/hedge.h"
#include "creatures/kraken.h"
#include "creatures/pattern.h"
#include "render/view.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;
constexpr int EACH = 10;
constexpr uint8_t WATER = 5, SLOPE_UP_RIGHT = 0x81;

// Both screens alike: walls at their sides, a floor at y 440, a ceiling down to
// y 80 over the left half, a ramp rising right to a step at x 260 and a pool of
// water over x 400..620 from y 200.
std::string two_screens()
{
    std::string picture = "\n";
    for (int row = 0; row < 48; row++) {
        std::string line;
        for (int c = 0; c < 128; c++) {
            const int x = c % 64;
            char cell = '.';
            if (x < 2 || x >= 62 || row >= 44 || (row < 8 && x < 30) || (x >= 26 && x < 34 && row >= 40))
                cell = '#';
            else if (x >= 22 && x < 26 && row == 43 - (x - 22))
                cell = '/';
            else if (x >= 22 && x < 26 && row > 43 - (x - 22))
                cell = '#';
            else if (x >= 40 && row >= 20)
                cell = '~';
            line += cell;
        }
        picture += line + "\n";
    }
    return picture;
}

void BM_WaterCreatures(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    const float left = 640.0f * float(state.range(1));
    bench.effect_sheets();
    bench.anim_grid(HEDGE_SET, 16, 40, 40, 16, 0, 100);
    bench.anim_grid(HAKUTAKU_SET, 12, 40, 40, 12, 0, 140);
    bench.anim_grid(KRAKEN_SET, 5, 40, 40, 5, 0, 180);
    foreground_depth = 20;
    bench.show_room(two_screens().c_str(), {{'~', WATER}, {'/', SLOPE_UP_RIGHT}});
    bench.scroll_to(left, 0.0f);
    bench.player(left + 200.0f, 150.0f);  // above them all
    for (int i = 0; i < EACH; i++) {
        // Curled up at once: the ball's first update.
        Task* h = bench.spawn(16, hedge_create, {.ints = {i & 1, 2, 0, LIFE, 2, 3, 0},
                                                 .x = left + 30.0f + 34.0f * float(i), .y = 400.0f});
        h->state = HEDGE_CURLING;
        h->anim_seq = HEDGE_BALL_CELL - 1;
        h->work[CREATURE_WORK_TIMER] = 100;
        // Walking left and right under the player, drawing for an attack at once.
        bench.spawn(16, hakutaku_create, {.ints = {i & 1, 0, 3, LIFE, 2, 0, 0, 2, 1},
                                          .x = left + 40.0f + 30.0f * float(i), .y = 400.0f});
        bench.spawn(16, kraken_create, {.ints = {0, 3, LIFE, 2, 0},
                                        .x = left + 410.0f + 18.0f * float(i), .y = 220.0f + 20.0f * float(i % 5)});
    }
    // The balls roll on: their count toward a drop never runs out.
    auto keep_rolling = [] {
        for (int i = 0; i < task_capacity; i++) {
            Task& t = task_pool[i];
            if (t.active && t.create_fn == hedge_create && t.state == HEDGE_ROLLING)
                t.work[HEDGE_WORK_WALKED] = 0;
        }
    };
    // The first fans in the air and the first jets before the count.
    bench_swept_frames(bench, state, 240, 600, -200.0f, keep_rolling);
    int rolling = 0;
    for (int i = 0; i < task_capacity; i++)
        rolling += task_pool[i].active && task_pool[i].create_fn == hedge_create &&
                   task_pool[i].state == HEDGE_ROLLING;
    state.counters["balls rolling"] = double(rolling);
    state.counters["shots alive"] = double(ObjectBench::count_made_by(hakutaku_shot_create));
    bench.stop();
}

BENCHMARK(BM_WaterCreatures)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"device", "screen"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
