// Guardian 1's heaviest frames on the object bench: the left leg's dust cloud with
// all 120 puffs out while the guardian's collapse goes on, and a phase-2 frame with
// the thrown weapon in flight and a heavy landing's rocks falling and shattering.
// Measured: the CPU time of a frame and the heap allocations it makes (there must
// be none). Without a device the frame is the game's own work; with the recording
// device it also builds the command stream.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "render/view.h"
#include "support/alloc_count.h"
#include "support/demo/guardian1.h"
#include "support/demo/rosters.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr int32_t CLOUD_PUFFS = 120;

// The guardian of the demo hall's values, in the stance of its fight; null when
// the bench cannot start or the fight does not begin.
Task* start_fight(ObjectBench& bench, bool device)
{
    if (!guardian_bench_start(bench, device, GUARDIAN1_SET_BODY, GUARDIAN1_SET_WEAPON, demo_guardian1_set))
        return nullptr;
    bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian1_picture());
    bench.show_room(R"(
################################################################
################################################################
)", {}, 0, 44);
    bench.player(560, 392);
    bench.player_stand_in()->life = 32;
    std::vector<int32_t> params = {2, 1000000, 4, 0, 4, 30, 2, 20, 80, 0, 4, 2781, 1, 2, 2};
    params.resize(31, 0);
    Task* b = bench.create(15, guardian1_create, {.ints = params});
    for (int f = 0; f < 600 && b->state != GUARDIAN1_STANCE; f++)
        bench.step();
    return b->state == GUARDIAN1_STANCE ? b : nullptr;
}

void BM_Guardian1DustCloud(benchmark::State& state)
{
    ObjectBench bench;
    Task* b = start_fight(bench, state.range(0) != 0);
    if (!b) {
        state.SkipWithError("the fight did not start");
        return;
    }
    // The collapse: the guardian's life gone, its parts falling until the left
    // leg's first landing raises the cloud.
    b->life = 0;
    b->work[GUARDIAN1_WORK_DEFEAT] = 1;
    Task* cloud = nullptr;
    for (int f = 0; f < 3000 && !cloud; f++) {
        bench.step();
        const std::vector<Task*> made = ObjectBench::made_by(guardian1_dust_cloud_create);
        cloud = made.empty() ? nullptr : made[0];
    }
    if (!cloud) {
        state.SkipWithError("no dust cloud");
        return;
    }
    // The body holds its collapse state; the limbs' parts go on falling.
    b->update_fn = obj_callback_true;
    const TaskRef held(cloud);
    for (int f = 0; f < 50 && held.alive(); f++)
        bench.step();
    int64_t counted = 0, puffs = 0;
    bench.sounds.reserve(256);  // the bench's own log, grown before the count
    alloc_count_start();
    for (auto _ : state) {
        if (!held.alive()) {
            state.SkipWithError("the cloud ended");
            break;
        }
        cloud->work[0] = 1;  // still raising: faded puffs start again
        cloud->state = 0;
        bench.sounds.clear();
        bench.step();
        puffs += cloud->work[2];
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["puffs/frame"] = benchmark::Counter(double(puffs) / double(counted) / double(CLOUD_PUFFS));
    state.SetItemsProcessed(counted);
    bench.stop();
}

void BM_Guardian1WeaponAndRocks(benchmark::State& state)
{
    ObjectBench bench;
    Task* b = start_fight(bench, state.range(0) != 0);
    if (!b) {
        state.SkipWithError("the fight did not start");
        return;
    }
    b->update_fn = obj_callback_true;  // the body holds; its arm and the rocks act
    Task* arm = guardian1_limb(b, GUARDIAN1_PTR_ARM_WEAPON);
    int64_t counted = 0, rocks = 0;
    bench.sounds.reserve(256);  // the bench's own log, grown before the count
    alloc_count_start();
    for (auto _ : state) {
        if (counted % 60 == 0) {
            guardian1_heavy_landing(b);
            bench.player_move(560, 392);
        }
        if (ObjectBench::count_made_by(guardian1_weapon_create) == 0) {
            // Thrown the way the cannon throws it.
            world_spawn_at(b->x + 200.0f, b->y + 150.0f);
            task_push_int(0);
            task_push_int(4);
            task_push_float(0.0f);
            task_push_ptr(b);
            task_push_ptr(arm);
            task_push_ptr(arm->ptrs[GUARDIAN1_ARMR_PTR_WEAPON]);
            slot_spawn(15, guardian1_weapon_create);
        }
        bench.sounds.clear();
        bench.step();
        rocks += ObjectBench::count_made_by(guardian1_debris_create);
        counted++;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["debris/frame"] = benchmark::Counter(double(rocks) / double(counted));
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_Guardian1DustCloud)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Guardian1WeaponAndRocks)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
