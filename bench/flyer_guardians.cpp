// The flyer guardian of slots 12 (resting first), 13 (flying) and 14 (fast),
// entered through the guardian room as from the hall's gates, at its heaviest
// frame: just after the killing blow, the body tumbling on a diagonal (its
// rotated quad), fading, with the defeat effect's burst and the hit spark out.
// The flyer has no shots or children, so a frame of its flight (one body, its
// two boxes, the perch probes) costs several times less than this one. The body
// is held in its fall, put back in the middle of the screen before it leaves,
// and the burst and the spark are made again as soon as one has ended, so the
// frame stays at that peak. Measured: the CPU time of a frame and the heap
// allocations it makes (there must be none). Without a device the frame is the
// game's own work; with the recording device it also builds the command stream.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/ceiling_flyer.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/room.h"

namespace {

constexpr int32_t BLOW_DAMAGE = 12;
constexpr int32_t BLOW_ID = 900;
constexpr uint8_t HELD_ALPHA = 135;    // half-way through the fade
constexpr float TUMBLE_HEADING = 135.0f;  // a diagonal: the rotated death pose
constexpr float MIDDLE_X = 300.0f, MIDDLE_Y = 200.0f;  // on the screen

// The flyer's cells are the creature sheet's: no animation sets of its own.
MddFileDesc no_set(uint16_t)
{
    return {};
}

// The bench room with a ceiling over it, for the flyer to perch under.
bool ceiling(int row, int)
{
    return row == 20;
}

// The guardian of `slot` with the demo hall's gate values, the player on the
// floor below it; null when the bench cannot start or no guardian came.
Task* enter(ObjectBench& bench, bool device, int32_t slot)
{
    if (!guardian_bench_start(bench, device, 1, 0, no_set))
        return nullptr;
    bench.show_room(bench_walled_floor(ceiling).c_str(), {}, 0, 20);
    bench.player(300, 392);
    // p0 flies at once, p1 the defeat effect's drop kind, p3 the fast look.
    const int32_t flying = slot != 12, fast = slot == 14;
    return guardian_bench_enter(bench, slot, {flying, 1, 0, fast});
}

void BM_FlyerGuardianDefeat(benchmark::State& state)
{
    ObjectBench bench;
    Task* g = enter(bench, state.range(1) != 0, int32_t(state.range(0)));
    if (!g) {
        state.SkipWithError("no guardian");
        return;
    }
    // The resting one drops after its rest; then a second in flight.
    for (int f = 0; f < 600 && g->state != CREATURE2_FLYING; f++)
        bench.step();
    bench.step(60);
    guardian_bench_strike(bench, g->x + 2.0f, g->y + 2.0f, 36.0f, 36.0f, BLOW_DAMAGE, BLOW_ID);
    if (g->state != CREATURE2_DYING) {
        state.SkipWithError("the blow did not kill it");
        return;
    }
    float sx, sy;
    room_get_scroll(g->view, &sx, &sy);
    g->floats[CREATURE2_FLOAT_HEADING] = TUMBLE_HEADING;
    int64_t bursts = 0, sparks = 0;
    bench_frames(state, bench, [&] {
        g->sprite.corner_colours[0][3] = HELD_ALPHA;
        const float x = g->x - sx, y = g->y - sy;
        if (x < 40.0f || x > 560.0f || y < 40.0f || y > 400.0f) {
            g->x = sx + MIDDLE_X;
            g->y = sy + MIDDLE_Y;
            g->floats[CREATURE2_FLOAT_TURN_RATE] = 0.0f;  // the fall speed
        }
        if (ObjectBench::count_made_by(fx_defeat_effect_create) == 0)
            fx_spawn_defeat_effect(1, g, uint8_t(g->ints[1]), 0, g->x + 20.0f, g->y + 20.0f, 0);
        if (ObjectBench::count_made_by(fx_hit_spark_create) == 0)
            fx_spawn_hit_spark(g, g->x + 2.0f, g->y + 2.0f, 36.0f, 36.0f, 0);
        bursts += ObjectBench::count_made_by(fx_defeat_effect_create);
        sparks += ObjectBench::count_made_by(fx_hit_spark_create);
    });
    state.counters["bursts"] = benchmark::Counter(double(bursts), benchmark::Counter::kAvgIterations);
    state.counters["sparks"] = benchmark::Counter(double(sparks), benchmark::Counter::kAvgIterations);
    state.counters["dying"] = double(g->state == CREATURE2_DYING);
    bench.stop();
}

BENCHMARK(BM_FlyerGuardianDefeat)
    ->ArgsProduct({{12, 13, 14}, {0, 1}})
    ->ArgNames({"slot", "device"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
