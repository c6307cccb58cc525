// One frame of the busiest screen on the way to guardian 0: the courtyard's
// first screen with its strike switch armed and its guardian gate standing, the
// ceiling flyer, the black dog and hanuman after the player, the tile gate, the
// timers, the glows and the sparks, and the player swinging its weapon by turns
// (its life kept up so the fight goes on): the frame's CPU time and the heap
// allocations the game makes in it (there must be none). No device is made: the
// drawing code runs and emits its vertices, and no executor copies them.
#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "player/player.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

void BM_CourtyardFight(benchmark::State& state)
{
    TempDataDir data;
    if (!demo_game_load(data)) {
        state.SkipWithError("the demo world could not be written");
        return;
    }
    game_flags[102] = 1;  // the switch armed, the gates standing
    world_start_at(0, WORLD_START_LIFE, 1, 2, 0, 440.0f, 392.0f, WORLD_START_MAX_LIFE);
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create)) {
        state.SkipWithError("no controller");
        return;
    }
    input_script_start();
    frame_step(3);  // first-frame set-up is not what is measured

    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        player_task->life = player_max_life * 32;
        if (frames % 24 == 0)
            input_script_hold({ACTION_MAIN_WEAPON});
        else
            input_script_hold({frames % 96 < 48 ? ACTION_LEFT : ACTION_RIGHT});
        frames++;
    }
    const uint64_t allocations = alloc_count_stop();
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(frames));
    state.counters["allocations"] = benchmark::Counter(double(allocations));
    state.counters["tasks"] = benchmark::Counter(double(task_used_count));
    runtime_teardown();
}

BENCHMARK(BM_CourtyardFight)->Unit(benchmark::kMicrosecond);

}  // namespace
