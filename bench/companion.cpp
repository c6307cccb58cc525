// The summoning: a controller gathering its two spiral motes under
// the jingle for its 181 frames, then the shooter it raises rising and firing the
// selected blade for 600 frames beside the player. Measured: the CPU time of a
// frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "audio/bgm.h"
#include "core/task.h"
#include "creatures/companion.h"
#include "creatures/summoning_spot.h"
#include "effects/subweapon.h"
#include "render/view.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "world/player_record.h"

namespace {

constexpr int GATHER = 181, RISE = 63, FIRING = 600;

void BM_Companion(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(25, 70, 32, 32, 10);
    foreground_depth = 20;
    std::string rows = std::string(64, '#');
    bench.show_room(("\n" + rows + "\n" + rows + "\n" + rows + "\n" + rows + "\n").c_str(), {}, 0, 44);
    bench.player(300, 392);
    bench.player_face(false);
    equipment_table[EQUIP_SLOT_SUB_WEAPON] = 8;
    // The shooter's two spiral motes.
    bench.spawn(16, creature145_summon_create, {.ints = {CREATURE145_KIND_SHOOTER}, .x = 320.0f, .y = 420.0f});
    bgm_current_track = CREATURE145_TRACK;
    bgm_thread_state.store(BGM_THREAD_STREAMING);
    bench.sounds.reserve(256);
    int64_t counted = 0;
    alloc_count_start();
    for (auto _ : state) {
        bench.sounds.clear();
        bench.step();
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["companions"] = double(ObjectBench::count_made_by(creature145_companion_create));
    state.counters["blades in flight"] = double(ObjectBench::count_made_by(subweapon_free_k8_create));
    state.SetItemsProcessed(counted);
    bgm_thread_state.store(BGM_THREAD_IDLE);
    bench.stop();
}

BENCHMARK(BM_Companion)->Arg(0)->Arg(1)->ArgName("device")->Iterations(GATHER + RISE + FIRING)->Unit(benchmark::kMicrosecond);

}  // namespace
