// One frame with the great blob lurching on its floor, its two copies throwing
// their bombs, and two bursts alive (a new one made as soon as one has ended, so
// their particles stay near their peak). Measured: the CPU time of a frame and
// the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/great_blob.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "effects/subweapon.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "world/slot.h"

namespace {

constexpr int BLASTS = 2;

// The bursts kept at two, on the floor at each side of the blob.
void top_up_blasts()
{
    for (int n = ObjectBench::count_made_by(miniboss_blast_create); n < BLASTS; n++) {
        task_push_int(2);
        creature_spawn_at(n % 2 ? 420.0f : 140.0f, 430.0f);
        slot_spawn(15, miniboss_blast_create);
    }
}

void BM_GreatBlob(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(GREAT_BLOB_SET,
                   {.cells = {{0, 0, 200, 80, {}}, {200, 0, 48, 24, {}}, {260, 0, 56, 20, {}}}, .sequences = {}});
    bench.anim_grid(MINIBOSS_SET, 8, 40, 40, 8, 0, 100);
    bench.anim_grid(SUBWEAPON_ANIM_SET, 16, 16, 16, 16, 0, 200);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(40, 392);
    // Strength 2, life for the whole run; a copy every 30 frames, two at most,
    // each throwing every 40 +- 20 frames.
    bench.spawn(15, creature144_create, {.ints = {0, 1, 2, 30000, 3, 5, 30, 2, 0, 30000, 2, 2, 40, 20, 2},
                                          .x = 180.0f, .y = 250.0f});
    for (int i = 0; i < 400; i++) {
        top_up_blasts();
        bench.step();
    }
    bench_frames(state, bench, [] { top_up_blasts(); });
    state.counters["copies alive"] = double(ObjectBench::count_made_by(miniboss_create));
    state.counters["bombs alive"] = double(ObjectBench::count_made_by(miniboss_bomb_create));
    state.counters["blasts alive"] = double(ObjectBench::count_made_by(miniboss_blast_create));
    bench.stop();
}

BENCHMARK(BM_GreatBlob)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
