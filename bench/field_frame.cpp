// One frame of play in a busy room of the demo world (the courtyard's screen
// with its panel, creature, pickup and light, the player walking to and fro)
// with the field-mode controller and the status overlay showing a sub-weapon
// with its count and a use item: the frame's CPU time, and the heap allocations
// the game makes in it (there must be none). No device is made, as in the frame
// passes' benchmark: the drawing code runs and emits its vertices, and no
// executor copies them.
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "platform/keys.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/player.h"
#include "screens/hud.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "world/world.h"

namespace {

void BM_FieldFrame(benchmark::State& state)
{
    TempDataDir data;
    if (!demo_game_load(data)) {
        state.SkipWithError("the demo world could not be written");
        return;
    }
    world_start_at(0, WORLD_START_LIFE, 1, 2, 1, 320.0f, 380.0f, WORLD_START_MAX_LIFE);
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create) || !hud_current) {
        state.SkipWithError("no controller or overlay");
        return;
    }
    // A sub-weapon with its count and a use item, selected.
    inv_add(8, 1, 0);
    inv_add(29, 1, 0);
    equipment_table[EQUIP_SLOT_SUB_WEAPON] = 8;
    equipment_table[EQUIP_SLOT_USE_ITEM] = 29;
    input_script_start();
    frame_step(3);  // first-frame set-up is not what is measured

    int held = ACTION_RIGHT;
    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        Task* p = player_task;
        if (p->x > 560.0f)
            held = ACTION_LEFT;
        else if (p->x < 330.0f)
            held = ACTION_RIGHT;
        input_script_hold({held});
        frames++;
    }
    const uint64_t allocations = alloc_count_stop();
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(frames));
    state.counters["allocations"] = benchmark::Counter(double(allocations));
    state.counters["play_ms"] = benchmark::Counter(double(play_time_ms));
    runtime_teardown();
}

BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
